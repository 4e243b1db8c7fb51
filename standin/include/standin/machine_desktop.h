// The modeled machine's screen, processor, displays, drives, COM and WMI
// objects, and WLAN service.
#pragma once

namespace standin {

struct DesktopModel {};

}  // namespace standin
