// Profile section "registry".
#include "profile_node.h"

namespace standin {

void LoadRegistrySection(ProfileNode& section, Machine& machine) {
  (void)section;
  (void)machine;
}

}  // namespace standin
