// velquor_load_probe DLL [export]
//
// The child of velquor_wine_bench --fresh-load: a program that imports
// nothing but kernel32 (and the C runtime), so that what LoadLibraryA of
// DLL costs in a fresh process is all the DLL's own: its imports, their
// imports and its start-up. Prints the microseconds of the load, and with
// an export's name those of the load and that export's first call together
// (HD_GetMACAddr, HD_GetHDSerial, HD_GetComputerName, HD_Velquor or
// SYS_GetUserPCInfo) and those of a second call on its own, then frees the
// DLL. Exit code 0 when the DLL loaded.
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
  const FARPROC entry = argc > 2 ? GetProcAddress(library, argv[2]) : nullptr;
  if (argc > 2 && entry == nullptr) return 1;
  const auto call = [&] {
    if (entry == nullptr) return;
    first.assign(first.size(), 0);
    if (std::strcmp(argv[2], "HD_GetHDSerial") == 0) {
      reinterpret_cast<TwoBuffers>(reinterpret_cast<void*>(entry))(first.data(), second.data());
    } else {
      reinterpret_cast<OneBuffer>(reinterpret_cast<void*>(entry))(first.data());
    }
  };
  call();
  QueryPerformanceCounter(&called);
  LARGE_INTEGER again_start, again_end;
  QueryPerformanceCounter(&again_start);
  call();
  QueryPerformanceCounter(&again_end);
  std::printf("%.1f %.1f %.1f\n", Microseconds(start, loaded), Microseconds(start, called),
              Microseconds(again_start, again_end));
  FreeLibrary(library);
  return 0;
}
