// The platform as the library sees it, Linux build: the machine stand-in.
// It declares the records and calls of the Windows services that the
// library uses, with the same names and layouts, and answers them from a
// modeled machine (see standin/include/standin/control.h).
#pragma once

#include "win32/win_types.h"
#include "win32/kernel32.h"
#include "win32/winioctl.h"
#include "win32/advapi32.h"
#include "win32/iphlpapi.h"
#include "win32/user32.h"
#include "win32/ole.h"
#include "win32/wlanapi.h"
#include "win32/strsafe.h"
