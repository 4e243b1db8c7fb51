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

inline standin::DescriptorModel Descriptor(const std::string& product, const std::string& serial) {
  standin::DescriptorModel d;
  d.product = product;
  d.serial = serial;
  return d;
}

inline standin::IdentifyModel Identify(const std::string& serial, const std::string& model) {
  standin::IdentifyModel identify;
  identify.serial = serial;
  identify.model = model;
  return identify;
}

// A drive that only the storage query knows: its SMART route fails.
inline standin::PhysicalDriveModel QueryOnlyDrive(const std::string& product, const std::string& serial) {
  standin::PhysicalDriveModel drive;
  drive.descriptor = Descriptor(product, serial);
  drive.smart_version.fails = true;
  return drive;
}

// A drive that answers only the SMART route, with this version map.
inline standin::PhysicalDriveModel SmartOnlyDrive(const standin::IdentifyModel& identify, uint8_t map = 0x01) {
  standin::PhysicalDriveModel drive;
  drive.smart_version.ide_device_map = map;
  drive.identify = identify;
  return drive;
}

// An NT-family machine (the default) with no disks.
inline standin::Machine NtMachine() { return standin::Machine{}; }

inline standin::Machine LegacyMachine() {
  standin::Machine m;
  m.system.platform_id = 1;  // VER_PLATFORM_WIN32_WINDOWS
  return m;
}

// The recorded calls of one name, in order.
inline std::vector<standin::Call> CallsNamed(const std::string& name) {
  std::vector<standin::Call> out;
  for (const standin::Call& c : standin::Calls()) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

// The DeviceIoControl calls with this control code ("0x7c088", ...).
inline std::vector<standin::Call> ControlCalls(const std::string& code) {
  std::vector<standin::Call> out;
  for (const standin::Call& c : CallsNamed("DeviceIoControl")) {
    if (c.args.size() > 1 && c.args[1] == code) out.push_back(c);
  }
  return out;
}

// The device names CreateFileA was asked for, in order.
inline std::vector<std::string> OpenedNames() {
  std::vector<std::string> names;
  for (const standin::Call& c : CallsNamed("CreateFileA")) names.push_back(c.args.at(0));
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
