// Profile section "desktop": the screen, the processor, the display
// adapters, the logical drives and the WLAN service; its "com" and "wmi"
// keys are read by profile_wmi.cpp.
//
//   "desktop": {
//     "screen": { "width": 1920, "height": 1080 },
//     "processor": { "architecture": 9, "system_info_architecture": 0,
//                    "has_native_system_info": true },
//     "displays": [ { "name": "\\\\.\\DISPLAY1", "description": "...",
//                     "state_flags": 5, "id": "...", "key": "..." } ],
//     "drives": [ { "letter": "C", "type": "fixed", "total_bytes": 1000,
//                   "free_bytes_to_caller": 400, "total_free_bytes": 500,
//                   "readable": true } ],
//     "drives_added_after_first_query": [ ... ],
//     "wlan": { "library_present": true, "missing_calls": [ "WlanFreeMemory" ],
//               "service_running": true,
//               "interfaces": [ { "guid": "{...}", "description": "...",
//                                 "networks": [ { "ssid": "HomeNet" },
//                                               { "ssid_bytes": "41 00 42", "ssid_length": 3 } ] } ] }
//   }
#include <cctype>
#include <map>

#include "profile_node.h"
#include "profile_wmi.h"

namespace linux_platform {
namespace {

void LoadScreen(ProfileNode node, ScreenModel& screen) {
  screen.width = static_cast<int32_t>(node.Signed("width", screen.width));
  screen.height = static_cast<int32_t>(node.Signed("height", screen.height));
  node.Finish();
}

void LoadProcessor(ProfileNode node, ProcessorModel& processor) {
  processor.architecture = static_cast<uint16_t>(node.Unsigned("architecture", processor.architecture, UINT16_MAX));
  if (node.Has("system_info_architecture")) {
    processor.system_info_architecture =
        static_cast<uint16_t>(node.Unsigned("system_info_architecture", 0, UINT16_MAX));
  }
  processor.has_native_system_info = node.Bool("has_native_system_info", processor.has_native_system_info);
  node.Finish();
}

std::string BoundedString(ProfileNode& node, const std::string& key, size_t max, const char* what) {
  const std::string text = node.String(key, "");
  if (text.size() > max) node.Child(key).Fail(std::string(what) + " has at most " + std::to_string(max) + " characters");
  return text;
}

DisplayDeviceModel LoadDisplay(ProfileNode& node) {
  DisplayDeviceModel display;
  display.name = BoundedString(node, "name", 31, "a device name");
  display.description = BoundedString(node, "description", 127, "a device string");
  display.state_flags = static_cast<uint32_t>(node.Unsigned("state_flags", 0));
  display.id = BoundedString(node, "id", 127, "a device id");
  display.key = BoundedString(node, "key", 127, "a device key");
  node.Finish();
  return display;
}

uint32_t DriveType(ProfileNode node) {
  static const std::map<std::string, uint32_t> types = {
      {"unknown", 0}, {"no_root_dir", 1}, {"removable", 2}, {"fixed", 3},
      {"remote", 4},  {"cdrom", 5},       {"ramdisk", 6},
  };
  const auto it = types.find(node.AsString());
  if (it == types.end()) {
    node.Fail("expected one of unknown, no_root_dir, removable, fixed, remote, cdrom, ramdisk");
  }
  return it->second;
}

DriveModel LoadDrive(ProfileNode& node) {
  DriveModel drive;
  ProfileNode letter = node.Child("letter");
  const std::string text = letter.AsString();
  if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) letter.Fail("expected one letter A to Z");
  drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (node.Has("type")) drive.type = DriveType(node.Child("type"));
  drive.readable = node.Bool("readable", drive.readable);
  drive.total_bytes = node.Unsigned("total_bytes", 0, UINT64_MAX);
  drive.free_bytes_to_caller = node.Unsigned("free_bytes_to_caller", 0, UINT64_MAX);
  drive.total_free_bytes = node.Unsigned("total_free_bytes", drive.free_bytes_to_caller, UINT64_MAX);
  node.Finish();
  return drive;
}

int HexDigit(char c) {
  if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
  if (std::isxdigit(static_cast<unsigned char>(c))) return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
  return -1;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
GuidModel LoadGuid(ProfileNode node) {
  const std::string text = node.AsString();
  const char* pattern = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  bool ok = text.size() == std::char_traits<char>::length(pattern);
  for (size_t i = 0; ok && i < text.size(); ++i) {
    ok = pattern[i] == 'X' ? HexDigit(text[i]) >= 0 : text[i] == pattern[i];
  }
  if (!ok) node.Fail("expected a GUID text such as {00000000-0000-0000-0000-000000000000}");
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] == 'X') digits.push_back(text[i]);
  }
  auto value = [&](size_t from, size_t count) {
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) v = v * 16 + static_cast<uint64_t>(HexDigit(digits[from + i]));
    return v;
  };
  GuidModel guid;
  guid.data1 = static_cast<uint32_t>(value(0, 8));
  guid.data2 = static_cast<uint16_t>(value(8, 4));
  guid.data3 = static_cast<uint16_t>(value(12, 4));
  for (size_t i = 0; i < 8; ++i) guid.data4[i] = static_cast<uint8_t>(value(16 + 2 * i, 2));
  return guid;
}

WlanNetworkModel LoadNetwork(ProfileNode& node) {
  WlanNetworkModel network;
  if (node.Has("ssid") && node.Has("ssid_bytes")) node.Fail("give either ssid or ssid_bytes");
  if (node.Has("ssid")) {
    const std::string text = node.RequiredString("ssid");
    network.ssid.assign(text.begin(), text.end());
  } else if (node.Has("ssid_bytes")) {
    network.ssid = node.Child("ssid_bytes").AsBytes();
  }
  const char* key = node.Has("ssid") ? "ssid" : "ssid_bytes";
  if (network.ssid.size() > 32) node.Child(key).Fail("an SSID has at most 32 bytes");
  if (node.Has("ssid_length")) network.ssid_length = static_cast<uint32_t>(node.Unsigned("ssid_length", 0));
  node.Finish();
  return network;
}

WlanInterfaceModel LoadInterface(ProfileNode& node) {
  WlanInterfaceModel iface;
  iface.guid = LoadGuid(node.Child("guid"));
  iface.description = BoundedString(node, "description", 255, "an interface description");
  for (ProfileNode& item : node.Items("networks")) iface.networks.push_back(LoadNetwork(item));
  node.Finish();
  return iface;
}

// The five calls of the WLAN client library, by the names GetProcAddress
// is asked for.
const char* const kWlanCalls[] = {"WlanOpenHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                                  "WlanFreeMemory", "WlanCloseHandle"};

std::string LoadWlanCallName(const ProfileNode& node) {
  const std::string name = node.AsString();
  for (const char* known : kWlanCalls) {
    if (name == known) return name;
  }
  node.Fail("expected one of WlanOpenHandle, WlanEnumInterfaces, WlanGetAvailableNetworkList, WlanFreeMemory, "
            "WlanCloseHandle");
}

void LoadWlan(ProfileNode node, WlanModel& wlan) {
  wlan.library_present = node.Bool("library_present", wlan.library_present);
  for (ProfileNode& item : node.Items("missing_calls")) {
    const std::string name = LoadWlanCallName(item);
    for (const std::string& listed : wlan.missing_calls) {
      if (listed == name) item.Fail("listed twice");
    }
    wlan.missing_calls.push_back(name);
  }
  wlan.service_running = node.Bool("service_running", wlan.service_running);
  for (ProfileNode& item : node.Items("interfaces")) wlan.interfaces.push_back(LoadInterface(item));
  node.Finish();
}

}  // namespace

void LoadDesktopSection(ProfileNode& section, Machine& machine) {
  DesktopModel& desktop = machine.desktop;
  if (section.Has("screen")) LoadScreen(section.Child("screen"), desktop.screen);
  if (section.Has("processor")) LoadProcessor(section.Child("processor"), desktop.processor);
  for (ProfileNode& item : section.Items("displays")) desktop.displays.push_back(LoadDisplay(item));
  for (ProfileNode& item : section.Items("drives")) desktop.drives.push_back(LoadDrive(item));
  for (ProfileNode& item : section.Items("drives_added_after_first_query")) {
    desktop.drives_added_after_first_query.push_back(LoadDrive(item));
  }
  if (section.Has("wlan")) LoadWlan(section.Child("wlan"), desktop.wlan);
  LoadWmiSections(section, machine);
}

}  // namespace linux_platform
