// AppendDisplayAdapter: the name of each display adapter behind the first
// display, one line each.
#include <cstring>

#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "platform/on_use_libraries.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

void CVelquor::AppendDisplayAdapter(char* section) {
  // The report's user32, or its own when the section runs alone.
  const OnUseLibraries libraries;
  // One record for the whole walk: the platform fills it afresh at each
  // index.
  DISPLAY_DEVICEA device;
  std::memset(&device, 0, sizeof device);
  device.cb = sizeof device;
  for (DWORD index = 0; on_use::EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
    // "\\.\DISPLAY10" to "\\.\DISPLAY19" match as well, and add a line each.
    if (!NamesFirstDisplay(device.DeviceName, sizeof device.DeviceName)) continue;
    char line[kSectionLineSize];
    std::memset(line, 0, sizeof line);
    FormatLine(line, sizeof line, device.DeviceString, sizeof device.DeviceString);
    // A line that no longer fits the section is left out whole; the walk
    // still goes on to the end.
    AppendWholeLine(section, kDisplaySectionSize, line);
  }
}
