// user32, ole32 and oleaut32, which only the PC information report needs,
// loaded on use instead of imported: a host that never asks for the report
// (a console program, a service) does not pay for loading them with the
// library, and nothing of them stays loaded after the call that used them.
//
// An OnUseLibraries owner marks the length of one use on the calling
// thread: the report holds one from its first section to its last, and
// each library is loaded when that use first calls into it, at most once
// (a library found missing is not looked for again). An owner made while
// another is alive on the same thread (a report section run on its own
// holds one too) shares the outer one's libraries. When the outermost
// owner goes, the libraries it loaded are freed.
//
// The calls below go to the loaded library. Where a library or one of its
// calls is missing (or no owner is alive on the thread) each answers as
// the platform does when it fails: GetSystemMetrics 0, EnumDisplayDevicesA
// FALSE, CoInitialize E_FAIL (so the report's COM sections stay empty),
// SysAllocString null; the releases do nothing, having nothing to release.
#pragma once

#include "platform/unique_module.h"
#include "platform_api.h"

class OnUseLibraries {
 public:
  OnUseLibraries();
  ~OnUseLibraries();
  OnUseLibraries(const OnUseLibraries&) = delete;
  OnUseLibraries& operator=(const OnUseLibraries&) = delete;

  struct User32Calls {
    decltype(&::GetSystemMetrics) get_system_metrics = nullptr;
    decltype(&::EnumDisplayDevicesA) enum_display_devices = nullptr;
  };
  // ole32 and oleaut32 together: COM is of no use to the report without
  // the strings and values of automation.
  struct ComCalls {
    decltype(&::CoInitialize) co_initialize = nullptr;
    decltype(&::CoInitializeSecurity) co_initialize_security = nullptr;
    decltype(&::CoCreateInstance) co_create_instance = nullptr;
    decltype(&::CoSetProxyBlanket) co_set_proxy_blanket = nullptr;
    decltype(&::CoUninitialize) co_uninitialize = nullptr;
    decltype(&::SysAllocString) sys_alloc_string = nullptr;
    decltype(&::SysFreeString) sys_free_string = nullptr;
    decltype(&::VariantClear) variant_clear = nullptr;
  };

  // The calling thread's libraries, loaded now if this use has not tried
  // yet; null when there are none (missing, incomplete, or no use alive).
  static const User32Calls* User32();
  static const ComCalls* Com();

 private:
  enum class Tried : unsigned char { No, Loaded, Missing };

  // Only the outermost owner of a thread loads and frees.
  bool outermost_ = false;
  Tried user32_tried_ = Tried::No;
  Tried com_tried_ = Tried::No;
  User32Calls user32_;
  ComCalls com_;
  // Declared after the calls they hold: freed first, in reverse order of
  // loading.
  UniqueModule user32_module_;
  UniqueModule ole32_module_;
  UniqueModule oleaut32_module_;
};

// The calls, named as the platform names them, with the platform's
// arguments.
namespace on_use {

template <typename... Args>
int GetSystemMetrics(Args... args) {
  const auto* user32 = OnUseLibraries::User32();
  return user32 != nullptr ? user32->get_system_metrics(args...) : 0;
}
template <typename... Args>
BOOL EnumDisplayDevicesA(Args... args) {
  const auto* user32 = OnUseLibraries::User32();
  return user32 != nullptr ? user32->enum_display_devices(args...) : FALSE;
}
template <typename... Args>
HRESULT CoInitialize(Args... args) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->co_initialize(args...) : E_FAIL;
}
template <typename... Args>
HRESULT CoInitializeSecurity(Args... args) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->co_initialize_security(args...) : E_FAIL;
}
template <typename... Args>
HRESULT CoCreateInstance(Args... args) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->co_create_instance(args...) : E_FAIL;
}
template <typename... Args>
HRESULT CoSetProxyBlanket(Args... args) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->co_set_proxy_blanket(args...) : E_FAIL;
}
inline void CoUninitialize() {
  if (const auto* com = OnUseLibraries::Com()) com->co_uninitialize();
}
inline BSTR SysAllocString(const OLECHAR* text) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->sys_alloc_string(text) : nullptr;
}
inline void SysFreeString(BSTR text) {
  if (const auto* com = OnUseLibraries::Com()) com->sys_free_string(text);
}
inline HRESULT VariantClear(VARIANTARG* value) {
  const auto* com = OnUseLibraries::Com();
  return com != nullptr ? com->variant_clear(value) : E_FAIL;
}

}  // namespace on_use
