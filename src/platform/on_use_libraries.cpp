/*
 * Finds the calls of user32 and of the COM pair on first request and hands them out as tables of
 * addresses, or null. The constructor publishes the outermost owner in a thread-local pointer, and
 * the static lookups fill that owner's members, so a nested owner holds no libraries itself. A
 * Tried state per table remembers the outcome, a failure included, until that owner goes.
 */
#include "platform/on_use_libraries.h"

#include "platform/system_module.h"

namespace {

// The outermost use alive on this thread, if any. Only the thread's own
// calls see it, so reports on several threads at once never share one.
thread_local OnUseLibraries* current_use = nullptr;

}  // namespace

OnUseLibraries::OnUseLibraries() {
  if (current_use == nullptr) {
    outermost_ = true;
    current_use = this;
  }
}

OnUseLibraries::~OnUseLibraries() {
  // Runs before the members are destroyed, so no lookup can find an owner whose modules are being
  // freed. A nested owner leaves the pointer alone.
  if (outermost_) current_use = nullptr;
}

const OnUseLibraries::User32Calls* OnUseLibraries::User32() {
  OnUseLibraries* use = current_use;
  if (use == nullptr) return nullptr;
  if (use->user32_tried_ == Tried::No) {
    FARPROC metrics = nullptr;
    FARPROC displays = nullptr;
    use->user32_module_ =
        LoadSystemModule("user32.dll", {{"GetSystemMetrics", &metrics}, {"EnumDisplayDevicesA", &displays}});
    // After a failed load both addresses are null, and the Missing state keeps this table from
    // being handed out.
    use->user32_.get_system_metrics = AsCall<decltype(User32Calls::get_system_metrics)>(metrics);
    use->user32_.enum_display_devices = AsCall<decltype(User32Calls::enum_display_devices)>(displays);
    use->user32_tried_ = use->user32_module_ ? Tried::Loaded : Tried::Missing;
  }
  return use->user32_tried_ == Tried::Loaded ? &use->user32_ : nullptr;
}

const OnUseLibraries::ComCalls* OnUseLibraries::Com() {
  OnUseLibraries* use = current_use;
  if (use == nullptr) return nullptr;
  if (use->com_tried_ == Tried::No) {
    // Assumed missing until both libraries are complete. Only the end of this branch changes it to
    // Loaded.
    use->com_tried_ = Tried::Missing;
    // Slots 0 to 4 come from ole32 and 5 to 7 from oleaut32. The assignments below depend on this
    // numbering.
    FARPROC found[8] = {};
    use->ole32_module_ = LoadSystemModule("ole32.dll", {{"CoInitialize", &found[0]},
                                                        {"CoInitializeSecurity", &found[1]},
                                                        {"CoCreateInstance", &found[2]},
                                                        {"CoSetProxyBlanket", &found[3]},
                                                        {"CoUninitialize", &found[4]}});
    if (use->ole32_module_) {
      use->oleaut32_module_ = LoadSystemModule(
          "oleaut32.dll", {{"SysAllocString", &found[5]}, {"SysFreeString", &found[6]}, {"VariantClear", &found[7]}});
      // Without automation COM is of no use here: ole32 goes too.
      if (!use->oleaut32_module_) use->ole32_module_.reset();
    }
    // Testing oleaut32 is enough, since it is loaded only after ole32 was found complete.
    if (use->oleaut32_module_) {
      ComCalls& com = use->com_;
      com.co_initialize = AsCall<decltype(ComCalls::co_initialize)>(found[0]);
      com.co_initialize_security = AsCall<decltype(ComCalls::co_initialize_security)>(found[1]);
      com.co_create_instance = AsCall<decltype(ComCalls::co_create_instance)>(found[2]);
      com.co_set_proxy_blanket = AsCall<decltype(ComCalls::co_set_proxy_blanket)>(found[3]);
      com.co_uninitialize = AsCall<decltype(ComCalls::co_uninitialize)>(found[4]);
      com.sys_alloc_string = AsCall<decltype(ComCalls::sys_alloc_string)>(found[5]);
      com.sys_free_string = AsCall<decltype(ComCalls::sys_free_string)>(found[6]);
      com.variant_clear = AsCall<decltype(ComCalls::variant_clear)>(found[7]);
      use->com_tried_ = Tried::Loaded;
    }
  }
  return use->com_tried_ == Tried::Loaded ? &use->com_ : nullptr;
}
