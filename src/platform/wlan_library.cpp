// Loading the WLAN client library and finding its calls by name.
#include "platform/wlan_library.h"

namespace {

constexpr const char* kWlanLibrary = "wlanapi.dll";

// GetProcAddress hands every entry out as one generic pointer type; the
// entry is turned back into the type of the call it names.
template <typename Entry>
bool Find(HMODULE module, const char* name, Entry& entry) {
  const FARPROC found = GetProcAddress(module, name);
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(found));
  return found != nullptr;
}

}  // namespace

WlanLibrary::WlanLibrary() {
  UniqueModule module(LoadLibraryExA(kWlanLibrary, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) return;
  const bool complete = Find(module.get(), "WlanOpenHandle", open_handle_) &&
                        Find(module.get(), "WlanEnumInterfaces", enum_interfaces_) &&
                        Find(module.get(), "WlanGetAvailableNetworkList", get_available_network_list_) &&
                        Find(module.get(), "WlanFreeMemory", free_memory_) &&
                        Find(module.get(), "WlanCloseHandle", close_handle_);
  // A library without one of its calls is freed at once and not used.
  if (complete) module_.reset(module.release());
}
