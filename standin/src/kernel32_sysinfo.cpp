// kernel32: system information, and the module look-up by which a caller
// finds GetNativeSystemInfo at run time.
#include <cstring>
#include <strings.h>

#include "runtime.h"

using namespace standin;
using namespace standin::runtime;

namespace {

#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L

// The module handles the stand-in gives out: kernel32 and the program.
int kernel32_marker;
int program_marker;

HMODULE Kernel32() { return reinterpret_cast<HMODULE>(&kernel32_marker); }

void FillSystemInfo(LPSYSTEM_INFO info, uint16_t architecture) {
  std::memset(info, 0, sizeof *info);
  info->wProcessorArchitecture = architecture;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFF);
  info->dwActiveProcessorMask = 0xF;
  info->dwNumberOfProcessors = 4;
  info->dwProcessorType = architecture == 9 ? 8664 : 586;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

// GetProcAddress hands every entry out as the one generic pointer type.
FARPROC AsFarProc(void(WINAPI* entry)(LPSYSTEM_INFO)) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(entry));
}

bool IsKernel32Name(const char* name) {
  return strcasecmp(name, "kernel32") == 0 || strcasecmp(name, "kernel32.dll") == 0;
}

}  // namespace

extern "C" {

// Neither call can fail on the platform; a fault leaves the record as the
// caller handed it.
void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  PlatformCall call("GetSystemInfo", {Ptr(info)});
  if (call.fault() || info == nullptr) return;
  const auto model = Model(ModelArea::Processor);
  const ProcessorModel& processor = model->desktop.processor;
  FillSystemInfo(info, processor.system_info_architecture.value_or(processor.architecture));
}

void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) {
  PlatformCall call("GetNativeSystemInfo", {Ptr(info)});
  if (call.fault() || info == nullptr) return;
  FillSystemInfo(info, Model(ModelArea::Processor)->desktop.processor.architecture);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  PlatformCall call("GetModuleHandleA", {Text(name)});
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  if (name == nullptr) return reinterpret_cast<HMODULE>(&program_marker);
  if (IsKernel32Name(name)) return Kernel32();
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  PlatformCall call("GetProcAddress",
                    {module == Kernel32() ? "kernel32" : Ptr(module), Text(name)});
  if (auto error = call.fault()) {
    SetLastError(*error);
    return nullptr;
  }
  if (module == Kernel32() && name != nullptr) {
    if (std::strcmp(name, "GetNativeSystemInfo") == 0 && Model(ModelArea::Processor)->desktop.processor.has_native_system_info) {
      return AsFarProc(&GetNativeSystemInfo);
    }
    if (std::strcmp(name, "GetSystemInfo") == 0) return AsFarProc(&GetSystemInfo);
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

}  // extern "C"
