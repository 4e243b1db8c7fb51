// Profile section "desktop".
#include "profile_node.h"
#include "profile_wmi.h"

namespace standin {

void LoadDesktopSection(ProfileNode& section, Machine& machine) {
  LoadWmiSections(section, machine);
}

}  // namespace standin
