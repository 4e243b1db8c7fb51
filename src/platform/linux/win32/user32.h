// user32 as the Linux platform layer models it.
#pragma once

#include "win32/win_types.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

typedef struct _DISPLAY_DEVICEA {
  DWORD cb;
  CHAR DeviceName[32];
  CHAR DeviceString[128];
  DWORD StateFlags;
  CHAR DeviceID[128];
  CHAR DeviceKey[128];
} DISPLAY_DEVICEA, *PDISPLAY_DEVICEA;

extern "C" {
int WINAPI GetSystemMetrics(int index);
BOOL WINAPI EnumDisplayDevicesA(LPCSTR device, DWORD index, PDISPLAY_DEVICEA record, DWORD flags);
// Like the platform's, formats at most 1024 characters and the terminator.
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
}
