// Profile section "storage".
#include "profile_node.h"

namespace standin {

void LoadStorageSection(ProfileNode& section, Machine& machine) {
  (void)section;
  (void)machine;
}

}  // namespace standin
