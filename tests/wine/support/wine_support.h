// What the Wine test hosts share: the real DLL loaded by name, as a host
// application would load it, and a reader of its export table.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

struct VelquorDll {
  using SerialFn = int(__stdcall*)(char*, char*);
  using TextFn = int(__stdcall*)(char*);
  using DocumentFn = int(__stdcall*)(char*, int);

  HMODULE module = nullptr;
  SerialFn HD_GetHDSerial = nullptr;
  TextFn HD_GetMACAddr = nullptr;
  TextFn HD_GetComputerName = nullptr;
  TextFn HD_Velquor = nullptr;
  TextFn SYS_GetUserPCInfo = nullptr;
  DocumentFn HD_ExplainVelquor = nullptr;
  DocumentFn SYS_GetUserPCFields = nullptr;
};

// libVelquor.dll from the working directory, loaded once; the test fails
// at once when it or one of its exports is missing.
const VelquorDll& Dll();

// The names in a loaded module's export table, in table order.
std::vector<std::string> ExportedNames(HMODULE module);

// The lines of a report, each without its line feed; a last line that
// lacks one is marked "<no line feed>".
std::vector<std::string> Lines(const std::string& text);

// Text without the trailing line feed, for comparing lines.
std::string Chomp(std::string text);

// The MD5 digest of `text` as 32 lower-case hex digits, made by Windows'
// own hashing service (BCrypt).
std::string BcryptMd5Hex(const std::string& text);
