// Owns a module loaded with LoadLibraryExA and frees it on every path.
// The loader counts loads per module, so freeing this one load leaves a
// module that the host (or another call) loaded on its own in place.
#pragma once

#include "platform/unique_resource.h"
#include "platform_api.h"

struct ModuleTraits {
  using Value = HMODULE;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value module) { return module != nullptr; }
  void Close(Value module) const { FreeLibrary(module); }
};

using UniqueModule = UniqueResource<ModuleTraits>;
