// What every stand-in platform call is built from: the recorder, the fault
// plan, the resource counters, the handle table and the modeled machine.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform_api.h"
#include "standin/control.h"

namespace standin::runtime {

// Argument texts for the recorder.
std::string Text(const char* s);  // the text itself, or "null"
std::string Text(const WCHAR* s);  // narrowed to ASCII, or "null"
std::string Num(uint64_t v);
std::string SignedNum(int64_t v);
std::string Hex(uint64_t v);       // "0x" and lower-case digits
std::string Ptr(const void* p);    // "null" or "ptr"
std::string HandleText(HANDLE h);  // "null", "invalid" or "handle:<n>"

// One platform call: recorded when constructed; fault() tells whether the
// fault plan chose it to fail, and with which code.
class PlatformCall {
 public:
  PlatformCall(const char* name, std::initializer_list<std::string> args);
  std::optional<uint32_t> fault() const { return fault_; }
  // Adds input bytes to the recorded call (a request record, for instance).
  void Attach(const void* data, size_t size) const;

 private:
  uint64_t number_ = 0;
  std::optional<uint32_t> fault_;
};

void Acquire(Resource r);
void Release(Resource r);

void AddDebugMessage(const char* text);

// The parts of the model, as the calls ask for them. A profile's machine
// has them all; the live source reads only those that a call asks for.
enum class ModelArea { System, Storage, Network, Processor, Display, Drives, Wmi, Wlan, Com };

// The machine being modeled, with `area` filled in; a snapshot that stays
// valid while it is held.
std::shared_ptr<const Machine> Model(ModelArea area);
// With every area.
std::shared_ptr<const Machine> Model();

// One exported call of the library: while it lasts, the live machine is
// read once and every platform call answers from that reading. Nested
// calls share the outer one's. ready() is false when the machine cannot
// be set up (see MachineLoadError()).
// `with_device_names` is false for an export that returns no device
// description (the MAC address, the signature): its reading then leaves
// the PCI and USB ids lists alone.
class ExportCall {
 public:
  explicit ExportCall(bool with_device_names = true);
  ~ExportCall();
  ExportCall(const ExportCall&) = delete;
  ExportCall& operator=(const ExportCall&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_ = true;
  bool owns_snapshot_ = false;
};

// Process state that calls change (the priority class, COM security...)
// lives beside the code that changes it; each such piece registers how it
// returns to its start when a new machine is set.
void RegisterStateReset(std::function<void()> reset);

// True while a load of the WLAN client library is held (a LoadLibraryExA
// not yet freed): its calls are reached only through such a load.
bool WlanLibraryLoaded();

// Device handles. CloseHandle releases them; the target says what the
// handle was opened on.
struct HandleTarget {
  std::string kind;  // "PhysicalDrive", "Scsi", "LegacyPort", "Process"...
  int index = 0;
};
HANDLE OpenHandle(const HandleTarget& target);
std::optional<HandleTarget> LookupHandle(HANDLE h);
// True when the handle was open and is now closed.
bool CloseOpenHandle(HANDLE h);

}  // namespace standin::runtime
