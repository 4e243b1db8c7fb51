// Profile section "system": the computer name, the operating system and its
// ANSI code page.
#include "profile_node.h"

namespace linux_platform {

void LoadSystemSection(ProfileNode& section, Machine& machine) {
  SystemModel& system = machine.system;
  if (section.Has("computer_name")) {
    ProfileNode name = section.Child("computer_name");
    system.computer_name = name.AsString();
    // The platform's NetBIOS names have at most 15 characters.
    if (system.computer_name.size() > 15) name.Fail("a computer name has at most 15 characters");
  }
  system.platform_id = static_cast<uint32_t>(section.Unsigned("platform_id", system.platform_id));
  system.major_version = static_cast<uint32_t>(section.Unsigned("major_version", system.major_version));
  system.minor_version = static_cast<uint32_t>(section.Unsigned("minor_version", system.minor_version));
  system.build_number = static_cast<uint32_t>(section.Unsigned("build_number", system.build_number));
  if (section.Has("ansi_code_page")) {
    ProfileNode code_page = section.Child("ansi_code_page");
    system.ansi_code_page = static_cast<uint32_t>(code_page.AsUnsigned());
    // Only these two code pages are modeled by the conversions.
    if (system.ansi_code_page != 1252 && system.ansi_code_page != 65001) {
      code_page.Fail("the ANSI code page is 1252 or 65001");
    }
  }
}

}  // namespace linux_platform
