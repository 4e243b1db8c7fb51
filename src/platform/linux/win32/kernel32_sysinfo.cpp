// kernel32: system information. GetNativeSystemInfo is found at run time
// through the module look-up of kernel32_modules.cpp.
#include <cstring>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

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

}  // namespace

extern "C" {

// Neither call can fail on the platform; a fault leaves the record as the
// caller handed it.
void WINAPI GetSystemInfo(LPSYSTEM_INFO info) {
  PlatformCall call("GetSystemInfo", [&] { return CallArgs{Ptr(info)}; });
  if (call.fault() || info == nullptr) return;
  const auto model = Model(ModelArea::Processor);
  const ProcessorModel& processor = model->desktop.processor;
  FillSystemInfo(info, processor.system_info_architecture.value_or(processor.architecture));
}

void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO info) {
  PlatformCall call("GetNativeSystemInfo", [&] { return CallArgs{Ptr(info)}; });
  if (call.fault() || info == nullptr) return;
  FillSystemInfo(info, Model(ModelArea::Processor)->desktop.processor.architecture);
}

}  // extern "C"
