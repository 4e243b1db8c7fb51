// Failing stand-ins for the platform calls that libVelquor.dll imports,
// patched into its import table. Each has the real function's signature;
// one global counter numbers the calls, the chosen one fails the way the
// real function fails (INVALID_HANDLE_VALUE and a last error, a registry
// error code, E_FAIL...), and every other call goes on to the real
// function. A call that releases something (CloseHandle, RegCloseKey,
// HeapFree, FreeLibrary, WlanCloseHandle, VariantClear) still releases it
// when made to fail, as the platform does: the caller has no second chance.
//
// The WLAN client library is not imported but loaded at run time; its calls
// are reached through the GetProcAddress stand-in, which hands out a
// failing stand-in for each WLAN call the DLL asks for.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace failing_imports {

// Patches every import of `module` that has a failing stand-in; returns
// the names patched, as "kernel32.dll!CreateFileA".
std::vector<std::string> Install(HMODULE module);
// Puts the real functions back.
void Uninstall();

// From now on calls are counted from 1, and call `number` fails (0: none).
void FailCallNumber(uint64_t number);
// The calls counted since FailCallNumber, by name, in order.
std::vector<std::string> Calls();
// The name of the call that was made to fail, or "" when none was.
std::string FailedCall();

// Wine's adapters are all wired, so the report never takes its wireless
// branch there. While this is on, the first record GetAdaptersInfo gives
// the DLL has kWirelessDescription for its description, and the report
// goes on to the WLAN client library.
inline constexpr const char* kWirelessDescription = "Wine Wireless Network Adapter";
void PresentFirstAdapterAsWireless(bool on);

// Modules the DLL loaded through LoadLibraryExA and has not freed.
int64_t OutstandingLoads();

}  // namespace failing_imports
