// The real DLL's HD_GetMACAddr under Wine. Wine's registry has none of the
// network keys, so each case writes them into the test's Wine prefix for
// the adapters that Wine's own GetAdaptersInfo lists, and compares the
// DLL's answer with the address that the keys make the chosen one. Every
// key written is removed again, also when a case fails: the other hosts
// share the prefix (ctest runs them one at a time through a resource lock)
// and expect it without network keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "wine_support.h"

#include <iphlpapi.h>

namespace {

const char kNetworkKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

struct WineAdapter {
  std::string name;
  std::string mac;
};

// The adapters as Wine lists them to this process, in list order.
std::vector<WineAdapter> WineAdapters() {
  ULONG size = 0;
  if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return {};
  std::vector<IP_ADAPTER_INFO> records(size / sizeof(IP_ADAPTER_INFO) + 1);
  size = static_cast<ULONG>(records.size() * sizeof(IP_ADAPTER_INFO));
  if (GetAdaptersInfo(records.data(), &size) != ERROR_SUCCESS) return {};
  std::vector<WineAdapter> adapters;
  for (const IP_ADAPTER_INFO* a = records.data(); a != nullptr; a = a->Next) {
    char mac[18];
    std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", a->Address[0], a->Address[1], a->Address[2],
                  a->Address[3], a->Address[4], a->Address[5]);
    adapters.push_back({a->AdapterName, mac});
  }
  return adapters;
}

// Writes "<adapter>\Connection" keys with their values and removes what it
// wrote when it ends: the values it set, then the keys it created, deepest
// first. Keys that were there before stay.
class ConnectionKeys {
 public:
  ConnectionKeys() = default;
  ~ConnectionKeys() { Remove(); }
  ConnectionKeys(const ConnectionKeys&) = delete;
  ConnectionKeys& operator=(const ConnectionKeys&) = delete;

  bool Write(const std::string& adapter, const std::string& pnpInstanceId, std::optional<DWORD> mediaSubType) {
    const std::string path = std::string(kNetworkKey) + "\\" + adapter + "\\Connection";
    if (!Create(path)) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    connections_.push_back(path);
    bool ok = RegSetValueExA(key, "PnpInstanceID", 0, REG_SZ, reinterpret_cast<const BYTE*>(pnpInstanceId.c_str()),
                             static_cast<DWORD>(pnpInstanceId.size() + 1)) == ERROR_SUCCESS;
    if (mediaSubType) {
      ok = ok && RegSetValueExA(key, "MediaSubType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*mediaSubType),
                                sizeof(DWORD)) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
  }

  // A numbered driver instance under the class key.
  bool WriteInstance(const std::string& number, const std::string& instanceId, DWORD characteristics) {
    const std::string path = std::string(kClassKey) + "\\" + number;
    if (!Create(path)) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return false;
    instances_.push_back(path);
    const bool ok =
        RegSetValueExA(key, "NetCfgInstanceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(instanceId.c_str()),
                       static_cast<DWORD>(instanceId.size() + 1)) == ERROR_SUCCESS &&
        RegSetValueExA(key, "Characteristics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&characteristics),
                       sizeof characteristics) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
  }

  void Remove() {
    for (const std::string& path : instances_) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "NetCfgInstanceId");
        RegDeleteValueA(key, "Characteristics");
        RegCloseKey(key);
      }
    }
    instances_.clear();
    for (const std::string& path : connections_) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "PnpInstanceID");
        RegDeleteValueA(key, "MediaSubType");
        RegCloseKey(key);
      }
    }
    connections_.clear();
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
      EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, it->c_str()), ERROR_SUCCESS) << "could not remove " << *it;
    }
    created_.clear();
  }

 private:
  // Creates each part of the path in turn, noting the ones that are new.
  bool Create(const std::string& path) {
    for (size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
      const std::string part = path.substr(0, end);
      HKEY key = nullptr;
      DWORD disposition = 0;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, part.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition) !=
          ERROR_SUCCESS) {
        return false;
      }
      RegCloseKey(key);
      if (disposition == REG_CREATED_NEW_KEY) created_.push_back(part);
      if (end == std::string::npos) return true;
    }
  }

  std::vector<std::string> connections_;
  std::vector<std::string> instances_;
  std::vector<std::string> created_;
};

std::string DllMacAddress() {
  char mac[64];
  std::memset(mac, 'x', sizeof mac);
  EXPECT_EQ(Dll().HD_GetMACAddr(mac), 0);
  const size_t length = strnlen(mac, sizeof mac);
  EXPECT_TRUE(length == 0 || length == 17) << "unexpected length " << length;
  if (length < sizeof mac - 1) {
    EXPECT_EQ(mac[length + 1], 'x') << "wrote past the text";
  }
  return std::string(mac, length);
}

// How one case describes an adapter's connection, by its place in the list.
struct Connection {
  bool pci;
  std::optional<DWORD> mediaSubType;
};

struct KeysCase {
  const char* what;
  std::function<Connection(size_t index, size_t count)> connection;
  // The adapter whose address the DLL must give, or none (the empty text).
  std::function<std::optional<size_t>(size_t count)> chosen;
};

}  // namespace

TEST(NetworkIdentity, HdGetMacAddrPicksTheAdapterThatTheKeysMakeTheWiredPciOne) {
  const std::vector<WineAdapter> adapters = WineAdapters();
  std::printf("Wine lists %zu adapter(s)\n", adapters.size());
  ASSERT_EQ(DllMacAddress(), "") << "without the network keys no adapter is on a PCI bus";

  const std::string pci = "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02\\VELQUOR_TEST_" +
                          std::to_string(GetCurrentProcessId());
  const std::string root = "ROOT\\NET\\VELQUOR_TEST_" + std::to_string(GetCurrentProcessId());
  const KeysCase cases[] = {
      {"the last adapter wired, those before it wireless",
       [](size_t i, size_t n) { return Connection{true, i + 1 == n ? 1u : 2u}; },
       [](size_t n) { return n == 0 ? std::nullopt : std::optional<size_t>(n - 1); }},
      {"the first adapter wired, the others wired too", [](size_t, size_t) { return Connection{true, 1u}; },
       [](size_t n) { return n == 0 ? std::nullopt : std::optional<size_t>(0); }},
      {"every adapter wireless: the last one", [](size_t, size_t) { return Connection{true, 2u}; },
       [](size_t n) { return n == 0 ? std::nullopt : std::optional<size_t>(n - 1); }},
      {"no subtype: Wine's type 6 makes the first adapter wired",
       [](size_t, size_t) { return Connection{true, std::nullopt}; },
       [](size_t n) { return n == 0 ? std::nullopt : std::optional<size_t>(0); }},
      {"subtype 0: no adapter qualifies", [](size_t, size_t) { return Connection{true, 0u}; },
       [](size_t) { return std::optional<size_t>(); }},
      {"wired but off the PCI bus: never chosen", [](size_t, size_t) { return Connection{false, 1u}; },
       [](size_t) { return std::optional<size_t>(); }},
  };
  for (const KeysCase& c : cases) {
    {
      ConnectionKeys keys;
      for (size_t i = 0; i < adapters.size(); ++i) {
        const Connection connection = c.connection(i, adapters.size());
        ASSERT_TRUE(keys.Write(adapters[i].name, connection.pci ? pci : root, connection.mediaSubType)) << c.what;
      }
      const std::optional<size_t> chosen = c.chosen(adapters.size());
      EXPECT_EQ(DllMacAddress(), chosen ? adapters[*chosen].mac : "") << c.what;
    }
    EXPECT_EQ(DllMacAddress(), "") << c.what << ": with the keys removed";
  }
}

namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

std::string DllSignature() {
  char signature[33];
  std::memset(signature, 'x', sizeof signature);
  EXPECT_EQ(Dll().HD_Velquor(signature), 0);
  return std::string(signature, strnlen(signature, sizeof signature));
}

struct SignatureCase {
  const char* what;
  bool pci;
  std::optional<DWORD> mediaSubType;
  // Driver instances under the class key, by the adapters' list: number,
  // adapter index, lower-cased name, characteristics.
  std::vector<std::tuple<const char*, size_t, bool, DWORD>> instances;
  // The adapter whose MAC text the signature holds (the primary selection
  // or the fallback), by its place in a list of `count`.
  std::function<size_t(size_t count)> signed_adapter;
};

}  // namespace

TEST(NetworkIdentity, HdVelquorSignsThePrimaryChoiceOrTheFallbacksOverTheSameList) {
  const std::vector<WineAdapter> adapters = WineAdapters();
  ASSERT_FALSE(adapters.empty()) << "Wine lists no adapter";
  char serial[64] = {}, model[64] = {};
  ASSERT_EQ(Dll().HD_GetHDSerial(serial, model), 0);
  const std::string pci = "PCI\\VEN_8086&DEV_100E&SUBSYS_001E8086&REV_02\\VELQUOR_TEST_" +
                          std::to_string(GetCurrentProcessId());
  const std::string usb = "USB\\VID_0BDA&PID_8153\\VELQUOR_TEST_" + std::to_string(GetCurrentProcessId());
  const SignatureCase cases[] = {
      {"wired PCI adapters: the primary selection's first", true, 1u, {}, [](size_t) { return size_t{0}; }},
      {"PCI adapters of subtype 0: the primary gives nothing, the fallback stops at the first PCI one", true, 0u,
       {}, [](size_t) { return size_t{0}; }},
      {"off the PCI bus without a class key: the fallback runs out at the last adapter", false, 1u, {},
       [](size_t n) { return n - 1; }},
      {"off the PCI bus: a later instance names the last adapter, in lower case, as physical", false, 1u,
       {{"0000", 0, false, 0x1}, {"0001", 0, true, 0x9}, {"0002", SIZE_MAX, true, 0x84}},
       [](size_t n) { return n - 1; }},
      {"off the PCI bus: the first adapter physical stops the walk there", false, 1u,
       {{"0000", SIZE_MAX, false, 0x84}, {"0001", 0, true, 0x84}}, [](size_t) { return size_t{0}; }},
  };
  for (const SignatureCase& c : cases) {
    {
      ConnectionKeys keys;
      for (const WineAdapter& adapter : adapters) {
        ASSERT_TRUE(keys.Write(adapter.name, c.pci ? pci : usb, c.mediaSubType)) << c.what;
      }
      for (const auto& [number, index, lower, characteristics] : c.instances) {
        // SIZE_MAX: the last adapter.
        const std::string& name = adapters[index == SIZE_MAX ? adapters.size() - 1 : index].name;
        ASSERT_TRUE(keys.WriteInstance(number, lower ? LowerCase(name) : name, characteristics)) << c.what;
      }
      const std::string mac = adapters[c.signed_adapter(adapters.size())].mac;
      EXPECT_EQ(DllSignature(), BcryptMd5Hex(std::string(serial) + "|" + mac)) << c.what << ", MAC " << mac;
    }
  }
}
