// libVelquor.dll loaded by name, as a host application loads it.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

struct VelquorLibrary {
  using SerialFn = int(__stdcall*)(char*, char*);
  using TextFn = int(__stdcall*)(char*);

  SerialFn HD_GetHDSerial = nullptr;
  TextFn HD_GetMACAddr = nullptr;
  TextFn HD_GetComputerName = nullptr;
  TextFn HD_Velquor = nullptr;
  TextFn SYS_GetUserPCInfo = nullptr;
};

// Loads the DLL (by default libVelquor.dll from the working directory);
// false (with a message on stderr) when it or one of its exports is
// missing. Another build of the library, copied under another file name,
// loads beside it into the same process.
bool LoadVelquor(VelquorLibrary& library, const char* file = "libVelquor.dll");
