// The stand-in's recorder, fault plan, counters, handle table and model.
#include "runtime.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "live/live_snapshot.h"
#include "standin/live.h"
#include "standin/profile.h"

namespace standin {
namespace {

struct Fault {
  uint32_t error = 0;
};

// What all threads share, guarded by mutex. ResetLocked clears the calls, counts and fault plan;
// the recording switch, the source, the handles and the registered resets outlive it.
struct State {
  std::mutex mutex;
  bool recording = true;
  uint64_t call_number = 0;
  std::vector<Call> calls;
  std::vector<std::string> debug_messages;
  std::map<std::string, uint64_t> name_counts;
  std::map<Resource, ResourceCount> counters;

  std::map<uint64_t, Fault> fail_numbers;
  std::map<std::string, Fault> fail_names;
  std::map<std::pair<std::string, uint64_t>, Fault> fail_occurrences;

  // Where the answers come from: a modeled machine, or the live machine
  // below a root folder. Chosen on first use unless set before.
  bool source_chosen = false;
  // Null while the live machine is the source; live_root decides which of the two answers.
  std::shared_ptr<const Machine> machine;
  std::optional<std::string> live_root;
  std::shared_ptr<live::FileTree> live_tree;  // read instead of the folder live_root when set
  std::string load_error;
  std::vector<std::function<void()>> state_resets;

  // Values run 0x100, 0x104, 0x108 and are not started again when the source changes, so a handle
  // from the earlier machine is not mistaken for a new one.
  uintptr_t next_handle = 0x100;
  std::unordered_map<uintptr_t, runtime::HandleTarget> handles;
};

State& TheState() {
  static State* state = new State();  // never destroyed: calls may come during exit
  return *state;
}

// Searches from the back, where a running call is most likely to be. Numbers rise but have gaps
// where recording was off: with 1, 2 and 5 kept, a search for 4 passes 5 and stops at 2. The
// pointer holds only while the mutex does, since a new call may move the vector.
const Call* FindCall(const State& s, uint64_t number) {
  for (auto it = s.calls.rbegin(); it != s.calls.rend(); ++it) {
    if (it->number == number) return &*it;
    if (it->number < number) break;
  }
  return nullptr;
}

// Call with the mutex held. The next call is number 1 again and each name's occurrences restart as
// well.
void ResetLocked(State& s) {
  s.call_number = 0;
  s.calls.clear();
  s.debug_messages.clear();
  s.name_counts.clear();
  s.counters.clear();
  s.fail_numbers.clear();
  s.fail_names.clear();
  s.fail_occurrences.clear();
}

// The source a process gets when nobody chose one: the profile that
// VELQUOR_MACHINE names, else the live machine. A profile that cannot be
// loaded leaves no machine at all: the exports then refuse to answer.
void ChooseSourceLocked(State& s) {
  // The first choice stays: a later change of the environment variable has no effect.
  if (s.source_chosen) return;
  s.source_chosen = true;
  const char* path = std::getenv(kMachineVariable);
  if (path == nullptr || *path == '\0') {
    s.live_root = DefaultLinuxRoot();
    return;
  }
  try {
    s.machine = std::make_shared<const Machine>(LoadProfileFile(path));
  } catch (const ProfileError& e) {
    s.load_error = std::string(e.what()) + " (from " + kMachineVariable + ")";
    std::fprintf(stderr, "libVelquor: %s\n", s.load_error.c_str());
    // An empty machine, with live_root still unset, keeps Answering from returning null or turning
    // to the live machine. ExportCall sees the failure through load_error.
    s.machine = std::make_shared<const Machine>();
  }
}

// The reading of the live machine that the exported call running on this
// thread made, if one runs.
thread_local live::Snapshot* call_snapshot = nullptr;

// Takes either a machine and no root, or a null machine and a root. It also clears the fault plan,
// so faults have to be planned after the source is chosen.
void SetSource(std::shared_ptr<const Machine> machine, std::optional<std::string> live_root,
               std::shared_ptr<live::FileTree> live_tree = nullptr) {
  std::vector<std::function<void()>> resets;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.source_chosen = true;
    s.machine = std::move(machine);
    s.live_root = std::move(live_root);
    s.live_tree = std::move(live_tree);
    s.load_error.clear();
    ResetLocked(s);
    s.handles.clear();
    resets = s.state_resets;
  }
  // Runs on a copy with the mutex released: a reset takes locks of its own, and one that called
  // back into this file would block on a mutex that is not recursive.
  for (auto& reset : resets) reset();
}

}  // namespace

// ---- control.h -------------------------------------------------------------

void UseMachine(const Machine& machine) { SetSource(std::make_shared<const Machine>(machine), std::nullopt); }

void UseLiveMachine(const std::string& root) { SetSource(nullptr, root); }

std::string DefaultLinuxRoot() {
  const char* root = std::getenv(kLinuxRootVariable);
  return root == nullptr || *root == '\0' ? std::string("/") : std::string(root);
}

// Reads through a snapshot of its own, leaving the chosen source, the recorded calls and the
// counters alone. The file read counts do rise.
Machine ReadLiveMachine(const std::string& root) { return *live::Snapshot(root).WithEverything(); }

// The root "/" only marks the source as live; the files are read from the tree.
void UseLiveTree(std::shared_ptr<live::FileTree> tree) { SetSource(nullptr, std::string("/"), std::move(tree)); }

Machine ReadLiveTree(std::shared_ptr<live::FileTree> tree) { return *live::Snapshot(std::move(tree)).WithEverything(); }

std::map<std::string, uint64_t> LiveFileReads() { return live::FileReadCounts(); }
void ClearLiveFileReads() { live::ClearFileReadCounts(); }

// Makes the choice of source if none was made yet, so asking may itself load the profile.
std::string MachineLoadError() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ChooseSourceLocked(s);
  return s.load_error;
}

// With a live source this fills every area, not just those asked for so far.
Machine CurrentMachine() { return *runtime::Model(); }

std::vector<Call> Calls() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.calls;
}

std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& c : Calls()) names.push_back(c.name);
  return names;
}

// Counts calls made while recording was off and calls that failed by plan, so it can exceed the
// number of entries in Calls.
size_t CountCalls(const std::string& name) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.name_counts.find(name);
  return it == s.name_counts.end() ? 0 : static_cast<size_t>(it->second);
}

std::vector<std::string> DebugMessages() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.debug_messages;
}

void SetRecording(bool on) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recording = on;
}

const char* ResourceName(Resource r) {
  switch (r) {
    case Resource::Handle: return "handle";
    case Resource::RegistryKey: return "registry key";
    case Resource::HeapBuffer: return "heap buffer";
    case Resource::ComReference: return "COM reference";
    case Resource::ComInitialisation: return "COM initialisation";
    case Resource::String: return "BSTR";
    case Resource::WlanHandle: return "WLAN handle";
    case Resource::WlanMemory: return "WLAN memory";
    case Resource::Module: return "loaded module";
  }
  return "?";
}

std::map<Resource, ResourceCount> Counters() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.counters;
}

ResourceCount Counter(Resource r) {
  auto all = Counters();
  auto it = all.find(r);
  return it == all.end() ? ResourceCount{} : it->second;
}

// Only a balance of zero is left out, so a release too many is reported just as a missing one is.
std::string Outstanding() {
  std::ostringstream out;
  for (const auto& [resource, count] : Counters()) {
    if (count.outstanding() != 0) {
      out << ResourceName(resource) << ": " << count.outstanding() << " outstanding\n";
    }
  }
  return out.str();
}

// Numbers start at 1 after a reset and run over calls of all names. A number already passed has no
// effect.
void FailCallNumber(uint64_t number, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_numbers[number] = Fault{error};
}

void FailEvery(const std::string& name, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_names[name] = Fault{error};
}

// Occurrences are counted for each name from 1 since the last reset: with 2, the first call goes
// through and the second fails.
void FailOccurrence(const std::string& name, uint64_t occurrence, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_occurrences[{name, occurrence}] = Fault{error};
}

// The call number and name counts go on, so a fault planned next must still count the calls
// already made.
void ClearFaults() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_numbers.clear();
  s.fail_names.clear();
  s.fail_occurrences.clear();
}

// Keeps the source and the open handles and does not run the registered resets; SetSource does all
// of that.
void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ResetLocked(s);
}

// ---- runtime.h -------------------------------------------------------------

namespace runtime {

std::string Text(const char* s) { return s == nullptr ? "null" : std::string(s); }

std::string Text(const WCHAR* s) {
  if (s == nullptr) return "null";
  std::string out;
  // Each unit from 0x80 up becomes one '?', which keeps the recorded text ASCII.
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

// Tells only null from not null, so that recorded arguments do not vary with addresses.
std::string Ptr(const void* p) { return p == nullptr ? "null" : "ptr"; }

std::string HandleText(HANDLE h) {
  if (h == nullptr) return "null";
  if (h == INVALID_HANDLE_VALUE) return "invalid";
  return "handle:" + std::to_string(reinterpret_cast<uintptr_t>(h));
}

// Numbers the call, looks up its fault and records it under one lock, so calls from several
// threads are stored in the order of their numbers.
PlatformCall::PlatformCall(const char* name, std::initializer_list<std::string> args) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  number_ = ++s.call_number;
  const uint64_t occurrence = ++s.name_counts[name];
  // The narrowest plan wins: the call number, then the occurrence, then the name. If call 3 is
  // planned to fail with 5 and its name with 8, it gets 5. An error of 0 is still a fault, because
  // only the presence of a value counts.
  if (auto it = s.fail_numbers.find(number_); it != s.fail_numbers.end()) {
    fault_ = it->second.error;
  } else if (auto it2 = s.fail_occurrences.find({name, occurrence}); it2 != s.fail_occurrences.end()) {
    fault_ = it2->second.error;
  } else if (auto it3 = s.fail_names.find(name); it3 != s.fail_names.end()) {
    fault_ = it3->second.error;
  }
  if (s.recording) {
    Call call;
    call.number = number_;
    call.name = name;
    call.args.assign(args.begin(), args.end());
    call.failed = fault_.has_value();
    call.thread = std::this_thread::get_id();
    s.calls.push_back(std::move(call));
  }
}

// Copies the bytes into this call's record. A call made while recording was off has no record, and
// its data is dropped.
void PlatformCall::Attach(const void* data, size_t size) const {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.recording || data == nullptr) return;
  if (const Call* found = FindCall(s, number_)) {
    auto* call = const_cast<Call*>(found);
    const auto* bytes = static_cast<const uint8_t*>(data);
    call->data.assign(bytes, bytes + size);
  }
}

void Acquire(Resource r) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.counters[r].acquired;
}

// Counts without checking that anything was acquired, which lets an excess release show in the
// balance.
void Release(Resource r) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.counters[r].released;
}

void AddDebugMessage(const char* text) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.debug_messages.emplace_back(text == nullptr ? "" : text);
}

namespace {

// The modeled machine, or the live snapshot that answers (with `area`, or
// every area when none is named).
std::shared_ptr<const Machine> Answering(std::optional<ModelArea> area) {
  // Copied out under the lock so that reading the live machine does not hold up other threads'
  // calls.
  std::optional<std::string> live_root;
  std::shared_ptr<live::FileTree> live_tree;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    ChooseSourceLocked(s);
    if (!s.live_root) return s.machine;
    live_root = s.live_root;
    live_tree = s.live_tree;
  }
  // Everything one exported call asks for comes from the same snapshot, so its answers belong to
  // one reading.
  if (call_snapshot != nullptr) return area ? call_snapshot->With(*area) : call_snapshot->WithEverything();
  // A platform call outside an exported call reads what it needs afresh.
  live::Snapshot snapshot(live_tree ? live_tree : live::OpenDiskTree(*live_root));
  return area ? snapshot.With(*area) : snapshot.WithEverything();
}

}  // namespace

std::shared_ptr<const Machine> Model(ModelArea area) { return Answering(area); }
std::shared_ptr<const Machine> Model() { return Answering(std::nullopt); }

// Opens the snapshot that Answering uses on this thread. An exported call made inside another
// finds it in place and shares it; only the outermost owns it. A modeled machine needs none.
ExportCall::ExportCall() {
  std::optional<std::string> live_root;
  std::shared_ptr<live::FileTree> live_tree;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    ChooseSourceLocked(s);
    ready_ = s.load_error.empty();
    live_root = s.live_root;
    live_tree = s.live_tree;
  }
  if (live_root && call_snapshot == nullptr) {
    call_snapshot = new live::Snapshot(live_tree ? live_tree : live::OpenDiskTree(*live_root));
    owns_snapshot_ = true;
  }
}

// Must run on the thread that constructed the object, since call_snapshot is separate for each
// thread.
ExportCall::~ExportCall() {
  if (owns_snapshot_) {
    delete call_snapshot;
    call_snapshot = nullptr;
  }
}

// Can be called during static initialisation, as TheState builds the state on first use. Resets
// run in the order of registration and are not removed.
void RegisterStateReset(std::function<void()> reset) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.state_resets.push_back(std::move(reset));
}

HANDLE OpenHandle(const HandleTarget& target) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uintptr_t value = s.next_handle;
  s.next_handle += 4;
  s.handles.emplace(value, target);
  // Counted here directly, because Acquire would lock the mutex already held.
  ++s.counters[Resource::Handle].acquired;
  return reinterpret_cast<HANDLE>(value);
}

// Returns a copy, which remains usable if another thread closes the handle meanwhile.
std::optional<HandleTarget> LookupHandle(HANDLE h) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == s.handles.end()) return std::nullopt;
  return it->second;
}

// A handle that is unknown or already closed gives false and is not counted, so closing twice adds
// one release, not two.
bool CloseOpenHandle(HANDLE h) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == s.handles.end()) return false;
  s.handles.erase(it);
  ++s.counters[Resource::Handle].released;
  return true;
}

}  // namespace runtime
}  // namespace standin
