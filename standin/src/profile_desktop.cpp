// Profile section "desktop".
#include "profile_node.h"

namespace standin {

void LoadDesktopSection(ProfileNode& section, Machine& machine) {
  (void)section;
  (void)machine;
}

}  // namespace standin
