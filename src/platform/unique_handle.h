// Owns a device handle from CreateFileA and closes it on every path.
#pragma once

#include "platform/unique_resource.h"
#include "platform_api.h"

struct HandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return INVALID_HANDLE_VALUE; }
  // CreateFileA fails with INVALID_HANDLE_VALUE; null is no handle either.
  static bool Valid(Value handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
  void Close(Value handle) const { CloseHandle(handle); }
};

using UniqueHandle = UniqueResource<HandleTraits>;
