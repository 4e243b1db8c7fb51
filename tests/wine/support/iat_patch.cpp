/*
 * Finds one import slot of a loaded image by walking its headers in memory, and overwrites the
 * pointer in it. Patching and restoring share that search and the write; restoring searches again
 * by name, so no slot address has to be kept in between.
 */
#include "iat_patch.h"

#include <cstring>

namespace {

// The import address table entry of `function` from `library`, or null.
void** FindImportEntry(HMODULE module, const char* library, const char* function) {
  auto* const base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;

  for (auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + descriptor->Name), library) != 0) continue;
    // The name table tells which entry is which; the address table holds
    // where each call goes.
    const DWORD names_rva = descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + names_rva);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    // The two tables run in parallel and have to advance together: the third name belongs to the
    // third address. A zero entry ends the names.
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
      // An import by ordinal has no name record, so following its value as an offset would read
      // unrelated memory.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) == 0) {
        return reinterpret_cast<void**>(&addresses->u1.Function);
      }
    }
  }
  return nullptr;
}

bool WriteEntry(void** entry, void* target) {
  DWORD protection = 0;
  // The table's page may be read-only once the module is loaded, so it is made writable for the
  // store and then given back its former protection.
  if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) return false;
  *entry = target;
  DWORD ignored = 0;
  VirtualProtect(entry, sizeof *entry, protection, &ignored);
  FlushInstructionCache(GetCurrentProcess(), entry, sizeof *entry);
  return true;
}

}  // namespace

bool PatchImport(HMODULE module, const char* library, const char* function, void* replacement, void** original) {
  void** entry = FindImportEntry(module, library, function);
  if (entry == nullptr) return false;
  *original = *entry;
  // The old target is saved first, so a call arriving on another thread right after the write
  // already finds it.
  return WriteEntry(entry, replacement);
}

bool RestoreImport(HMODULE module, const char* library, const char* function, void* original) {
  void** entry = FindImportEntry(module, library, function);
  return entry != nullptr && WriteEntry(entry, original);
}
