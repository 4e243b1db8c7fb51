// The three registry look-ups that classify an adapter, over registry
// values of any type, length and content: texts without a terminator,
// values that fill the 260-byte buffer or overflow it, numbers of fewer or
// more than four bytes, keys that refuse to open, class keys whose subkey
// count cannot be read. Each answer is checked against what the modeled
// registry holds, and no key may stay open.
#include <fuzzer/FuzzedDataProvider.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_registry.h"
#include "fuzz_support.h"
#include "probe/velquor_probe.h"
#include "test_harness/control.h"

namespace {

constexpr size_t kTextRoom = 260;
constexpr size_t kLongestName = 248;

// What a read of a value into the 260-byte buffer gives: nothing when the
// value is missing or larger than the buffer.
const linux_platform::RegistryValue* Readable(const linux_platform::RegistryKey* key, const char* name) {
  if (key == nullptr) return nullptr;
  const linux_platform::RegistryValue* value = key->FindValue(name);
  return value != nullptr && value->data.size() <= kTextRoom ? value : nullptr;
}

// The text a value gives: its bytes up to the first NUL, ended at its size
// and, when it fills the buffer, cut to make room for the terminator.
std::string TextOf(const linux_platform::RegistryValue& value) {
  std::string text(value.data.begin(), value.data.end());
  if (text.size() >= kTextRoom) text.resize(kTextRoom - 1);
  return text.substr(0, text.find('\0'));
}

const linux_platform::RegistryKey* Openable(const linux_platform::RegistryKey* key) {
  return key != nullptr && !key->open_refused ? key : nullptr;
}

// The "Connection" key of `name`, when every key on the way opens.
const linux_platform::RegistryKey* ConnectionOf(const linux_platform::RegistryKey& root, const std::string& name) {
  if (name.size() > kLongestName || name.find('\\') != std::string::npos || name.empty()) return nullptr;
  // The key path's parts are nested keys, found one by one.
  const linux_platform::RegistryKey* key = &root;
  for (const char* part : {"SYSTEM", "CurrentControlSet", "Control", "Network", "{4D36E972-E325-11CE-BFC1-08002BE10318}"}) {
    key = key->FindSubkey(part);
    if (key == nullptr) return nullptr;
  }
  const linux_platform::RegistryKey* connections = Openable(key);
  if (connections == nullptr) return nullptr;
  const linux_platform::RegistryKey* adapter = connections->FindSubkey(name);
  if (adapter == nullptr) return nullptr;
  return Openable(adapter->FindSubkey("Connection"));
}

bool ExpectedPci(const linux_platform::RegistryKey& root, const std::string& name) {
  const linux_platform::RegistryValue* value = Readable(ConnectionOf(root, name), "PnpInstanceID");
  if (value == nullptr) return false;
  std::string text(value->data.begin(), value->data.end());
  if (text.size() >= kTextRoom) text.resize(kTextRoom - 1);
  return text.compare(0, 3, "PCI") == 0 && text.size() >= 3;
}

bool ExpectedSubType(const linux_platform::RegistryKey& root, const std::string& name, uint32_t& number) {
  const linux_platform::RegistryValue* value = Readable(ConnectionOf(root, name), "MediaSubType");
  if (value == nullptr) return false;
  number = 0;
  for (size_t i = 0; i < 4 && i < value->data.size(); ++i) number |= static_cast<uint32_t>(value->data[i]) << (8 * i);
  return true;
}

bool ExpectedPhysical(const linux_platform::RegistryKey& root, const std::string& name) {
  if (name.empty()) return false;
  const linux_platform::RegistryKey* key = &root;
  for (const char* part : {"SYSTEM", "CurrentControlSet", "Control", "Class", "{4D36E972-E325-11CE-BFC1-08002BE10318}"}) {
    key = key->FindSubkey(part);
    if (key == nullptr) return false;
  }
  const linux_platform::RegistryKey* adapter_class = Openable(key);
  if (adapter_class == nullptr) return false;
  const size_t count = adapter_class->subkey_count_unreadable ? 100 : adapter_class->subkeys.size();
  for (size_t i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(i));
    const linux_platform::RegistryKey* instance = Openable(adapter_class->FindSubkey(number));
    const linux_platform::RegistryValue* id = Readable(instance, "NetCfgInstanceId");
    if (id == nullptr || strcasecmp(TextOf(*id).c_str(), name.c_str()) != 0) continue;
    const linux_platform::RegistryValue* flags = instance->FindValue("Characteristics");
    if (flags == nullptr || flags->data.size() > 4) continue;
    if (!flags->data.empty() && (flags->data[0] & 0x4) != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string name;
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: name = "{3F1A2B4C-5D6E-4F70-8192-A3B4C5D6E7F8}"; break;
    case 1: name = std::string(in.ConsumeIntegralInRange<size_t>(246, 251), 'N'); break;
    default: name = in.ConsumeRandomLengthString(300); break;
  }
  name = name.substr(0, name.find('\0'));

  linux_platform::Machine machine;
  AddFuzzedConnection(in, machine.registry.local_machine, name);
  AddFuzzedInstances(in, machine.registry.local_machine, {name});
  linux_platform::UseMachine(machine);
  test_harness::SetRecording(false);
  const linux_platform::RegistryKey& root = machine.registry.local_machine;

  CVelquor probe;
  FuzzCheck(probe.IsPciConnection(name.c_str()) == ExpectedPci(root, name) || name.find('\\') != std::string::npos,
            "IsPciConnection disagrees with the registry");
  CheckNothingOutstanding("IsPciConnection");

  const uint32_t kUntouched = 0xDEADBEEF;
  uint32_t sub_type = kUntouched;
  uint32_t expected_sub_type = kUntouched;
  const bool read = probe.ReadMediaSubType(name.c_str(), &sub_type);
  const bool expected_read = ExpectedSubType(root, name, expected_sub_type);
  if (name.find('\\') == std::string::npos) {
    FuzzCheck(read == expected_read, "ReadMediaSubType disagrees with the registry on whether it read");
    FuzzCheck(sub_type == expected_sub_type, "ReadMediaSubType gave another number than the registry holds");
  }
  FuzzCheck(read || sub_type == kUntouched, "a failed ReadMediaSubType changed the caller's value");
  CheckNothingOutstanding("ReadMediaSubType");

  FuzzCheck(probe.IsPhysicalAdapter(name.c_str()) == ExpectedPhysical(root, name),
            "IsPhysicalAdapter disagrees with the registry");
  CheckNothingOutstanding("IsPhysicalAdapter");
  FuzzCheck(!probe.IsPciConnection(nullptr) && !probe.IsPhysicalAdapter(nullptr), "a null name answered true");
  return 0;
}
