// What every Windows-shaped call is built from: the hook to a test harness,
// the per-thread handle table and the machine whose answers it gives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "machine/model_area.h"
#include "platform_api.h"
#include "harness_hook.h"

namespace linux_platform::runtime {

using linux_platform::CallArgs;
using linux_platform::ModelArea;
using linux_platform::Resource;

// Argument texts for a harness's recorder.
std::string Text(const char* s);  // the text itself, or "null"
std::string Text(const WCHAR* s);  // narrowed to ASCII, or "null"
std::string Num(uint64_t v);
std::string SignedNum(int64_t v);
std::string Hex(uint64_t v);       // "0x" and lower-case digits
std::string Ptr(const void* p);    // "null" or "ptr"
std::string HandleText(HANDLE h);  // "null", "invalid" or "handle:<n>"

// One platform call. With a harness attached it is told of the call, with
// the arguments that `make_args` builds, and says whether the call must
// fail (fault()); without one nothing is built and the call never fails.
class PlatformCall {
 public:
  template <typename MakeArgs>
  PlatformCall(const char* name, MakeArgs&& make_args) {
    if (const HarnessHook* hook = AttachedHarness()) number_ = hook->begin_call(name, make_args(), fault_);
  }
  // A call lasts for its scope, whether or not anything reads its fault.
  ~PlatformCall() {}
  PlatformCall(const PlatformCall&) = delete;
  PlatformCall& operator=(const PlatformCall&) = delete;
  std::optional<uint32_t> fault() const { return fault_; }
  // Adds input bytes to the call a harness recorded (a request record, for instance).
  void Attach(const void* data, size_t size) const;

 private:
  uint64_t number_ = 0;
  std::optional<uint32_t> fault_;
};

void Acquire(Resource r);
void Release(Resource r);

// A text handed to OutputDebugStringA: to the harness, and to a listener
// that plays the debugger (see debugger_listener.h).
void AddDebugMessage(const char* text);

// The machine being answered for, with `area` filled in; a snapshot that
// stays valid while it is held. Inside an exported call it comes from the
// call's one reading (see ExportCallScope); outside one, from a new reading.
std::shared_ptr<const Machine> Model(ModelArea area);
// With every area.
std::shared_ptr<const Machine> Model();

// Process state that calls change (the priority class, COM security...)
// lives beside the code that changes it; each such piece registers how it
// returns to its start when a new machine is chosen (on the choosing thread
// for state that each thread keeps).
void RegisterStateReset(std::function<void()> reset);
void ResetState();

// True while this thread holds a load of the WLAN client library (a
// LoadLibraryExA not yet freed): its calls are reached only through such a load.
bool WlanLibraryLoaded();

// Device handles, each thread its own (a handle lives within one call).
// CloseHandle releases them; the target says what the handle was opened on.
struct HandleTarget {
  std::string kind;  // "PhysicalDrive", "Scsi", "LegacyPort", "Process"...
  int index = 0;
};
HANDLE OpenHandle(const HandleTarget& target);
std::optional<HandleTarget> LookupHandle(HANDLE h);
// True when the handle was open and is now closed.
bool CloseOpenHandle(HANDLE h);

}  // namespace linux_platform::runtime
