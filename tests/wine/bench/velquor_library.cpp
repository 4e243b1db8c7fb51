/*
 * Loads a build of the DLL and fills the caller's table of function pointers by export name.
 * Nothing here frees the module, so the pointers stay valid after the return.
 */
#include "velquor_library.h"

#include <cstdio>

namespace {

template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr) std::fprintf(stderr, "the library does not export %s\n", name);
  return fn != nullptr;
}

}  // namespace

bool LoadVelquor(VelquorLibrary& library, const char* file) {
  HMODULE module = LoadLibraryA(file);
  if (module == nullptr) {
    std::fprintf(stderr, "LoadLibraryA(%s) failed with %lu\n", file, GetLastError());
    return false;
  }
  bool all = Resolve(module, "HD_GetHDSerial", library.HD_GetHDSerial);
  // Resolve stands left of && so that an earlier failure doesn't skip it; each missing export gets
  // its own message.
  all = Resolve(module, "HD_GetMACAddr", library.HD_GetMACAddr) && all;
  all = Resolve(module, "HD_GetComputerName", library.HD_GetComputerName) && all;
  all = Resolve(module, "HD_Velquor", library.HD_Velquor) && all;
  all = Resolve(module, "SYS_GetUserPCInfo", library.SYS_GetUserPCInfo) && all;
  return all;
}
