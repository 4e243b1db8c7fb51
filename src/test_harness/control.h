// How tests and the tool drive the stand-in: which machine it models, what
// the library asked of it, what is still held, and which calls must fail.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/machine.h"

namespace standin {

// ---- The modeled machine -------------------------------------------------

// Environment variable naming the profile that the stand-in loads on its
// first use when no machine was set in code (how a program that only sees
// the five exports, such as a ctypes script, picks the machine).
inline constexpr const char* kMachineVariable = "VELQUOR_MACHINE";

// Replaces the modeled machine and resets the per-process state that the
// calls change (priority class, COM security, adapters added later).
void UseMachine(const Machine& machine);
// A copy of the machine being modeled.
Machine CurrentMachine();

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

enum class Resource {
  Handle,        // CreateFileA
  RegistryKey,   // RegOpenKeyExA
  HeapBuffer,    // HeapAlloc
  ComReference,  // every COM object reference, AddRef included
  ComInitialisation,
  String,        // BSTR from SysAllocString
  WlanHandle,    // WlanOpenHandle
  WlanMemory,    // lists the WLAN service allocated
  Module,        // a load of a module by LoadLibraryExA, freed by FreeLibrary
};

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

// Clears calls, debug messages, counters and faults. The machine stays.
void Reset();

}  // namespace standin
