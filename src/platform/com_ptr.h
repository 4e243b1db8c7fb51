// Owns one reference to a COM object and releases it on every path.
#pragma once

#include "platform_api.h"

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  Interface& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Where a call puts the new reference it hands out; what was held
  // before is released first.
  Interface** out() {
    reset();
    return &object_;
  }
  // The same for calls that take an untyped place (CoCreateInstance).
  void** out_untyped() { return reinterpret_cast<void**>(out()); }

  void reset() {
    Interface* held = object_;
    object_ = nullptr;
    if (held != nullptr) held->Release();
  }

 private:
  Interface* object_ = nullptr;
};
