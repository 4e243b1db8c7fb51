// What a long-lived host process can see of a library that leaks: its
// count of open handles and its committed private memory. Where the
// platform's own counters answer 0 (Wine 8 gives 0 from
// GetProcessHandleCount and a PrivateUsage of 0), they are measured another
// way, and the measure says which way it took.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>

struct HandleCount {
  uint64_t count = 0;
  // "GetProcessHandleCount", or "GetHandleInformation over the handle
  // values 4 to N" when the first answered 0.
  std::string measure;
};

struct PrivateBytes {
  uint64_t bytes = 0;
  // "GetProcessMemoryInfo PrivateUsage", or "VirtualQuery: committed
  // private regions" when the first answered 0.
  std::string measure;
};

HandleCount CountOpenHandles();
PrivateBytes CountPrivateBytes();
