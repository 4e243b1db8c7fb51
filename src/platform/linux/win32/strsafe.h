// The bounded formatting routine of the platform SDK.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "win32/win_types.h"

#define STRSAFE_E_INSUFFICIENT_BUFFER (static_cast<HRESULT>(0x8007007AL))
#define STRSAFE_E_INVALID_PARAMETER (static_cast<HRESULT>(0x80070057L))

extern "C" {
// Writes at most `bound` characters, terminator included, and always
// terminates when bound > 0. A cut result answers
// STRSAFE_E_INSUFFICIENT_BUFFER.
HRESULT StringCchPrintfA(LPSTR buffer, size_t bound, LPCSTR format, ...);
}
