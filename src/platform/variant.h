// A VARIANT that starts empty and is cleared with VariantClear, so that a
// string it receives is freed on every path.
#pragma once

#include <cstring>

#include "platform/on_use_libraries.h"
#include "platform_api.h"

class ScopedVariant {
 public:
  // All bytes zero: the type is VT_EMPTY.
  ScopedVariant() { std::memset(&value_, 0, sizeof value_); }
  ~ScopedVariant() {
    if (!empty()) clear();
  }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* get() { return &value_; }
  const VARIANT* get() const { return &value_; }
  bool empty() const { return V_VT(&value_) == VT_EMPTY; }

  // Frees what the value holds and leaves it empty, even when VariantClear
  // refuses a type: what it could not free is lost either way, and the
  // next read must find the value empty.
  void clear() {
    on_use::VariantClear(&value_);
    V_VT(&value_) = VT_EMPTY;
  }

 private:
  VARIANT value_;
};
