// How tests, benchmarks and fuzzers watch the Linux platform layer: what the
// library asked of it, what is still held, which calls must fail, and which
// files the live source read. Linking the test harness attaches it; the
// product links none of it. The machine itself is chosen through
// machine_choice.h, which this header brings along.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness_hook.h"
#include "machine_choice.h"

namespace test_harness {

// ---- Recorded calls ------------------------------------------------------

struct Call {
  uint64_t number = 0;  // 1 for the first call after Reset()
  std::string name;
  std::vector<std::string> args;
  std::vector<uint8_t> data;  // input bytes a call was handed, where useful
  bool failed = false;        // made to fail by a fault
  std::thread::id thread;     // the thread that made it
};

std::vector<Call> Calls();
std::vector<std::string> CallNames();
size_t CountCalls(const std::string& name);
// Every text handed to OutputDebugStringA since Reset(), in order.
std::vector<std::string> DebugMessages();
// Recording keeps every call; benchmarks and long runs turn it off
// (counters, faults and debug messages go on).
void SetRecording(bool on);

// ---- What was acquired and released ------------------------------------

using Resource = linux_platform::Resource;

const char* ResourceName(Resource r);

struct ResourceCount {
  uint64_t acquired = 0;
  uint64_t released = 0;
  int64_t outstanding() const { return static_cast<int64_t>(acquired) - static_cast<int64_t>(released); }
};

std::map<Resource, ResourceCount> Counters();
ResourceCount Counter(Resource r);
// Empty when everything acquired was released; otherwise one line per kind
// still held, e.g. "registry key: 1 outstanding".
std::string Outstanding();

// ---- Faults ----------------------------------------------------------------

// The number-th platform call after Reset() fails with `error`.
void FailCallNumber(uint64_t number, uint32_t error);
// Every call of this name fails with `error`.
void FailEvery(const std::string& name, uint32_t error);
// The occurrence-th call (1-based) of this name fails with `error`.
void FailOccurrence(const std::string& name, uint64_t occurrence, uint32_t error);
void ClearFaults();

// Clears calls, debug messages, counters and faults. The machine stays;
// choosing a machine clears them too.
void Reset();

// ---- Files the live source read -------------------------------------------

// How often each file (its path on the machine, below the root) was read
// since the counts were last cleared.
std::map<std::string, uint64_t> LiveFileReads();
void ClearLiveFileReads();
// Counting is on until turned off: a fuzzer that reads a new tree for
// every input and never asks for the counts turns it off.
void SetCountingFileReads(bool on);

}  // namespace test_harness
