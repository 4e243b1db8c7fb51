// The "com" and "wmi" keys of the profile section "desktop".
#pragma once

#include "profile_node.h"

namespace linux_platform {

void LoadWmiSections(ProfileNode& desktop, Machine& machine);

}  // namespace linux_platform
