// Needed calls of the two MAC selections and the three registry look-ups
// that classify an adapter.
//
//   The connection questions of a walk: the network connections key is
//     opened once for the walk (one failed open where it is missing) and
//     closed at its end; each adapter asked about has its "<name>\Connection"
//     key opened once, "PnpInstanceID" read, and for a PCI connection of
//     the primary selection "MediaSubType" through the same opening, then
//     closed: 3 calls per adapter, 4 for a PCI one.
//   The fallback's physical-adapter questions: one reading of the class
//     key serves the whole walk. Open it and ask its subkey count once;
//     each number below the count is opened once, its "Characteristics"
//     read, and only where NCF_PHYSICAL is set its "NetCfgInstanceId";
//     each question compares its adapter name (lstrcmpiA) with the
//     physical names met so far, and reads on only as far as it needs.
//     An instance without the flag can answer no question, so the least a
//     subkey costs is its open, one read and its close.
//   ReadMacAddress: one GetAdaptersInfo into room for 16 records; a longer
//     list takes a second buffer and call. HD_GetMACAddr, which nothing
//     follows, reads no list where the connections key is missing: no
//     adapter could qualify.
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

// The network connections key of one walk over the adapter list, opened
// at the walk's first question (and closed at its end) or found missing
// once: no adapter's question needs it opened again.
struct ConnectionsReading {
  const RegistryKey* Key(const Machine& m, CallTally& calls) {
    if (!asked) {
      asked = true;
      Add(calls, "RegOpenKeyExA");
      key = OpenKey(&m.registry.local_machine, kConnectionsKey);
      if (key != nullptr) Add(calls, "RegCloseKey");
    }
    return key;
  }

  bool asked = false;
  const RegistryKey* key = nullptr;
};

// What one adapter's connection says, read through one opening of its
// "<name>\Connection" key: PnpInstanceID, and MediaSubType only of a PCI
// connection and only when the walk needs it.
struct ConnectionAnswers {
  bool pci = false;
  bool has_subtype = false;
  uint32_t subtype = 0;
};

ConnectionAnswers AskConnection(const Machine& m, ConnectionsReading& connections, const std::string& name,
                                bool want_subtype, CallTally& calls) {
  ConnectionAnswers answers;
  const RegistryKey* parent = connections.Key(m, calls);
  if (parent == nullptr || name.size() > kLongestAdapterName) return answers;
  Add(calls, "RegOpenKeyExA");
  const RegistryKey* connection = OpenKey(parent, name + "\\Connection");
  if (connection == nullptr) return answers;
  Add(calls, "RegCloseKey");
  Add(calls, "RegQueryValueExA");
  const RegistryValue* id = ReadValue(connection, "PnpInstanceID", kTextRoom);
  answers.pci = id != nullptr && ValueText(*id).compare(0, 3, "PCI") == 0;
  if (!answers.pci || !want_subtype) return answers;
  Add(calls, "RegQueryValueExA");
  if (const RegistryValue* value = ReadValue(connection, "MediaSubType", kTextRoom)) {
    answers.has_subtype = true;
    answers.subtype = ValueNumber(*value);
  }
  return answers;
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
  // Whether each adapter is a PCI connection, as far as the walk asked.
  std::vector<bool> pci;
  // The connections key as the walk left it, for the fallback.
  ConnectionsReading connections;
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
    const ConnectionAnswers answers = AskConnection(m, walk.connections, adapter.name, true, calls);
    walk.pci.push_back(answers.pci);
    if (!answers.pci) continue;
    bool wired = false, wireless = false;
    if (answers.has_subtype) {
      wired = answers.subtype == 1;
      wireless = answers.subtype == 2;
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

CallTally PrimaryAloneCalls(const Machine& m) {
  // Without the network connections key no adapter can qualify, and the
  // answer is empty whatever the list would hold: one failed open.
  if (OpenKey(&m.registry.local_machine, kConnectionsKey) == nullptr) return CallTally{{"RegOpenKeyExA", 1}};
  return PrimaryMacCalls(m, nullptr);
}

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
  // The walk goes on with the primary selection's opening of the
  // connections key (whose open and close are counted there).
  ConnectionsReading connections = primary.connections;
  ClassKeyReading physical(m, calls);
  for (size_t i = 0; i < adapters.size(); ++i) {
    const bool pci =
        i < primary.pci.size() ? primary.pci[i] : AskConnection(m, connections, adapters[i].name, false, calls).pci;
    if (pci || physical.IsPhysical(adapters[i].name)) break;
  }
  return calls;
}
