// Owners for what the WLAN service hands out: the client handle, closed
// with WlanCloseHandle, and the lists it allocates, given back with
// WlanFreeMemory. Each releases on every path.
#pragma once

#include "platform_api.h"

class WlanClientHandle {
 public:
  WlanClientHandle() = default;
  ~WlanClientHandle() { reset(); }
  WlanClientHandle(const WlanClientHandle&) = delete;
  WlanClientHandle& operator=(const WlanClientHandle&) = delete;

  // Opens a client of the given version; false when the service refuses.
  bool open(DWORD clientVersion) {
    reset();
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    if (WlanOpenHandle(clientVersion, nullptr, &negotiated, &handle) != ERROR_SUCCESS) return false;
    handle_ = handle;
    return true;
  }
  void reset() {
    if (handle_ != nullptr) WlanCloseHandle(handle_, nullptr);
    handle_ = nullptr;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// One list from the WLAN service, e.g. WlanList<WLAN_INTERFACE_INFO_LIST>.
template <typename List>
class WlanList {
 public:
  WlanList() = default;
  ~WlanList() { reset(); }
  WlanList(const WlanList&) = delete;
  WlanList& operator=(const WlanList&) = delete;

  // Where the service writes the list pointer; what was held is released.
  List** receive() {
    reset();
    return &list_;
  }
  void reset() {
    if (list_ != nullptr) WlanFreeMemory(list_);
    list_ = nullptr;
  }
  List* get() const { return list_; }
  List* operator->() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }

 private:
  List* list_ = nullptr;
};
