// Owns one reference to a COM object and releases it on every path. Its
// own type beside UniqueResource, for the -> of the interface, but with the
// same vocabulary: put(), explicit bool, get(), reset(), release().
#pragma once

#include <utility>

#include "platform_api.h"

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(ComPtr&& other) noexcept : object_(other.release()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = other.release();
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  Interface& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Where a call puts the new reference it hands out; what was held
  // before is released first.
  Interface** put() {
    reset();
    return &object_;
  }
  // The same for calls that take an untyped place (CoCreateInstance).
  void** put_untyped() { return reinterpret_cast<void**>(put()); }

  void reset() {
    Interface* held = std::exchange(object_, nullptr);
    if (held != nullptr) held->Release();
  }
  // Hands the reference to the caller, who releases it from now on.
  Interface* release() { return std::exchange(object_, nullptr); }

 private:
  Interface* object_ = nullptr;
};
