// The test harness: the recorder, the fault plan, the resource counters and
// the file-read counts, attached to the platform layer's hook when this
// file is linked (a static initialiser), so that every test, benchmark and
// fuzzer that uses any of them watches every platform call.
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "test_harness/control.h"
#include "win32/runtime.h"

namespace test_harness {
namespace {

struct Fault {
  uint32_t error = 0;
};

// One mutex guards every field, since platform calls may arrive on several threads while a test
// reads or changes the plan.
struct State {
  std::mutex mutex;
  bool recording = true;
  uint64_t call_number = 0;
  std::vector<Call> calls;
  std::vector<std::string> debug_messages;
  // Calls begun per name, counted even with recording off; FailOccurrence plans are matched
  // against these numbers.
  std::map<std::string, uint64_t> name_counts;
  std::map<Resource, ResourceCount> counters;
  std::map<std::string, uint64_t> file_reads;
  bool counting_file_reads = true;

  // The three fault plans. BeginCall only looks entries up and never removes them, so they last
  // until ClearFaults or a reset.
  std::map<uint64_t, Fault> fail_numbers;
  std::map<std::string, Fault> fail_names;
  std::map<std::pair<std::string, uint64_t>, Fault> fail_occurrences;
};

State& TheState() {
  static State* state = new State();  // never destroyed: calls may come during exit
  return *state;
}

// Finds a recorded call; the caller holds the mutex. The pointer is good only under that lock, as
// a later push_back may move the calls.
Call* FindCall(State& s, uint64_t number) {
  for (auto it = s.calls.rbegin(); it != s.calls.rend(); ++it) {
    if (it->number == number) return &*it;
    // Numbers are given out and appended under one lock, so they rise through the list. With 4, 5,
    // 7 recorded, a search for 6 passes 7 and stops at 5.
    if (it->number < number) break;
  }
  return nullptr;
}

// Expects the mutex to be held already. The recording and file-counting switches and the file-read
// counts stay as they are.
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

// Numbers the call and looks for a planned fault, the narrowest plan first: call number, then
// occurrence, then name. With FailEvery("X", 6) and FailOccurrence("X", 2, 5), the first three
// calls of X get 6, 5, 6. When no plan matches, `fault` is left untouched.
uint64_t BeginCall(const char* name, linux_platform::CallArgs&& args, std::optional<uint32_t>& fault) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uint64_t number = ++s.call_number;
  const uint64_t occurrence = ++s.name_counts[name];
  if (auto it = s.fail_numbers.find(number); it != s.fail_numbers.end()) {
    fault = it->second.error;
  } else if (auto it2 = s.fail_occurrences.find({name, occurrence}); it2 != s.fail_occurrences.end()) {
    fault = it2->second.error;
  } else if (auto it3 = s.fail_names.find(name); it3 != s.fail_names.end()) {
    fault = it3->second.error;
  }
  // Only the list entry depends on recording; the counters above have already moved, so numbers
  // may have gaps in the list.
  if (s.recording) {
    Call call;
    call.number = number;
    call.name = name;
    call.args = std::move(args);
    call.failed = fault.has_value();
    call.thread = std::this_thread::get_id();
    s.calls.push_back(std::move(call));
  }
  return number;
}

// Adds input bytes to a call that BeginCall has already numbered. They are copied, and dropped
// when the call is not in the list.
void AttachData(uint64_t number, const void* data, size_t size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.recording) return;
  if (Call* call = FindCall(s, number)) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    call->data.assign(bytes, bytes + size);
  }
}

void CountAcquire(Resource r) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.counters[r].acquired;
}

void CountRelease(Resource r) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.counters[r].released;
}

void KeepDebugMessage(const char* text) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.debug_messages.emplace_back(text);
}

void CountFileRead(const std::string& path) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.counting_file_reads) ++s.file_reads[path];
}

// The entries are positional and must keep the order of HarnessHook's members.
constexpr linux_platform::HarnessHook kHook = {BeginCall, AttachData, CountAcquire, CountRelease, KeepDebugMessage,
                                        CountFileRead};

// Linking this file attaches the harness; choosing a machine clears what it kept.
const bool attached = [] {
  linux_platform::AttachHarness(&kHook);
  linux_platform::runtime::RegisterStateReset([] { Reset(); });
  return true;
}();

}  // namespace

std::vector<Call> Calls() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.calls;
}

// Takes no lock of its own: Calls() does, and std::mutex must not be locked twice by one thread.
std::vector<std::string> CallNames() {
  std::vector<std::string> names;
  for (const Call& c : Calls()) names.push_back(c.name);
  return names;
}

size_t CountCalls(const std::string& name) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A lookup with find, so asking about a name that was never called adds no entry.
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
  // Reached only by a value without a case above.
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

std::string Outstanding() {
  std::ostringstream out;
  for (const auto& [resource, count] : Counters()) {
    // Tests for nonzero, so surplus releases show as well: 1 acquired and 2 released gives
    // "handle: -1 outstanding".
    if (count.outstanding() != 0) {
      out << ResourceName(resource) << ": " << count.outstanding() << " outstanding\n";
    }
  }
  return out.str();
}

void FailCallNumber(uint64_t number, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A second plan for the same number replaces the first. Number 0 never matches, as counting
  // starts at 1.
  s.fail_numbers[number] = Fault{error};
}

void FailEvery(const std::string& name, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_names[name] = Fault{error};
}

void FailOccurrence(const std::string& name, uint64_t occurrence, uint32_t error) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_occurrences[{name, occurrence}] = Fault{error};
}

// Leaves the call counters running: after three calls of a name, its next call is still occurrence
// 4.
void ClearFaults() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fail_numbers.clear();
  s.fail_names.clear();
  s.fail_occurrences.clear();
}

// Also runs when a machine is chosen, so faults have to be planned after that choice.
void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  ResetLocked(s);
}

std::map<std::string, uint64_t> LiveFileReads() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.file_reads;
}

void ClearLiveFileReads() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.file_reads.clear();
}

void SetCountingFileReads(bool on) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.counting_file_reads = on;
}

}  // namespace test_harness
