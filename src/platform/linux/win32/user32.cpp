// user32: the screen's metrics and the display adapters.
#include <algorithm>
#include <cstring>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

// Copies a text into a fixed field; a text that fills the whole field is
// left without a terminator, as the model asks.
void FillField(char* field, size_t room, const std::string& text) {
  std::memset(field, 0, room);
  std::memcpy(field, text.data(), std::min(room, text.size()));
}

}  // namespace

extern "C" {

int WINAPI GetSystemMetrics(int index) {
  PlatformCall call("GetSystemMetrics", [&] { return CallArgs{SignedNum(index)}; });
  if (call.fault()) return 0;  // the platform's answer when it cannot tell
  const auto model = Model(ModelArea::Display);
  const ScreenModel& screen = model->desktop.screen;
  if (index == SM_CXSCREEN) return screen.width;
  if (index == SM_CYSCREEN) return screen.height;
  return 0;
}

BOOL WINAPI EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA record, DWORD flags) {
  PlatformCall call("EnumDisplayDevicesA", [&] {
    return CallArgs{Text(device), Num(index), Ptr(record), record == nullptr ? "null" : Num(record->cb), Hex(flags)};
  });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (record == nullptr || record->cb < sizeof(DISPLAY_DEVICEA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the adapters are modeled; the monitors behind one are not.
  const auto model = Model(ModelArea::Display);
  const auto& displays = model->desktop.displays;
  if (device != nullptr || index >= displays.size()) return FALSE;
  const DisplayDeviceModel& d = displays[index];
  FillField(record->DeviceName, sizeof record->DeviceName, d.name);
  FillField(record->DeviceString, sizeof record->DeviceString, d.description);
  record->StateFlags = d.state_flags;
  FillField(record->DeviceID, sizeof record->DeviceID, d.id);
  FillField(record->DeviceKey, sizeof record->DeviceKey, d.key);
  return TRUE;
}

}  // extern "C"
