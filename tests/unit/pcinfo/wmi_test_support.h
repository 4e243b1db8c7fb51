// What the WMI tests share: machines with WMI objects built in code, and
// a query run as the report makes it, with what the caller sees after it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pcinfo/wmi_section.h"
#include "platform_api.h"
#include "test_harness/control.h"
#include "machine/machine.h"

namespace wmi_test {

using Value = linux_platform::WmiValue;
using Property = std::pair<std::string, Value>;

inline Value Str(std::string text) { return Value{Value::Type::String, std::move(text), 0}; }
inline Value NullString() { return Value{Value::Type::NullString, "", 0}; }
inline Value Null() { return Value{Value::Type::Null, "", 0}; }
inline Value Int(int32_t number) { return Value{Value::Type::Int32, "", number}; }

// An object with these properties; a property not listed is missing.
inline linux_platform::WmiObject Object(std::initializer_list<Property> properties) {
  linux_platform::WmiObject object;
  object.properties.assign(properties.begin(), properties.end());
  return object;
}

inline linux_platform::Machine WithClass(const std::string& name, std::vector<linux_platform::WmiObject> instances) {
  linux_platform::Machine machine;
  machine.desktop.wmi.classes.push_back(linux_platform::WmiClass{name, std::move(instances)});
  return machine;
}

inline linux_platform::WmiObject Drive(Value interface_type, Value model) {
  return Object({{"InterfaceType", std::move(interface_type)}, {"Model", std::move(model)}});
}

// A typical machine: one operating system, one SATA disk (which WMI
// reports on the IDE interface).
inline linux_platform::Machine TypicalMachine() {
  linux_platform::Machine machine = WithClass(
      "Win32_OperatingSystem", {Object({{"Caption", Str("Microsoft Windows 10 Pro")}, {"CSDVersion", Null()}})});
  machine.desktop.wmi.classes.push_back(
      linux_platform::WmiClass{"Win32_DiskDrive", {Drive(Str("IDE"), Str("WDC WD10EZEX-08WN4A0"))}});
  return machine;
}

// What one query left behind.
struct Outcome {
  std::string text;         // the section's text
  bool result = false;      // the query's truth value
  size_t uninitialize = 0;  // CoUninitialize calls since the machine was set
  std::string outstanding;  // what the stand-in still counts as held or owed
  bool guard_intact = false;  // no byte written past the section's size
};

// Runs `query` on a zero-filled section buffer of `size` bytes, behind
// which lie guard bytes, in the COM section that the report runs it in.
inline Outcome RunQuery(bool (*query)(char*), size_t size) {
  constexpr size_t kGuard = 64;
  std::vector<char> buffer(size + kGuard, 'G');
  std::memset(buffer.data(), 0, size);
  Outcome outcome;
  outcome.result = RunWmiSection(query, buffer.data());
  outcome.text = buffer.data();
  outcome.uninitialize = test_harness::CountCalls("CoUninitialize");
  outcome.outstanding = test_harness::Outstanding();
  outcome.guard_intact = std::string(buffer.data() + size, kGuard) == std::string(kGuard, 'G');
  return outcome;
}

// The names of the release calls and CoUninitialize, in call order.
inline std::vector<std::string> Releases() {
  std::vector<std::string> names;
  for (const std::string& name : test_harness::CallNames()) {
    if (name == "CoUninitialize" || name.find("::Release") != std::string::npos) names.push_back(name);
  }
  return names;
}

// A section run on its own loads ole32 and oleaut32 for itself: the loads
// and look-ups come before its CoInitialize, the two frees after its
// CoUninitialize.
inline constexpr size_t kComLoadCalls = 1 + 5 + 1 + 3;
inline const std::vector<std::string> kComFrees = {"FreeLibrary", "FreeLibrary"};

// The names of the calls after the last CoUninitialize.
inline std::vector<std::string> CallsAfterUninitialize() {
  const std::vector<std::string> names = test_harness::CallNames();
  size_t last = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "CoUninitialize") last = i;
  }
  if (last == names.size()) return names;
  return std::vector<std::string>(names.begin() + last + 1, names.end());
}

}  // namespace wmi_test
