// Loading the WLAN client library and finding its calls by name.
#include "platform/wlan_library.h"

#include <utility>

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
  Calls found;
  const bool complete = Find(module.get(), "WlanOpenHandle", found.open_handle) &&
                        Find(module.get(), "WlanEnumInterfaces", found.enum_interfaces) &&
                        Find(module.get(), "WlanGetAvailableNetworkList", found.get_available_network_list) &&
                        Find(module.get(), "WlanFreeMemory", found.free_memory) &&
                        Find(module.get(), "WlanCloseHandle", found.close_handle);
  // A library without one of its calls is freed when `module` goes, and
  // none of the calls found in it is kept.
  if (!complete) return;
  calls_ = found;
  module_ = std::move(module);
}
