// velquor_load_probe DLL [export]
//
// The child of velquor_wine_bench --fresh-load: a program that imports
// nothing but kernel32 (and the C runtime), so that what LoadLibraryA of
// DLL costs in a fresh process is all the DLL's own: its imports, their
// imports and its start-up. Prints the microseconds of the load, and with
// an export's name those of the load and that export's first call together
// (HD_GetMACAddr, HD_GetHDSerial, HD_GetComputerName, HD_Velquor or
// SYS_GetUserPCInfo), then frees the DLL. Exit code 0 when the DLL loaded.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double Microseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

using OneBuffer = int(__stdcall*)(char*);
using TwoBuffers = int(__stdcall*)(char*, char*);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velquor_load_probe DLL [export]\n");
    return 2;
  }
  LARGE_INTEGER start, loaded, called;
  QueryPerformanceCounter(&start);
  HMODULE library = LoadLibraryA(argv[1]);
  QueryPerformanceCounter(&loaded);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load %s: %lu\n", argv[1], GetLastError());
    return 1;
  }
  std::vector<char> first(8192, 0), second(8192, 0);
  if (argc > 2) {
    const FARPROC entry = GetProcAddress(library, argv[2]);
    if (entry == nullptr) return 1;
    if (std::strcmp(argv[2], "HD_GetHDSerial") == 0) {
      reinterpret_cast<TwoBuffers>(reinterpret_cast<void*>(entry))(first.data(), second.data());
    } else {
      reinterpret_cast<OneBuffer>(reinterpret_cast<void*>(entry))(first.data());
    }
  }
  QueryPerformanceCounter(&called);
  std::printf("%.1f %.1f\n", Microseconds(start, loaded), Microseconds(start, called));
  FreeLibrary(library);
  return 0;
}
