// Detours a loaded module's calls into system libraries by rewriting its
// import address table, the way WIL's tests detour Win32 calls to make them
// fail: every call the module makes through the table entry goes to the
// replacement instead, while the rest of the process keeps the real
// function.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Points `module`'s import of `function` from `library` (matched without
// regard to letter case, "KERNEL32.dll" and "kernel32.dll" alike) at
// `replacement` and stores the entry's previous target in `*original`.
// False when the module does not import that function by name.
bool PatchImport(HMODULE module, const char* library, const char* function, void* replacement, void** original);

// Puts `original` back into the entry that PatchImport changed.
bool RestoreImport(HMODULE module, const char* library, const char* function, void* original);
