// The platform as the library sees it, Linux build: the machine stand-in.
// It declares the records and calls of the Windows services that the
// library uses, with the same names and layouts, and answers them from a
// modeled machine (see standin/include/standin/control.h).
#pragma once

#include "standin/win_types.h"
#include "standin/kernel32.h"
#include "standin/winioctl.h"
#include "standin/advapi32.h"
#include "standin/iphlpapi.h"
#include "standin/user32.h"
#include "standin/ole.h"
#include "standin/wlanapi.h"
#include "standin/strsafe.h"
