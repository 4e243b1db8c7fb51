// wlanapi: the WLAN client handle, the interface list and the networks in
// sight of each interface. The lists are the service's own memory, laid
// out as the platform lays them out, and go back with WlanFreeMemory.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

#define ERROR_NOT_FOUND 1168L

// Client handles are numbered apart from the device handles.
constexpr uintptr_t kFirstClientHandle = 0x40000000;

// Each thread's own: a client handle and its lists live within one call
// on one thread.
struct WlanState {
  uintptr_t next_handle = kFirstClientHandle;
  std::set<uintptr_t> open_handles;
  std::set<void*> lists;  // handed out and not yet freed
  std::map<size_t, uint64_t> looks;  // network-list calls per interface
};

WlanState& State() {
  thread_local WlanState state;
  return state;
}

const bool registered = [] {
  RegisterStateReset([] {
    WlanState& s = State();
    s.next_handle = kFirstClientHandle;
    s.open_handles.clear();
    s.looks.clear();
  });
  return true;
}();

bool IsOpen(HANDLE handle) {
  WlanState& s = State();
  return s.open_handles.count(reinterpret_cast<uintptr_t>(handle)) != 0;
}

void* AllocateList(size_t bytes) {
  void* list = std::calloc(1, bytes);
  if (list == nullptr) return nullptr;
  WlanState& s = State();
  {
    s.lists.insert(list);
  }
  Acquire(Resource::WlanMemory);
  return list;
}

std::string GuidText(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08" PRIX32 "-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5],
                g.Data4[6], g.Data4[7]);
  return text;
}

GUID ToGuid(const GuidModel& m) {
  GUID g;
  g.Data1 = m.data1;
  g.Data2 = m.data2;
  g.Data3 = m.data3;
  std::memcpy(g.Data4, m.data4.data(), sizeof g.Data4);
  return g;
}

// The library's calls are reached through GetProcAddress on a loaded
// wlanapi.dll. A call made when no load is held went through a module that
// was freed (or never loaded): on the platform that is a crash, so here it
// ends the process too, saying which call it was.
void RequireLoadedLibrary(const char* name) {
  if (WlanLibraryLoaded()) return;
  std::fprintf(stderr, "libVelquor: %s called while wlanapi.dll is not loaded\n", name);
  std::abort();
}

// The networks an interface sees at this look.
std::vector<WlanNetworkModel> NetworksInSight(const WlanInterfaceModel& iface, size_t index) {
  if (iface.changing_networks.empty()) return iface.networks;
  WlanState& s = State();
  const uint64_t look = s.looks[index]++;
  return iface.changing_networks[look % iface.changing_networks.size()];
}

}  // namespace

extern "C" {

DWORD WINAPI WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                            PHANDLE clientHandle) {
  RequireLoadedLibrary("WlanOpenHandle");
  PlatformCall call("WlanOpenHandle", [&] {
    return CallArgs{Num(clientVersion), Ptr(reserved), Ptr(negotiatedVersion), Ptr(clientHandle)};
  });
  if (auto error = call.fault()) return *error;
  (void)registered;
  if (reserved != nullptr || negotiatedVersion == nullptr || clientHandle == nullptr) {
    return ERROR_INVALID_PARAMETER;
  }
  if (clientVersion != 1 && clientVersion != 2) return ERROR_NOT_SUPPORTED;
  if (!Model(ModelArea::Wlan)->desktop.wlan.service_running) return ERROR_SERVICE_NOT_ACTIVE;
  WlanState& s = State();
  uintptr_t value = 0;
  {
    value = s.next_handle;
    s.next_handle += 4;
    s.open_handles.insert(value);
  }
  Acquire(Resource::WlanHandle);
  *negotiatedVersion = clientVersion;
  *clientHandle = reinterpret_cast<HANDLE>(value);
  return ERROR_SUCCESS;
}

DWORD WINAPI WlanCloseHandle(HANDLE clientHandle, PVOID reserved) {
  RequireLoadedLibrary("WlanCloseHandle");
  PlatformCall call("WlanCloseHandle", [&] { return CallArgs{HandleText(clientHandle), Ptr(reserved)}; });
  // As with CloseHandle, the handle is given back even when the call is
  // made to fail.
  bool was_open = false;
  {
    WlanState& s = State();
    was_open = s.open_handles.erase(reinterpret_cast<uintptr_t>(clientHandle)) != 0;
  }
  if (was_open) Release(Resource::WlanHandle);
  if (auto error = call.fault()) return *error;
  if (reserved != nullptr) return ERROR_INVALID_PARAMETER;
  return was_open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD WINAPI WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list) {
  RequireLoadedLibrary("WlanEnumInterfaces");
  PlatformCall call("WlanEnumInterfaces", [&] { return CallArgs{HandleText(clientHandle), Ptr(reserved), Ptr(list)}; });
  if (auto error = call.fault()) return *error;
  if (reserved != nullptr || list == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsOpen(clientHandle)) return ERROR_INVALID_HANDLE;
  const auto model = Model(ModelArea::Wlan);
  const auto& interfaces = model->desktop.wlan.interfaces;
  const size_t entries = interfaces.empty() ? 1 : interfaces.size();
  auto* out = static_cast<PWLAN_INTERFACE_INFO_LIST>(
      AllocateList(offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) + entries * sizeof(WLAN_INTERFACE_INFO)));
  if (out == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  out->dwNumberOfItems = static_cast<DWORD>(interfaces.size());
  for (size_t i = 0; i < interfaces.size(); ++i) {
    WLAN_INTERFACE_INFO& info = out->InterfaceInfo[i];
    info.InterfaceGuid = ToGuid(interfaces[i].guid);
    const std::string& text = interfaces[i].description;
    for (size_t c = 0; c < text.size() && c + 1 < WLAN_MAX_NAME_LENGTH; ++c) {
      info.strInterfaceDescription[c] = static_cast<unsigned char>(text[c]);
    }
    info.isState = 1;  // connected
  }
  *list = out;
  return ERROR_SUCCESS;
}

DWORD WINAPI WlanGetAvailableNetworkList(HANDLE clientHandle, const GUID* interfaceGuid, DWORD flags,
                                         PVOID reserved, PWLAN_AVAILABLE_NETWORK_LIST* list) {
  RequireLoadedLibrary("WlanGetAvailableNetworkList");
  PlatformCall call("WlanGetAvailableNetworkList", [&] {
    return CallArgs{HandleText(clientHandle), interfaceGuid == nullptr ? "null" : GuidText(*interfaceGuid), Hex(flags),
                    Ptr(reserved), Ptr(list)};
  });
  if (auto error = call.fault()) return *error;
  if (reserved != nullptr || list == nullptr || interfaceGuid == nullptr) return ERROR_INVALID_PARAMETER;
  if (!IsOpen(clientHandle)) return ERROR_INVALID_HANDLE;
  const auto model = Model(ModelArea::Wlan);
  const auto& interfaces = model->desktop.wlan.interfaces;
  size_t index = 0;
  while (index < interfaces.size() && GuidText(ToGuid(interfaces[index].guid)) != GuidText(*interfaceGuid)) ++index;
  if (index == interfaces.size()) return ERROR_NOT_FOUND;

  const std::vector<WlanNetworkModel> networks = NetworksInSight(interfaces[index], index);
  const size_t entries = networks.empty() ? 1 : networks.size();
  auto* out = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(
      AllocateList(offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) + entries * sizeof(WLAN_AVAILABLE_NETWORK)));
  if (out == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  out->dwNumberOfItems = static_cast<DWORD>(networks.size());
  for (size_t i = 0; i < networks.size(); ++i) {
    WLAN_AVAILABLE_NETWORK& n = out->Network[i];
    const std::vector<uint8_t>& ssid = networks[i].ssid;
    const size_t bytes = ssid.size() < DOT11_SSID_MAX_LENGTH ? ssid.size() : DOT11_SSID_MAX_LENGTH;
    if (bytes != 0) std::memcpy(n.dot11Ssid.ucSSID, ssid.data(), bytes);
    n.dot11Ssid.uSSIDLength = networks[i].ssid_length.value_or(static_cast<uint32_t>(bytes));
    n.dot11BssType = 1;  // infrastructure
    n.uNumberOfBssids = 1;
    n.bNetworkConnectable = TRUE;
    n.wlanSignalQuality = 80;
  }
  *list = out;
  return ERROR_SUCCESS;
}

void WINAPI WlanFreeMemory(PVOID memory) {
  RequireLoadedLibrary("WlanFreeMemory");
  PlatformCall call("WlanFreeMemory", [&] { return CallArgs{Ptr(memory)}; });
  if (memory == nullptr) return;
  bool ours = false;
  {
    WlanState& s = State();
    ours = s.lists.erase(memory) != 0;
  }
  // Memory the service did not hand out is not touched.
  if (!ours) return;
  std::free(memory);
  Release(Resource::WlanMemory);
}

}  // extern "C"
