// A system library loaded for one use and found complete, or not held at
// all. It is looked for in the system folder alone (never in the host's
// folder or the current directory) and freed when its owner goes. Used for
// the libraries that not every export needs, so that loading this library
// costs only what every export needs.
#pragma once

#include <initializer_list>

#include "platform/unique_module.h"
#include "platform_api.h"

// One call to find: its name and where its address goes.
struct SystemEntry {
  const char* name;
  FARPROC* address;
};

// Loads `library` and finds every one of `entries`, in order. When the
// library is missing, or any call is, every address is left null and the
// owner that comes back holds nothing (the module is freed at once).
UniqueModule LoadSystemModule(const char* library, std::initializer_list<SystemEntry> entries);

// GetProcAddress hands every entry out as one generic pointer type; this
// turns it back into the type of the call it names.
template <typename Call>
Call AsCall(FARPROC address) {
  return reinterpret_cast<Call>(reinterpret_cast<void*>(address));
}
