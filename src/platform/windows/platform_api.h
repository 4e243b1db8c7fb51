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
