// Owns a module loaded with LoadLibraryExA and frees it on every path.
// The loader counts loads per module, so freeing this one load leaves a
// module that the host (or another call) loaded on its own in place.
#pragma once

#include "platform_api.h"

class UniqueModule {
 public:
  UniqueModule() = default;
  explicit UniqueModule(HMODULE module) : module_(module) {}
  ~UniqueModule() { reset(); }
  UniqueModule(const UniqueModule&) = delete;
  UniqueModule& operator=(const UniqueModule&) = delete;

  HMODULE get() const { return module_; }
  explicit operator bool() const { return module_ != nullptr; }
  void reset(HMODULE module = nullptr) {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = module;
  }
  // Hands the module over to the caller, who frees it from now on.
  HMODULE release() {
    HMODULE module = module_;
    module_ = nullptr;
    return module;
  }

 private:
  HMODULE module_ = nullptr;
};
