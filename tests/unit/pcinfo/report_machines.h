// Machines and helpers the report tests share.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "test_harness/control.h"
#include "machine/machine.h"
#include "velquor.h"

namespace report_test {

inline linux_platform::AdapterModel Adapter(const std::string& description, uint32_t type = 6) {
  linux_platform::AdapterModel a;
  a.name = "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}";
  a.description = description;
  a.address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  a.type = type;
  return a;
}

inline linux_platform::DisplayDeviceModel Display(const std::string& name, const std::string& description) {
  linux_platform::DisplayDeviceModel d;
  d.name = name;
  d.description = description;
  return d;
}

inline linux_platform::DriveModel Drive(char letter, uint32_t type, uint64_t total, uint64_t freeToCaller) {
  linux_platform::DriveModel d;
  d.letter = letter;
  d.type = type;
  d.total_bytes = total;
  d.free_bytes_to_caller = freeToCaller;
  d.total_free_bytes = freeToCaller;
  return d;
}

inline linux_platform::WlanNetworkModel Network(const std::string& ssid) {
  linux_platform::WlanNetworkModel n;
  n.ssid.assign(ssid.begin(), ssid.end());
  return n;
}

inline linux_platform::WlanInterfaceModel Interface(uint32_t data1, std::vector<linux_platform::WlanNetworkModel> networks) {
  linux_platform::WlanInterfaceModel i;
  i.guid.data1 = data1;
  i.guid.data2 = 0x5A49;
  i.guid.data3 = 0x4382;
  i.guid.data4 = {0x91, 0x70, 0x6F, 0x5E, 0x4D, 0x3C, 0x2B, 0x1A};
  i.description = "Intel(R) Wireless-AC 9560 160MHz";
  i.networks = std::move(networks);
  return i;
}

inline linux_platform::WmiValue WmiText(const std::string& text) {
  return linux_platform::WmiValue{linux_platform::WmiValue::Type::String, text, 0};
}

inline linux_platform::WmiObject WmiDiskDrive(const std::string& interfaceType, const std::string& model) {
  linux_platform::WmiObject drive;
  drive.properties = {{"InterfaceType", WmiText(interfaceType)}, {"Model", WmiText(model)}};
  return drive;
}

inline void SetWmi(linux_platform::Machine& m, const std::string& caption, std::vector<linux_platform::WmiObject> drives) {
  linux_platform::WmiObject os;
  os.properties = {{"Caption", WmiText(caption)}, {"CSDVersion", linux_platform::WmiValue{}}};  // CSDVersion null
  m.desktop.wmi.classes = {linux_platform::WmiClass{"Win32_OperatingSystem", {os}},
                           linux_platform::WmiClass{"Win32_DiskDrive", std::move(drives)}};
}

// The machine of the report's eight-line example: one screen of
// 1920*1080, x64, Windows 10 on one SATA disk, one display adapter, two
// fixed drives (931.5GB in all, 402.3GB free) and a wired first network
// adapter.
inline linux_platform::Machine TypicalDesktop() {
  linux_platform::Machine m;
  SetWmi(m, "Microsoft Windows 10 Pro", {WmiDiskDrive("IDE", "WDC WD10EZEX-08WN4A0")});
  m.desktop.screen = {1920, 1080};
  m.desktop.processor.architecture = 9;
  m.desktop.displays = {Display("\\\\.\\DISPLAY1", "NVIDIA GeForce GTX 1660")};
  m.desktop.drives = {Drive('C', 3, 500107862016ULL, 214748364800ULL), Drive('D', 3, 500107862016ULL, 217200000000ULL)};
  m.network.adapters = {Adapter("Intel(R) Ethernet Connection I219-V"),
                        Adapter("Intel(R) Wireless-AC 9560 160MHz", 71)};
  m.desktop.wlan.interfaces = {Interface(0x9E8D7C6B, {Network("VelquorHome")})};
  return m;
}

// The report of an empty caller's buffer.
inline std::string Report() {
  std::vector<char> buffer(4515, '\0');
  SYS_GetUserPCInfo(buffer.data());
  return buffer.data();
}

// One section of the probe object, built in a zero-filled buffer of `size`.
template <typename Section>
std::string SectionText(size_t size, Section section) {
  std::vector<char> buffer(size, '\0');
  section(buffer.data());
  return std::string(buffer.data(), strnlen(buffer.data(), size));
}

// Names and arguments of the recorded calls with the given name.
inline std::vector<std::vector<std::string>> ArgsOf(const std::string& name) {
  std::vector<std::vector<std::string>> args;
  for (const test_harness::Call& c : test_harness::Calls()) {
    if (c.name == name) args.push_back(c.args);
  }
  return args;
}

}  // namespace report_test
