// The library entry: the library needs no per-thread notifications and sets
// nothing up at load, so the entry only switches those notifications off.
#include "platform_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
  return TRUE;
}
