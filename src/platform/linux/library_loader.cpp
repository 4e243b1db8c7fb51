// Inside libVelquor.so the platform layer plays the loader's part too: it calls
// the library entry with the process-attach notification when the shared
// library is loaded, as Windows does for a DLL.
#include "platform_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {
int module_marker;

__attribute__((constructor)) void AttachLibrary() {
  DllMain(reinterpret_cast<HINSTANCE>(&module_marker), DLL_PROCESS_ATTACH, nullptr);
}
}  // namespace
