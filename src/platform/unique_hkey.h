// Owns an open registry key and closes it on every path. Declared after its
// parent key's owner, a subkey's owner closes first.
#pragma once

#include "platform/unique_resource.h"
#include "platform_api.h"

struct HkeyTraits {
  using Value = HKEY;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value key) { return key != nullptr; }
  void Close(Value key) const { RegCloseKey(key); }
};

using UniqueHkey = UniqueResource<HkeyTraits>;
