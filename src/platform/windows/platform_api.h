// The platform as the library sees it, Windows build: the real SDK.
// The Linux build puts the machine stand-in's header of the same name on
// the include path instead, so the subsystems are one source for both.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
#include <winioctl.h>
#include <ntddscsi.h>
#include <iphlpapi.h>
#include <wlanapi.h>
#include <objbase.h>
#include <wbemidl.h>
#include <oleauto.h>
// The library formats with snprintf into buffers of known room; strsafe.h
// would otherwise hide the C library's formatting behind deprecation names.
#define STRSAFE_NO_DEPRECATE
#include <strsafe.h>

// What each export holds while it runs. Windows answers every call from
// the system itself, so there is nothing to hold; the Linux platform layer
// reads the machine once for the call here. (The constructor of its own
// tells the compiler that holding one is the point.)
struct ExportCallScope {
  enum Shows { kIdentities, kDeviceNames };  // what the export returns (used on Linux)
  ExportCallScope() {}
  explicit ExportCallScope(Shows) {}
};
