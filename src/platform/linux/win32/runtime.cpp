// The Windows-shaped calls' common parts: the harness hook, the argument
// texts, the per-thread handle table and the machine the calls answer for.
// Nothing here outlives a call but what a call leaves open on purpose.
#include "win32/runtime.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "machine/machine_source.h"
#include "win32/debugger_listener.h"
#include "win32/export_scope.h"
#include "win32/source_choice.h"

namespace linux_platform {

namespace harness_link {
std::atomic<const HarnessHook*> attached{nullptr};
}

void AttachHarness(const HarnessHook* hook) { harness_link::attached.store(hook, std::memory_order_release); }

namespace {

std::atomic<DebuggerListener> debugger_listener{nullptr};

// The source that UseMachine or UseLiveMachine chose; none in the product,
// which answers for the machine it runs on. The flag spares every call the
// shared pointer's lock until a source is chosen.
std::atomic<bool> source_chosen{false};
std::shared_ptr<const MachineSource> chosen_source;

struct StateResets {
  std::mutex mutex;
  std::vector<std::function<void()>> resets;
};

StateResets& Resets() {
  static StateResets* resets = new StateResets();  // never destroyed: calls may come during exit
  return *resets;
}

// The reading that the exported call running on this thread made, if one runs.
thread_local MachineReading* call_reading = nullptr;

struct HandleTable {
  uintptr_t next_handle = 0x100;
  std::unordered_map<uintptr_t, runtime::HandleTarget> handles;
};

HandleTable& Handles() {
  thread_local HandleTable table;
  return table;
}

}  // namespace

void ListenAsDebugger(DebuggerListener listener) { debugger_listener.store(listener, std::memory_order_release); }

std::shared_ptr<const MachineSource> ChosenSource() {
  if (!source_chosen.load(std::memory_order_acquire)) return nullptr;
  return std::atomic_load(&chosen_source);
}

void ChooseSource(std::shared_ptr<const MachineSource> source) {
  std::atomic_store(&chosen_source, std::move(source));
  source_chosen.store(true, std::memory_order_release);
  runtime::ResetState();
}

ExportCallScope::ExportCallScope() {
  if (call_reading != nullptr) return;
  source_ = ChosenSource();
  reading_ = (source_ ? *source_ : DefaultSource()).Read();
  call_reading = reading_.get();
}

ExportCallScope::~ExportCallScope() {
  if (reading_ != nullptr) call_reading = nullptr;
}

namespace runtime {

std::string Text(const char* s) { return s == nullptr ? "null" : std::string(s); }

std::string Text(const WCHAR* s) {
  if (s == nullptr) return "null";
  std::string out;
  for (; *s != 0; ++s) out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
  return out;
}

std::string Num(uint64_t v) { return std::to_string(v); }
std::string SignedNum(int64_t v) { return std::to_string(v); }

std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%" PRIx64, v);
  return text;
}

std::string Ptr(const void* p) { return p == nullptr ? "null" : "ptr"; }

std::string HandleText(HANDLE h) {
  if (h == nullptr) return "null";
  if (h == INVALID_HANDLE_VALUE) return "invalid";
  return "handle:" + std::to_string(reinterpret_cast<uintptr_t>(h));
}

void PlatformCall::Attach(const void* data, size_t size) const {
  if (data == nullptr || number_ == 0) return;
  if (const HarnessHook* hook = AttachedHarness()) hook->attach_data(number_, data, size);
}

void Acquire(Resource r) {
  if (const HarnessHook* hook = AttachedHarness()) hook->acquire(r);
}

void Release(Resource r) {
  if (const HarnessHook* hook = AttachedHarness()) hook->release(r);
}

void AddDebugMessage(const char* text) {
  if (text == nullptr) text = "";
  if (const HarnessHook* hook = AttachedHarness()) hook->debug_message(text);
  if (DebuggerListener listener = debugger_listener.load(std::memory_order_acquire)) listener(text);
}

namespace {

std::shared_ptr<const Machine> Answering(const ModelArea* area) {
  if (call_reading != nullptr) return area ? call_reading->With(*area) : call_reading->WithEverything();
  // A platform call outside an exported call reads what it needs afresh.
  const std::shared_ptr<const MachineSource> source = ChosenSource();
  const std::unique_ptr<MachineReading> reading = (source ? *source : DefaultSource()).Read();
  return area ? reading->With(*area) : reading->WithEverything();
}

}  // namespace

std::shared_ptr<const Machine> Model(ModelArea area) { return Answering(&area); }
std::shared_ptr<const Machine> Model() { return Answering(nullptr); }

void RegisterStateReset(std::function<void()> reset) {
  StateResets& r = Resets();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.resets.push_back(std::move(reset));
}

void ResetState() {
  std::vector<std::function<void()>> resets;
  {
    StateResets& r = Resets();
    std::lock_guard<std::mutex> lock(r.mutex);
    resets = r.resets;
  }
  Handles().handles.clear();
  for (auto& reset : resets) reset();
}

HANDLE OpenHandle(const HandleTarget& target) {
  HandleTable& t = Handles();
  const uintptr_t value = t.next_handle;
  t.next_handle += 4;
  t.handles.emplace(value, target);
  Acquire(Resource::Handle);
  return reinterpret_cast<HANDLE>(value);
}

std::optional<HandleTarget> LookupHandle(HANDLE h) {
  HandleTable& t = Handles();
  auto it = t.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.handles.end()) return std::nullopt;
  return it->second;
}

bool CloseOpenHandle(HANDLE h) {
  HandleTable& t = Handles();
  auto it = t.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.handles.end()) return false;
  t.handles.erase(it);
  Release(Resource::Handle);
  return true;
}

}  // namespace runtime
}  // namespace linux_platform
