/*
 * Gathers facts about the PC, from the screen size to the wireless network's name, and writes each
 * as a piece of report text. The functions share no state, but the flag that HostNetworkKind sets
 * tells its caller whether to go on to HostWlanSsid. The two WMI pieces go through QueryWmi and
 * read its answers by column position. A failed network call or disk query gives an empty string,
 * which can be joined to the rest untested.
 */
#include "host_sections.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <iphlpapi.h>
#include <wlanapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "wmi_host_query.h"

std::string HostScreen() {
  char line[64];
  std::snprintf(line, sizeof line, "Screen resolution: %d*%d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN));
  return line;
}

std::string HostWordSize() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  // This call describes the machine even to a 32-bit process on 64-bit Windows, where
  // GetSystemInfo would describe the emulated processor.
  GetNativeSystemInfo(&info);
  const WORD architecture = info.wProcessorArchitecture;
  return architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64 ? "64 bits\n"
                                                                                                     : "32 bits\n";
}

std::string HostOsCaption() {
  const WmiAnswer answer = QueryWmi(L"SELECT Caption, CSDVersion FROM Win32_OperatingSystem", {L"Caption", L"CSDVersion"});
  std::string text;
  // The columns follow the names passed above: object[0] is the caption and object[1] the service
  // pack text.
  for (const auto& object : answer.objects) text += object[0].text + object[1].text + "\n";
  return text;
}

std::string HostDisplayAdapter() {
  std::string text;
  DISPLAY_DEVICEA device;
  std::memset(&device, 0, sizeof device);
  // EnumDisplayDevicesA needs the structure's size before its first call.
  device.cb = sizeof device;
  for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
    // Device names carry a prefix, as in \\.\DISPLAY1, so the text is searched for and not
    // compared whole.
    if (std::strstr(device.DeviceName, "Display1") != nullptr || std::strstr(device.DeviceName, "DISPLAY1") != nullptr) {
      text += std::string(device.DeviceString) + "\n";
    }
  }
  return text;
}

std::string HostDiskSpace() {
  const DWORD size = GetLogicalDriveStringsA(0, nullptr);
  // The extra zero byte keeps the list terminated; if the first call fails with 0, the list is
  // empty and the loop below doesn't run.
  std::vector<char> list(size + 1, '\0');
  GetLogicalDriveStringsA(size, list.data());
  // Single precision throughout, as the report sums its figures.
  float total = 0.0f, free = 0.0f;
  // The roots stand one after another, each closed by a zero, and an empty one ends them: from
  // "C:\" the step is 3 + 1 characters.
  for (const char* root = list.data(); *root != '\0'; root += std::strlen(root) + 1) {
    if (GetDriveTypeA(root) != DRIVE_FIXED) continue;
    ULARGE_INTEGER available, bytes, all_free;
    if (!GetDiskFreeSpaceExA(root, &available, &bytes, &all_free)) continue;
    // The factor is 1/1024, used three times to get from bytes to units of 2^30: 107374182400
    // bytes become 100.0. As a power of two it adds no rounding of its own.
    total += static_cast<float>(bytes.QuadPart) * 0.0009765625f * 0.0009765625f * 0.0009765625f;
    // `available` is what the calling user may still use, which quotas can make less than
    // all_free.
    free += static_cast<float>(available.QuadPart) * 0.0009765625f * 0.0009765625f * 0.0009765625f;
  }
  char line[128];
  std::snprintf(line, sizeof line, "Hard disk, total space:%0.1fGB, free space:%0.1fGB\n", static_cast<double>(total),
                static_cast<double>(free));
  return line;
}

std::string HostDiskModels() {
  const WmiAnswer answer = QueryWmi(L"SELECT InterfaceType, Model FROM Win32_DiskDrive", {L"InterfaceType", L"Model"});
  // A failed query gives nothing at all, while a successful one without a fitting disk gives a
  // bare line break.
  if (FAILED(answer.failure)) return std::string();
  std::string text;
  for (const auto& object : answer.objects) {
    const std::string& kind = object[0].text;
    if (!object[0].is_text || kind.find("USB") != std::string::npos) continue;
    const bool fixed_bus = kind.find("IDE") != std::string::npos || kind.find("SCSI") != std::string::npos ||
                           kind.find("SATA") != std::string::npos || kind.find("ATA") != std::string::npos;
    if (fixed_bus && object[1].is_text) text += object[1].text + ";";
  }
  return text + "\n";
}

std::string HostNetworkKind(bool* wireless) {
  *wireless = false;
  ULONG size = 0;
  // With no buffer, an overflow is the answer hoped for, as it brings the size; anything else
  // means there is no list to read.
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return std::string();
  std::vector<unsigned char> buffer(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS) return std::string();
  const char* description = list->Description;
  if (std::strstr(description, "Wireless") != nullptr || std::strstr(description, "\xCE\xDE\xCF\xDF") != nullptr) {
    *wireless = true;
    return "WLAN\n";
  }
  return std::string("LAN\n") + description + "\n";
}

std::string HostWlanSsid() {
  HANDLE client = nullptr;
  DWORD version = 0;
  if (WlanOpenHandle(2, nullptr, &version, &client) != ERROR_SUCCESS) return std::string();
  std::string text;
  WLAN_INTERFACE_INFO_LIST* interfaces = nullptr;
  if (WlanEnumInterfaces(client, nullptr, &interfaces) == ERROR_SUCCESS) {
    // The first interface that lists a network ends the search. Even an empty network name does
    // so, because the line break added to it makes `text` non-empty.
    for (DWORD i = 0; i < interfaces->dwNumberOfItems && text.empty(); ++i) {
      WLAN_AVAILABLE_NETWORK_LIST* networks = nullptr;
      if (WlanGetAvailableNetworkList(client, &interfaces->InterfaceInfo[i].InterfaceGuid, 0, nullptr, &networks) !=
          ERROR_SUCCESS) {
        continue;
      }
      if (networks->dwNumberOfItems > 0) {
        const DOT11_SSID& ssid = networks->Network[0].dot11Ssid;
        // The SSID is raw bytes without a closing zero, so its length has to be given.
        text.assign(reinterpret_cast<const char*>(ssid.ucSSID), ssid.uSSIDLength);
        text = text.c_str();  // a zero byte inside ends the name
        text += "\n";
      }
      // `ssid` refers into this block, so the name must have been copied by now.
      WlanFreeMemory(networks);
    }
    WlanFreeMemory(interfaces);
  }
  WlanCloseHandle(client, nullptr);
  return text;
}
