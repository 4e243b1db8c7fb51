// Owners for what the WLAN service hands out: the client handle, closed
// with WlanCloseHandle, and the lists it allocates, given back with
// WlanFreeMemory. Each releases on every path, through the library it
// came from; declare them after that library, so that they go first.
#pragma once

#include "platform/wlan_library.h"
#include "platform_api.h"

class WlanClientHandle {
 public:
  explicit WlanClientHandle(const WlanLibrary& wlan) : wlan_(wlan) {}
  ~WlanClientHandle() { reset(); }
  WlanClientHandle(const WlanClientHandle&) = delete;
  WlanClientHandle& operator=(const WlanClientHandle&) = delete;

  // Opens a client of the given version; false when the service refuses.
  bool open(DWORD clientVersion) {
    reset();
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    if (wlan_.OpenHandle(clientVersion, nullptr, &negotiated, &handle) != ERROR_SUCCESS) return false;
    handle_ = handle;
    return true;
  }
  void reset() {
    if (handle_ != nullptr) wlan_.CloseHandle(handle_, nullptr);
    handle_ = nullptr;
  }
  HANDLE get() const { return handle_; }

 private:
  const WlanLibrary& wlan_;
  HANDLE handle_ = nullptr;
};

// One list from the WLAN service, e.g. WlanList<WLAN_INTERFACE_INFO_LIST>.
template <typename List>
class WlanList {
 public:
  explicit WlanList(const WlanLibrary& wlan) : wlan_(wlan) {}
  ~WlanList() { reset(); }
  WlanList(const WlanList&) = delete;
  WlanList& operator=(const WlanList&) = delete;

  // Where the service writes the list pointer; what was held is released.
  List** receive() {
    reset();
    return &list_;
  }
  void reset() {
    if (list_ != nullptr) wlan_.FreeMemory(list_);
    list_ = nullptr;
  }
  List* get() const { return list_; }
  List* operator->() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }

 private:
  const WlanLibrary& wlan_;
  List* list_ = nullptr;
};
