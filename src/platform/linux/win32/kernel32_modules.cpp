// kernel32: the modules the platform layer knows. kernel32 itself, always there,
// where a caller finds GetNativeSystemInfo at run time; and the WLAN client
// library, which the modeled machine may lack, loaded from the system
// folder and freed again, one count per load as the platform's loader
// keeps it.
#include <cstring>
#include <strings.h>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

// The module handles the platform layer gives out.
int kernel32_marker;
int program_marker;
int wlanapi_marker;

HMODULE Kernel32() { return reinterpret_cast<HMODULE>(&kernel32_marker); }
HMODULE Wlanapi() { return reinterpret_cast<HMODULE>(&wlanapi_marker); }

// Each thread's own: the library loads the WLAN client library and frees
// it within one call on one thread.
struct LoadState {
  uint64_t wlanapi_loads = 0;  // loads not yet freed
};

LoadState& Loads() {
  thread_local LoadState state;
  return state;
}

const bool registered = [] {
  RegisterStateReset([] { Loads().wlanapi_loads = 0; });
  return true;
}();

bool NamesModule(const char* name, const char* module) {
  const size_t length = std::strlen(module);
  return strncasecmp(name, module, length) == 0 && (name[length] == '\0' || strcasecmp(name + length, ".dll") == 0);
}

std::string ModuleText(HMODULE module) {
  if (module == Kernel32()) return "kernel32";
  if (module == Wlanapi()) return "wlanapi";
  return Ptr(module);
}

// GetProcAddress hands every entry out as the one generic pointer type.
template <typename Entry>
FARPROC AsFarProc(Entry entry) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(entry));
}

FARPROC Kernel32Entry(const char* name) {
  if (std::strcmp(name, "GetNativeSystemInfo") == 0 && Model(ModelArea::Processor)->desktop.processor.has_native_system_info) {
    return AsFarProc(&GetNativeSystemInfo);
  }
  if (std::strcmp(name, "GetSystemInfo") == 0) return AsFarProc(&GetSystemInfo);
  return nullptr;
}

FARPROC WlanapiEntry(const char* name) {
  // The model is held for the loop: outside an export's call a live model
  // may have no other owner.
  const auto model = Model(ModelArea::Wlan);
  for (const std::string& missing : model->desktop.wlan.missing_calls) {
    if (missing == name) return nullptr;
  }
  if (std::strcmp(name, "WlanOpenHandle") == 0) return AsFarProc(&WlanOpenHandle);
  if (std::strcmp(name, "WlanEnumInterfaces") == 0) return AsFarProc(&WlanEnumInterfaces);
  if (std::strcmp(name, "WlanGetAvailableNetworkList") == 0) return AsFarProc(&WlanGetAvailableNetworkList);
  if (std::strcmp(name, "WlanFreeMemory") == 0) return AsFarProc(&WlanFreeMemory);
  if (std::strcmp(name, "WlanCloseHandle") == 0) return AsFarProc(&WlanCloseHandle);
  return nullptr;
}

}  // namespace

bool linux_platform::runtime::WlanLibraryLoaded() {
  LoadState& s = Loads();
  return s.wlanapi_loads != 0;
}

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  PlatformCall call("GetModuleHandleA", [&] { return CallArgs{Text(name)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  if (name == nullptr) return reinterpret_cast<HMODULE>(&program_marker);
  if (NamesModule(name, "kernel32")) return Kernel32();
  if (NamesModule(name, "wlanapi") && WlanLibraryLoaded()) return Wlanapi();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) {
  PlatformCall call("LoadLibraryExA", [&] { return CallArgs{Text(name), Ptr(file), Hex(flags)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  (void)registered;
  if (name == nullptr || file != nullptr || (flags & ~LOAD_LIBRARY_SEARCH_SYSTEM32) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only the WLAN client library is modeled as loadable, and only by its
  // bare name, which the loader looks for in the system folder.
  if (!NamesModule(name, "wlanapi") || !Model(ModelArea::Wlan)->desktop.wlan.library_present) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  {
    LoadState& s = Loads();
    ++s.wlanapi_loads;
  }
  Acquire(Resource::Module);
  return Wlanapi();
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  PlatformCall call("FreeLibrary", [&] { return CallArgs{ModuleText(module)}; });
  // As with CloseHandle, the load is given back even when the call is
  // made to fail.
  bool was_loaded = false;
  if (module == Wlanapi()) {
    LoadState& s = Loads();
    if (s.wlanapi_loads != 0) {
      --s.wlanapi_loads;
      was_loaded = true;
    }
  }
  if (was_loaded) Release(Resource::Module);
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (!was_loaded) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  PlatformCall call("GetProcAddress", [&] { return CallArgs{ModuleText(module), Text(name)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  if (module == Wlanapi() && !WlanLibraryLoaded()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  FARPROC entry = nullptr;
  if (name != nullptr && module == Kernel32()) entry = Kernel32Entry(name);
  if (name != nullptr && module == Wlanapi()) entry = WlanapiEntry(name);
  if (entry == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return entry;
}

}  // extern "C"
