// Owns a BSTR from SysAllocString and frees it on every path.
#pragma once

#include "platform_api.h"

class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(BSTR text) : text_(text) {}
  ~UniqueBstr() { reset(); }
  UniqueBstr(UniqueBstr&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    if (this != &other) {
      reset();
      text_ = other.text_;
      other.text_ = nullptr;
    }
    return *this;
  }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }

  void reset() {
    BSTR held = text_;
    text_ = nullptr;
    if (held != nullptr) SysFreeString(held);
  }

 private:
  BSTR text_ = nullptr;
};
