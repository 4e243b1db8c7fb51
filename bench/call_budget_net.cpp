// Needed calls of the two MAC selections and the three registry look-ups
// that classify an adapter.
//
//   IsPciConnection, ReadMediaSubType: open the network connections key,
//     format "<name>\Connection" (wsprintfA), open it, read one value,
//     close both keys: 6 calls when both keys exist.
//   The fallback's physical-adapter questions: one reading of the class
//     key serves the whole walk. Open it and ask its subkey count once;
//     each number below the count is opened once, its "Characteristics"
//     read, and only where NCF_PHYSICAL is set its "NetCfgInstanceId";
//     each question compares its adapter name (lstrcmpiA) with the
//     physical names met so far, and reads on only as far as it needs.
//     An instance without the flag can answer no question, so the least a
//     subkey costs is its open, one read and its close.
//   ReadMacAddress: one GetAdaptersInfo into room for 16 records; a longer
//     list takes a second buffer and call.
//   The signature's fallback walks the primary selection's list and takes
//     its connection answers; only without a list from the primary does it
//     ask for the size and read (two calls).
#include <cstdio>
#include <cstring>
#include <vector>

#include "call_budget_parts.h"

using linux_platform::AdapterModel;
using linux_platform::Machine;
using linux_platform::RegistryKey;
using linux_platform::RegistryValue;

namespace {

const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr size_t kLongestAdapterName = 248;
constexpr size_t kTextRoom = 260;
constexpr size_t kOneRecord = 704;  // sizeof(IP_ADAPTER_INFO) on 64-bit Windows
constexpr size_t kFirstRoom = 16 * kOneRecord;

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

// The class key read once for a whole fallback walk, as far as the
// questions asked need it.
class ClassKeyReading {
 public:
  ClassKeyReading(const Machine& m, CallTally& calls) : m_(m), calls_(calls) {}
  ~ClassKeyReading() {
    if (open_) Add(calls_, "RegCloseKey");
  }

  bool IsPhysical(const std::string& name) {
    if (name.empty()) return false;
    if (!opened_) Open();
    for (const std::string& id : physical_) {
      Add(calls_, "lstrcmpiA");
      if (linux_platform::SameRegistryName(id, name)) return true;
    }
    while (open_) {
      std::string id;
      if (!ReadNext(id)) continue;
      physical_.push_back(id);
      Add(calls_, "lstrcmpiA");
      if (linux_platform::SameRegistryName(id, name)) return true;
    }
    return false;
  }

 private:
  void Open() {
    opened_ = true;
    Add(calls_, "RegOpenKeyExA");
    class_ = OpenKey(&m_.registry.local_machine, kClassKey);
    if (class_ == nullptr) return;
    Add(calls_, "RegQueryInfoKeyA");
    count_ = class_->subkey_count_unreadable ? 100 : class_->subkeys.size();
    open_ = true;
    if (count_ == 0) Close();
  }
  void Close() {
    Add(calls_, "RegCloseKey");
    open_ = false;
  }
  bool ReadNext(std::string& id) {
    char number[16];
    std::snprintf(number, sizeof number, "%04u", static_cast<unsigned>(next_++));
    bool physical = false;
    Add(calls_, "RegOpenKeyExA");
    if (const RegistryKey* instance = OpenKey(class_, number)) {
      Add(calls_, "RegQueryValueExA");
      const RegistryValue* flags = ReadValue(instance, "Characteristics", 4);
      if (flags != nullptr && (ValueNumber(*flags) & 0x4) != 0) {
        Add(calls_, "RegQueryValueExA");
        const RegistryValue* value = ReadValue(instance, "NetCfgInstanceId", kTextRoom);
        if (value != nullptr) {
          id = ValueText(*value);
          physical = true;
        }
      }
      Add(calls_, "RegCloseKey");
    }
    if (next_ >= count_) Close();
    return physical;
  }

  const Machine& m_;
  CallTally& calls_;
  const RegistryKey* class_ = nullptr;
  bool opened_ = false, open_ = false;
  size_t count_ = 0, next_ = 0;
  std::vector<std::string> physical_;
};

std::string MacText(const AdapterModel& adapter) {
  char text[18];
  const auto& a = adapter.address;
  std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
  return text;
}

}  // namespace

namespace {

struct PrimaryWalk {
  CallTally calls;
  std::string mac;
  bool had_list = false;
  // IsPciConnection's answers, adapter by adapter as far as it was asked.
  std::vector<bool> pci;
};

PrimaryWalk WalkPrimary(const Machine& m) {
  PrimaryWalk walk;
  CallTally& calls = walk.calls;
  const auto& adapters = m.network.adapters;
  Add(calls, "HeapAlloc");
  Add(calls, "GetAdaptersInfo");
  Add(calls, "HeapFree");  // the last buffer, on every path
  if (adapters.size() * kOneRecord > kFirstRoom) {
    Add(calls, "HeapFree");
    Add(calls, "HeapAlloc");
    Add(calls, "GetAdaptersInfo");
  }
  walk.had_list = !adapters.empty();
  for (const AdapterModel& adapter : adapters) {
    const bool pci = IsPciConnection(m, adapter.name, calls);
    walk.pci.push_back(pci);
    if (!pci) continue;
    uint32_t subtype = 0;
    bool wired = false, wireless = false;
    if (ReadMediaSubType(m, adapter.name, subtype, calls)) {
      wired = subtype == 1;
      wireless = subtype == 2;
    } else {
      wired = adapter.type == 6;
      wireless = adapter.type == 71;
    }
    if (wired || wireless) walk.mac = MacText(adapter);
    if (wired) break;
  }
  return walk;
}

}  // namespace

CallTally PrimaryMacCalls(const Machine& m, std::string* mac_text) {
  PrimaryWalk walk = WalkPrimary(m);
  if (mac_text != nullptr) *mac_text = walk.mac;
  return walk.calls;
}

CallTally FallbackMacCalls(const Machine& m) {
  CallTally calls;
  const PrimaryWalk primary = WalkPrimary(m);
  const auto& adapters = m.network.adapters;
  if (!primary.had_list) {
    // No list from the primary selection: the size, then the list.
    Add(calls, "GetAdaptersInfo", 2);
    if (adapters.empty()) return calls;
    Add(calls, "HeapAlloc");
    Add(calls, "HeapFree");
  }
  ClassKeyReading physical(m, calls);
  for (size_t i = 0; i < adapters.size(); ++i) {
    const bool pci = i < primary.pci.size() ? primary.pci[i] : IsPciConnection(m, adapters[i].name, calls);
    if (pci || physical.IsPhysical(adapters[i].name)) break;
  }
  return calls;
}
