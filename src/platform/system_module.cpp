/*
 * Loads a library from the system folder and fills the caller's address slots, keeping the module
 * only if every call is found.
 */
#include "platform/system_module.h"

UniqueModule LoadSystemModule(const char* library, std::initializer_list<SystemEntry> entries) {
  // Cleared first, so a failed load leaves no stale address.
  for (const SystemEntry& entry : entries) *entry.address = nullptr;
  UniqueModule module(LoadLibraryExA(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) return module;
  for (const SystemEntry& entry : entries) {
    *entry.address = GetProcAddress(module.get(), entry.name);
    if (*entry.address != nullptr) continue;
    // Nothing of an incomplete library is kept: no module, no address.
    for (const SystemEntry& found : entries) *found.address = nullptr;
    module.reset();
    break;
  }
  return module;
}
