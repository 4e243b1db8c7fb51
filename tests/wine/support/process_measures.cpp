/*
 * Measures the current process in two ways for each quantity: the platform's counter first and, if
 * that fails or answers 0, a slower walk of its own. The two ways can give different figures, so
 * only results with the same measure text should be compared.
 */
#include "process_measures.h"

#include <psapi.h>

namespace {

// Handle values are multiples of 4 from 4 up. A host process of these tests
// holds a few hundred at most; the scan goes well past that.
constexpr uintptr_t kHighestHandleValue = 0x4000;

}  // namespace

HandleCount CountOpenHandles() {
  DWORD reported = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported != 0) {
    return {reported, "GetProcessHandleCount"};
  }
  HandleCount counted{0, "GetHandleInformation over the handle values 4 to " + std::to_string(kHighestHandleValue)};
  for (uintptr_t value = 4; value <= kHighestHandleValue; value += 4) {
    DWORD flags = 0;
    // Succeeds only for an open handle, so the successes among the 4096 values probed are the
    // count.
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++counted.count;
  }
  return counted;
}

PrivateBytes CountPrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters = {};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                           sizeof counters) &&
      counters.PrivateUsage != 0) {
    return {counters.PrivateUsage, "GetProcessMemoryInfo PrivateUsage"};
  }
  PrivateBytes summed{0, "VirtualQuery: committed private regions"};
  SYSTEM_INFO system = {};
  GetSystemInfo(&system);
  auto* address = static_cast<BYTE*>(system.lpMinimumApplicationAddress);
  auto* const end = static_cast<BYTE*>(system.lpMaximumApplicationAddress);
  MEMORY_BASIC_INFORMATION region = {};
  // Steps from region to region, whatever their state, and stops at the highest application
  // address or when a query fails. Only committed private regions add to the sum.
  while (address < end && VirtualQuery(address, &region, sizeof region) == sizeof region) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) summed.bytes += region.RegionSize;
    address = static_cast<BYTE*>(region.BaseAddress) + region.RegionSize;
  }
  return summed;
}
