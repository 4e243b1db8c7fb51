// kernel32: errors, the debugger channel, the library entry, the computer
// name, handles and the heap.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {
thread_local DWORD last_error = 0;
}

extern "C" {

DWORD WINAPI GetLastError() {
  PlatformCall call("GetLastError", [&] { return CallArgs{}; });
  return last_error;
}

// Not a call the library makes; the other calls use it to fail.
void WINAPI SetLastError(DWORD code) { last_error = code; }

void WINAPI OutputDebugStringA(LPCSTR text) {
  PlatformCall call("OutputDebugStringA", [&] { return CallArgs{Text(text)}; });
  if (call.fault()) return;  // the message is lost; there is nothing to report
  AddDebugMessage(text);
}

BOOL WINAPI DisableThreadLibraryCalls(HMODULE module) {
  PlatformCall call("DisableThreadLibraryCalls", [&] { return CallArgs{Ptr(module)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  return module != nullptr ? TRUE : FALSE;
}

BOOL WINAPI GetComputerNameA(LPSTR buffer, LPDWORD size) {
  PlatformCall call("GetComputerNameA", [&] { return CallArgs{Ptr(buffer), size == nullptr ? "null" : Num(*size)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto model = Model(ModelArea::System);
  const std::string& name = model->system.computer_name;
  if (buffer == nullptr || *size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  PlatformCall call("CloseHandle", [&] { return CallArgs{HandleText(handle)}; });
  // A handle is given back even when the call is made to fail, as the
  // platform does: the caller has no second chance to close it.
  const bool was_open = CloseOpenHandle(handle);
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  if (!was_open) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE WINAPI GetProcessHeap() {
  PlatformCall call("GetProcessHeap", [&] { return CallArgs{}; });
  static int heap_marker;
  return &heap_marker;
}

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  PlatformCall call("HeapAlloc", [&] { return CallArgs{Ptr(heap), Hex(flags), Num(bytes)}; });
  if (call.fault() || heap == nullptr) return nullptr;
  void* memory = (flags & HEAP_ZERO_MEMORY) ? std::calloc(bytes == 0 ? 1 : bytes, 1)
                                            : std::malloc(bytes == 0 ? 1 : bytes);
  if (memory != nullptr) Acquire(Resource::HeapBuffer);
  return memory;
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID memory) {
  PlatformCall call("HeapFree", [&] { return CallArgs{Ptr(heap), Hex(flags), Ptr(memory)}; });
  if (memory == nullptr) return TRUE;
  std::free(memory);
  Release(Resource::HeapBuffer);
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  return TRUE;
}

int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
  PlatformCall call("lstrcmpiA", [&] { return CallArgs{Text(a), Text(b)}; });
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  const int order = strcasecmp(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // extern "C"
