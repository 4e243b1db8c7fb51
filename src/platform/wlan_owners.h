// Owners for what the WLAN service hands out: the client handle, closed
// with WlanCloseHandle, and the lists it allocates, given back with
// WlanFreeMemory. Each releases on every path, through the library it
// came from; declare them after that library, so that they go first.
#pragma once

#include "platform/unique_resource.h"
#include "platform/wlan_library.h"
#include "platform_api.h"

struct WlanClientTraits {
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value handle) { return handle != nullptr; }
  void Close(Value handle) const { wlan->CloseHandle(handle, nullptr); }

  const WlanLibrary* wlan = nullptr;
};

// One list from the WLAN service, e.g. WlanMemoryTraits<WLAN_INTERFACE_INFO_LIST>.
template <typename List>
struct WlanMemoryTraits {
  using Value = List*;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value list) { return list != nullptr; }
  void Close(Value list) const { wlan->FreeMemory(list); }

  const WlanLibrary* wlan = nullptr;
};

using WlanClientHandle = UniqueResource<WlanClientTraits>;
template <typename List>
using WlanList = UniqueResource<WlanMemoryTraits<List>>;

// A client handle of `wlan`, not yet open.
inline WlanClientHandle NoWlanClient(const WlanLibrary& wlan) { return WlanClientHandle(WlanClientTraits{&wlan}); }
// A list of `wlan`, not yet received.
template <typename List>
WlanList<List> NoWlanList(const WlanLibrary& wlan) {
  return WlanList<List>(WlanMemoryTraits<List>{&wlan});
}

// Opens a client of the given version into `client`, which gives back
// what it held first; false when the service refuses, and then nothing is
// held.
inline bool OpenWlanClient(const WlanLibrary& wlan, DWORD clientVersion, WlanClientHandle& client) {
  client.reset();
  DWORD negotiated = 0;
  HANDLE handle = nullptr;
  if (wlan.OpenHandle(clientVersion, nullptr, &negotiated, &handle) != ERROR_SUCCESS) return false;
  client.reset(handle);
  return true;
}
