// The WLAN client library, loaded for the length of one use rather than
// imported: Windows Server has wlanapi.dll only where the Wireless LAN
// Service feature is installed, and an import would keep the whole DLL
// from loading there. It is looked for in the system folder alone, never
// in the host's folder or the current directory, and freed again when
// this owner goes, so nothing of it outlives the call that needed it.
#pragma once

#include "platform/unique_module.h"
#include "platform_api.h"

class WlanLibrary {
 public:
  // The five calls, found together.
  struct Calls {
    decltype(&::WlanOpenHandle) open_handle = nullptr;
    decltype(&::WlanEnumInterfaces) enum_interfaces = nullptr;
    decltype(&::WlanGetAvailableNetworkList) get_available_network_list = nullptr;
    decltype(&::WlanFreeMemory) free_memory = nullptr;
    decltype(&::WlanCloseHandle) close_handle = nullptr;
  };

  // Loads the library and finds its five calls. When the library is
  // missing, or any one of the calls is, the module is freed at once and
  // nothing is held, no call either: usable() is false, and the caller
  // treats it as a WLAN service that refuses.
  WlanLibrary();
  WlanLibrary(const WlanLibrary&) = delete;
  WlanLibrary& operator=(const WlanLibrary&) = delete;

  bool usable() const { return static_cast<bool>(module_); }

  // The calls themselves, with the platform's arguments; only while usable().
  DWORD OpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, PHANDLE client) const {
    return calls_.open_handle(clientVersion, reserved, negotiatedVersion, client);
  }
  DWORD EnumInterfaces(HANDLE client, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list) const {
    return calls_.enum_interfaces(client, reserved, list);
  }
  DWORD GetAvailableNetworkList(HANDLE client, const GUID* interfaceGuid, DWORD flags, PVOID reserved,
                                PWLAN_AVAILABLE_NETWORK_LIST* list) const {
    return calls_.get_available_network_list(client, interfaceGuid, flags, reserved, list);
  }
  void FreeMemory(PVOID memory) const { calls_.free_memory(memory); }
  DWORD CloseHandle(HANDLE client, PVOID reserved) const { return calls_.close_handle(client, reserved); }

 private:
  // Declared before the module, so they go after it; they are only ever
  // set together with it.
  Calls calls_;
  UniqueModule module_;
};
