// The platform's formatting routines: wsprintfA (user32) and the SDK's
// StringCchPrintfA.
#include <cstdarg>
#include <cstdio>

#include "win32/runtime.h"

using namespace linux_platform::runtime;

extern "C" {

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  PlatformCall call("wsprintfA", [&] { return CallArgs{Ptr(buffer), Text(format)}; });
  if (call.fault() || buffer == nullptr || format == nullptr) return 0;
  // The platform's wsprintfA writes at most 1024 characters, terminator
  // included; it has no other bound.
  va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(buffer, 1024, format, args);
  va_end(args);
  if (wanted < 0) return 0;
  return wanted < 1024 ? wanted : 1023;
}

HRESULT StringCchPrintfA(LPSTR buffer, size_t bound, LPCSTR format, ...) {
  // An inline routine of the SDK, not an import: not recorded as a call.
  if (buffer == nullptr || bound == 0 || format == nullptr) return STRSAFE_E_INVALID_PARAMETER;
  va_list args;
  va_start(args, format);
  const int wanted = std::vsnprintf(buffer, bound, format, args);
  va_end(args);
  if (wanted < 0) {
    buffer[0] = '\0';
    return STRSAFE_E_INVALID_PARAMETER;
  }
  return static_cast<size_t>(wanted) < bound ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

}  // extern "C"
