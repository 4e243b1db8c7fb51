// Needed calls of the two MAC selections and the three registry look-ups
// that classify an adapter.
//
//   IsPciConnection, ReadMediaSubType: open the network connections key,
//     format "<name>\Connection" (wsprintfA), open it, read one value,
//     close both keys: 6 calls when both keys exist.
//   IsPhysicalAdapter: open the class key, ask its subkey count, then for
//     each number below the count open "%04u", read "NetCfgInstanceId",
//     compare it (lstrcmpiA), read "Characteristics" on a match, close the
//     subkey; close the class key. The scan stops only at a physical match.
//   ReadMacAddress: a 704-byte list buffer and one GetAdaptersInfo; a
//     longer list takes a second buffer and call. ReadPhysicalMacAddress
//     asks the size first, so it always makes two calls.
#include <cstdio>
#include <cstring>

#include "call_budget_parts.h"

using standin::AdapterModel;
using standin::Machine;
using standin::RegistryKey;
using standin::RegistryValue;

namespace {

const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr size_t kLongestAdapterName = 248;
constexpr size_t kTextRoom = 260;
constexpr size_t kOneRecord = 704;  // sizeof(IP_ADAPTER_INFO) on 64-bit Windows

// The key at `path` below `from` as RegOpenKeyExA finds it; nullptr when a
// part is missing or the key refuses to open.
const RegistryKey* OpenKey(const RegistryKey* from, const std::string& path) {
  const RegistryKey* key = from;
  size_t start = 0;
  while (key != nullptr && start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    key = key->FindSubkey(path.substr(start, end - start));
    start = end + 1;
  }
  return key != nullptr && !key->open_refused ? key : nullptr;
}

// A value that fits the reader's buffer of `room` bytes; nullptr otherwise
// (a value too large answers ERROR_MORE_DATA, which counts as missing).
const RegistryValue* ReadValue(const RegistryKey* key, const char* name, size_t room) {
  const RegistryValue* value = key->FindValue(name);
  return value != nullptr && value->data.size() <= room ? value : nullptr;
}

std::string ValueText(const RegistryValue& value) {
  std::string text(value.data.begin(), value.data.end());
  return text.substr(0, text.find('\0'));
}

uint32_t ValueNumber(const RegistryValue& value) {
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && i < value.data.size(); ++i) number |= static_cast<uint32_t>(value.data[i]) << (8 * i);
  return number;
}

// The connection subkey of an adapter, counting the calls that reach it
// (and the closing ones); nullptr when it cannot be opened.
const RegistryKey* OpenConnection(const Machine& m, const std::string& name, CallTally& calls) {
  Add(calls, "RegOpenKeyExA");
  const RegistryKey* connections = OpenKey(&m.registry.local_machine, kConnectionsKey);
  if (connections == nullptr) return nullptr;
  Add(calls, "RegCloseKey");  // the connections key, on every path from here
  if (name.size() > kLongestAdapterName) return nullptr;
  Add(calls, "wsprintfA");
  Add(calls, "RegOpenKeyExA");
  const RegistryKey* connection = OpenKey(connections, name + "\\Connection");
  if (connection != nullptr) Add(calls, "RegCloseKey");
  return connection;
}

bool IsPciConnection(const Machine& m, const std::string& name, CallTally& calls) {
  const RegistryKey* connection = OpenConnection(m, name, calls);
  if (connection == nullptr) return false;
  Add(calls, "RegQueryValueExA");
  const RegistryValue* id = ReadValue(connection, "PnpInstanceID", kTextRoom);
  return id != nullptr && ValueText(*id).compare(0, 3, "PCI") == 0;
}

bool ReadMediaSubType(const Machine& m, const std::string& name, uint32_t& subtype, CallTally& calls) {
  const RegistryKey* connection = OpenConnection(m, name, calls);
  if (connection == nullptr) return false;
  Add(calls, "RegQueryValueExA");
  const RegistryValue* value = ReadValue(connection, "MediaSubType", kTextRoom);
  if (value == nullptr) return false;
  subtype = ValueNumber(*value);
  return true;
}

bool IsPhysicalAdapter(const Machine& m, const std::string& name, CallTally& calls) {
  if (name.empty()) return false;
  Add(calls, "RegOpenKeyExA");
  const RegistryKey* adapter_class = OpenKey(&m.registry.local_machine, kClassKey);
  if (adapter_class == nullptr) return false;
  Add(calls, "RegQueryInfoKeyA");
  Add(calls, "RegCloseKey");  // the class key, on every path from here
  const size_t count = adapter_class->subkey_count_unreadable ? 100 : adapter_class->subkeys.size();
  for (size_t i = 0; i < count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(i));
    Add(calls, "RegOpenKeyExA");
    const RegistryKey* instance = OpenKey(adapter_class, number);
    if (instance == nullptr) continue;
    Add(calls, "RegCloseKey");
    Add(calls, "RegQueryValueExA");
    const RegistryValue* id = ReadValue(instance, "NetCfgInstanceId", kTextRoom);
    if (id == nullptr) continue;
    Add(calls, "lstrcmpiA");
    if (!standin::SameRegistryName(ValueText(*id), name)) continue;
    Add(calls, "RegQueryValueExA");
    const RegistryValue* flags = ReadValue(instance, "Characteristics", 4);
    if (flags != nullptr && (ValueNumber(*flags) & 0x4) != 0) return true;
  }
  return false;
}

std::string MacText(const AdapterModel& adapter) {
  char text[18];
  const auto& a = adapter.address;
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

}  // namespace

CallTally PrimaryMacCalls(const Machine& m, std::string* mac_text) {
  CallTally calls;
  std::string mac;
  const auto& adapters = m.network.adapters;
  Add(calls, "HeapAlloc");
  Add(calls, "GetAdaptersInfo");
  Add(calls, "HeapFree");  // the last buffer, on every path
  if (adapters.size() * kOneRecord > kOneRecord) {
    Add(calls, "HeapFree");
    Add(calls, "HeapAlloc");
    Add(calls, "GetAdaptersInfo");
  }
  for (const AdapterModel& adapter : adapters) {
    if (!IsPciConnection(m, adapter.name, calls)) continue;
    uint32_t subtype = 0;
    bool wired = false, wireless = false;
    if (ReadMediaSubType(m, adapter.name, subtype, calls)) {
      wired = subtype == 1;
      wireless = subtype == 2;
    } else {
      wired = adapter.type == 6;
      wireless = adapter.type == 71;
    }
    if (wired || wireless) mac = MacText(adapter);
    if (wired) break;
  }
  if (mac_text != nullptr) *mac_text = mac;
  return calls;
}

CallTally FallbackMacCalls(const Machine& m) {
  CallTally calls;
  const auto& adapters = m.network.adapters;
  Add(calls, "GetAdaptersInfo", 2);
  if (adapters.empty()) return calls;
  Add(calls, "HeapAlloc");
  Add(calls, "HeapFree");
  for (const AdapterModel& adapter : adapters) {
    if (IsPciConnection(m, adapter.name, calls) || IsPhysicalAdapter(m, adapter.name, calls)) break;
  }
  return calls;
}
