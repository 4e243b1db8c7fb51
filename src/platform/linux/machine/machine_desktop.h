// The modeled machine's screen, processor, displays, drives, COM and WMI
// objects, and WLAN service.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine_wmi.h"

namespace linux_platform {

// What GetSystemMetrics answers for SM_CXSCREEN and SM_CYSCREEN.
struct ScreenModel {
  int32_t width = 1024;
  int32_t height = 768;
};

struct ProcessorModel {
  // wProcessorArchitecture of GetNativeSystemInfo (9 is x64).
  uint16_t architecture = 9;
  // What GetSystemInfo answers; a 32-bit process under emulation sees
  // another architecture than the native one. Unset: the native one.
  std::optional<uint16_t> system_info_architecture;
  // Old systems lack GetNativeSystemInfo: GetProcAddress finds nothing.
  bool has_native_system_info = true;
};

// One display adapter of EnumDisplayDevicesA. A text of its field's full
// size (32 or 128 bytes) is written without a terminator, as a faulty
// driver might.
struct DisplayDeviceModel {
  std::string name;         // DeviceName, "\\.\DISPLAY1"
  std::string description;  // DeviceString, the adapter's name
  uint32_t state_flags = 0;
  std::string id;   // DeviceID
  std::string key;  // DeviceKey
};

// One drive letter of GetLogicalDriveStringsA.
struct DriveModel {
  char letter = 'C';
  uint32_t type = 3;  // GetDriveTypeA: DRIVE_FIXED
  // GetDiskFreeSpaceExA; it fails on a drive that is not readable (a CD
  // drive without a disc).
  bool readable = true;
  uint64_t total_bytes = 0;
  uint64_t free_bytes_to_caller = 0;  // under the caller's quota
  uint64_t total_free_bytes = 0;
};

struct GuidModel {
  uint32_t data1 = 0;
  uint16_t data2 = 0;
  uint16_t data3 = 0;
  std::array<uint8_t, 8> data4{};
};

// One network in sight of a WLAN interface.
struct WlanNetworkModel {
  std::vector<uint8_t> ssid;  // at most 32 bytes, zero bytes allowed
  // uSSIDLength as answered; unset: the number of SSID bytes. A faulty
  // answer may give more than 32.
  std::optional<uint32_t> ssid_length;
};

struct WlanInterfaceModel {
  GuidModel guid;
  std::string description;  // strInterfaceDescription, ASCII
  // Networks in sight, in the service's order.
  std::vector<WlanNetworkModel> networks;
  // When not empty, each look at this interface sees the next of these
  // lists in turn, from the first again after the last (what a machine on
  // the move sees); `networks` is then not used.
  std::vector<std::vector<WlanNetworkModel>> changing_networks;
};

struct WlanModel {
  // Whether the system folder has the WLAN client library (wlanapi.dll).
  // Windows Server has it only with the Wireless LAN Service feature:
  // without it LoadLibraryExA finds no such module.
  bool library_present = true;
  // Calls of that library that GetProcAddress does not find in it (an
  // older or trimmed library), by name: "WlanOpenHandle" and so on.
  std::vector<std::string> missing_calls;
  // WlanOpenHandle fails when the WLAN service does not run.
  bool service_running = true;
  std::vector<WlanInterfaceModel> interfaces;
};

struct DesktopModel {
  ScreenModel screen;
  ProcessorModel processor;
  std::vector<DisplayDeviceModel> displays;
  // Logical drives, in letter order as the system lists them.
  std::vector<DriveModel> drives;
  // Drives that appear after the first GetLogicalDriveStringsA call since
  // the machine was set: a drive plugged in between the size query and the
  // read.
  std::vector<DriveModel> drives_added_after_first_query;
  WlanModel wlan;
  ComModel com;
  WmiModel wmi;
};

}  // namespace linux_platform
