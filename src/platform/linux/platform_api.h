// The platform as the library sees it, Linux build: the Linux platform
// layer. It declares the records and calls of the Windows services that
// the library uses, with the same names and layouts (win32/), and answers
// them from a model of the machine (machine/) that the live source fills
// from the running system (live/), or a profile (profile/) when a tool or
// test chooses one (machine_choice.h).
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
#include "win32/export_scope.h"
