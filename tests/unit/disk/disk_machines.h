// Machines and record readers that the disk tests share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_harness/control.h"
#include "machine/machine.h"

namespace disk_test {

inline linux_platform::DescriptorModel Descriptor(const std::string& product, const std::string& serial) {
  linux_platform::DescriptorModel d;
  d.product = product;
  d.serial = serial;
  return d;
}

inline linux_platform::IdentifyModel Identify(const std::string& serial, const std::string& model) {
  linux_platform::IdentifyModel identify;
  identify.serial = serial;
  identify.model = model;
  return identify;
}

// A drive that only the storage query knows: its SMART route fails.
inline linux_platform::PhysicalDriveModel QueryOnlyDrive(const std::string& product, const std::string& serial) {
  linux_platform::PhysicalDriveModel drive;
  drive.descriptor = Descriptor(product, serial);
  drive.smart_version.fails = true;
  return drive;
}

// A drive that answers only the SMART route, with this version map.
inline linux_platform::PhysicalDriveModel SmartOnlyDrive(const linux_platform::IdentifyModel& identify, uint8_t map = 0x01) {
  linux_platform::PhysicalDriveModel drive;
  drive.smart_version.ide_device_map = map;
  drive.identify = identify;
  return drive;
}

// An NT-family machine (the default) with no disks.
inline linux_platform::Machine NtMachine() { return linux_platform::Machine{}; }

inline linux_platform::Machine LegacyMachine() {
  linux_platform::Machine m;
  m.system.platform_id = 1;  // VER_PLATFORM_WIN32_WINDOWS
  return m;
}

// The recorded calls of one name, in order.
inline std::vector<test_harness::Call> CallsNamed(const std::string& name) {
  std::vector<test_harness::Call> out;
  for (const test_harness::Call& c : test_harness::Calls()) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

// The DeviceIoControl calls with this control code ("0x7c088", ...).
inline std::vector<test_harness::Call> ControlCalls(const std::string& code) {
  std::vector<test_harness::Call> out;
  for (const test_harness::Call& c : CallsNamed("DeviceIoControl")) {
    if (c.args.size() > 1 && c.args[1] == code) out.push_back(c);
  }
  return out;
}

// The device names CreateFileA was asked for, in order.
inline std::vector<std::string> OpenedNames() {
  std::vector<std::string> names;
  for (const test_harness::Call& c : CallsNamed("CreateFileA")) names.push_back(c.args.at(0));
  return names;
}

inline std::vector<std::string> DriveNames(const char* format, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, format, i);
    names.push_back(name);
  }
  return names;
}

// Every text the debugger received, with the code-page-936 message kept as
// its bytes.
inline const std::string& NoSerialMessage() {
  static const std::string bytes(
      "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5", 20);
  return bytes;
}

}  // namespace disk_test
