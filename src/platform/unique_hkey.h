// Owns an open registry key and closes it on every path. Declared after its
// parent key's owner, a subkey's owner closes first.
#pragma once

#include "platform_api.h"

class UniqueHkey {
 public:
  UniqueHkey() = default;
  ~UniqueHkey() { reset(); }
  UniqueHkey(const UniqueHkey&) = delete;
  UniqueHkey& operator=(const UniqueHkey&) = delete;

  HKEY get() const { return key_; }
  bool valid() const { return key_ != nullptr; }
  // For RegOpenKeyExA to fill in; any key held is closed first.
  HKEY* put() {
    reset();
    return &key_;
  }
  void reset() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};
