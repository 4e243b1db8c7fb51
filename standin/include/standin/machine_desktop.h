// The modeled machine's screen, processor, displays, drives, COM and WMI
// objects, and WLAN service.
#pragma once

#include "standin/machine_wmi.h"

namespace standin {

struct DesktopModel {
  ComModel com;
  WmiModel wmi;
};

}  // namespace standin
