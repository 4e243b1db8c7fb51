// kernel32: the modules the platform layer knows. kernel32 itself, always
// there, where a caller finds GetNativeSystemInfo at run time; and the
// libraries loaded from the system folder and freed again, one count per
// load as the platform's loader keeps it: the WLAN client library, which the
// modeled machine may lack, and user32, ole32 and oleaut32, which every
// machine has.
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
int loadable_markers[4];

HMODULE Kernel32() { return reinterpret_cast<HMODULE>(&kernel32_marker); }

// The libraries a caller may load, by their bare names.
enum Loadable { kWlanapi, kUser32, kOle32, kOleaut32, kLoadables };
constexpr const char* kLoadableNames[kLoadables] = {"wlanapi", "user32", "ole32", "oleaut32"};

HMODULE LoadableModule(int which) { return reinterpret_cast<HMODULE>(&loadable_markers[which]); }
int LoadableOf(HMODULE module) {
  for (int which = 0; which < kLoadables; ++which) {
    if (module == LoadableModule(which)) return which;
  }
  return -1;
}

// Each thread's own: the library loads these libraries and frees them
// within one call on one thread.
struct LoadState {
  uint64_t loads[kLoadables] = {};  // loads not yet freed, per library
};

LoadState& Loads() {
  thread_local LoadState state;
  return state;
}

const bool registered = [] {
  RegisterStateReset([] {
    for (uint64_t& loads : Loads().loads) loads = 0;
  });
  return true;
}();

bool NamesModule(const char* name, const char* module) {
  const size_t length = std::strlen(module);
  return strncasecmp(name, module, length) == 0 && (name[length] == '\0' || strcasecmp(name + length, ".dll") == 0);
}

std::string ModuleText(HMODULE module) {
  if (module == Kernel32()) return "kernel32";
  const int which = LoadableOf(module);
  if (which >= 0) return kLoadableNames[which];
  return Ptr(module);
}

bool Loaded(int which) {
  return Loads().loads[which] != 0;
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

FARPROC User32Entry(const char* name) {
  if (std::strcmp(name, "GetSystemMetrics") == 0) return AsFarProc(&GetSystemMetrics);
  if (std::strcmp(name, "EnumDisplayDevicesA") == 0) return AsFarProc(&EnumDisplayDevicesA);
  return nullptr;
}

FARPROC Ole32Entry(const char* name) {
  if (std::strcmp(name, "CoInitialize") == 0) return AsFarProc(&CoInitialize);
  if (std::strcmp(name, "CoInitializeEx") == 0) return AsFarProc(&CoInitializeEx);
  if (std::strcmp(name, "CoInitializeSecurity") == 0) return AsFarProc(&CoInitializeSecurity);
  if (std::strcmp(name, "CoCreateInstance") == 0) return AsFarProc(&CoCreateInstance);
  if (std::strcmp(name, "CoSetProxyBlanket") == 0) return AsFarProc(&CoSetProxyBlanket);
  if (std::strcmp(name, "CoUninitialize") == 0) return AsFarProc(&CoUninitialize);
  return nullptr;
}

FARPROC Oleaut32Entry(const char* name) {
  if (std::strcmp(name, "SysAllocString") == 0) return AsFarProc(&SysAllocString);
  if (std::strcmp(name, "SysFreeString") == 0) return AsFarProc(&SysFreeString);
  if (std::strcmp(name, "VariantClear") == 0) return AsFarProc(&VariantClear);
  return nullptr;
}

}  // namespace

bool linux_platform::runtime::WlanLibraryLoaded() { return Loaded(kWlanapi); }

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  PlatformCall call("GetModuleHandleA", [&] { return CallArgs{Text(name)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  if (name == nullptr) return reinterpret_cast<HMODULE>(&program_marker);
  if (NamesModule(name, "kernel32")) return Kernel32();
  for (int which = 0; which < kLoadables; ++which) {
    if (NamesModule(name, kLoadableNames[which]) && Loaded(which)) return LoadableModule(which);
  }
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
  // Only these libraries are modeled as loadable, and only by their bare
  // names, which the loader looks for in the system folder. The WLAN client
  // library is there when the machine has it.
  int which = 0;
  while (which < kLoadables && !NamesModule(name, kLoadableNames[which])) ++which;
  if (which == kLoadables || (which == kWlanapi && !Model(ModelArea::Wlan)->desktop.wlan.library_present)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  {
    LoadState& s = Loads();
    ++s.loads[which];
  }
  Acquire(Resource::Module);
  return LoadableModule(which);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
  PlatformCall call("FreeLibrary", [&] { return CallArgs{ModuleText(module)}; });
  // As with CloseHandle, the load is given back even when the call is
  // made to fail.
  bool was_loaded = false;
  const int which = LoadableOf(module);
  if (which >= 0) {
    LoadState& s = Loads();
    if (s.loads[which] != 0) {
      --s.loads[which];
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
  const int which = LoadableOf(module);
  if (which >= 0 && !Loaded(which)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  FARPROC entry = nullptr;
  if (name != nullptr && module == Kernel32()) entry = Kernel32Entry(name);
  if (name != nullptr && which == kWlanapi) entry = WlanapiEntry(name);
  if (name != nullptr && which == kUser32) entry = User32Entry(name);
  if (name != nullptr && which == kOle32) entry = Ole32Entry(name);
  if (name != nullptr && which == kOleaut32) entry = Oleaut32Entry(name);
  if (entry == nullptr) SetLastError(ERROR_PROC_NOT_FOUND);
  return entry;
}

}  // extern "C"
