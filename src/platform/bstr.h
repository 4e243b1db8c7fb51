// Owns a BSTR from SysAllocString and frees it on every path.
#pragma once

#include "platform/on_use_libraries.h"
#include "platform/unique_resource.h"
#include "platform_api.h"

struct BstrTraits {
  using Value = BSTR;
  static Value Invalid() { return nullptr; }
  static bool Valid(Value text) { return text != nullptr; }
  void Close(Value text) const { on_use::SysFreeString(text); }
};

using UniqueBstr = UniqueResource<BstrTraits>;
