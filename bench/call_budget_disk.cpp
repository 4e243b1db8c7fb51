// Needed calls of the disk serial chain: GetVersionExA, then on the NT
// family the four strategies in order up to the first that finds a serial,
// each trying every device number 0 to 15 (also after a success) and
// followed by its debugger line; when none finds one, the closing message.
//
//   1 storage query:   CreateFileA; on an open drive DeviceIoControl, CloseHandle
//   2 SMART:           CreateFileA; SMART_GET_VERSION; the identify request
//                      only when the device map is not 0; CloseHandle
//   3 SCSI miniport:   CreateFileA on "\\.\ScsiN:"; two identify requests; CloseHandle
//   4 SMART, heap:     CreateFileA; SMART_GET_VERSION; when it succeeds a heap
//                      request buffer, the identify request, its release; CloseHandle
//
// The legacy reader of other platforms is not modelled here (no machine of
// the benchmarks runs it).
#include "call_budget_parts.h"

using linux_platform::Machine;
using linux_platform::PhysicalDriveModel;

namespace {

const char* const kStrategyLines[] = {"ReadPhysicalDriveInNTWithZeroRights", "ReadPhysicalDriveInNTWithAdminRights",
                                      "ReadIdeDriveAsScsiDriveInNT", "ReadPhysicalDriveInNTUsingSmart"};

// 1 to 4: the strategy whose debugger line says it found a serial; 0: none.
int SucceedingStrategy(const std::vector<std::string>& debug_messages) {
  for (int s = 0; s < 4; ++s) {
    const std::string line = std::string(kStrategyLines[s]) + " ret:1";
    for (const std::string& message : debug_messages) {
      if (message == line) return s + 1;
    }
  }
  return 0;
}

void StorageQueryCalls(const Machine& m, CallTally& calls) {
  for (const auto& drive : m.storage.physical_drives) {
    Add(calls, "CreateFileA");
    if (!drive || !drive->opens_without_rights) continue;
    Add(calls, "DeviceIoControl");
    Add(calls, "CloseHandle");
  }
}

void SmartCalls(const Machine& m, CallTally& calls) {
  for (const auto& drive : m.storage.physical_drives) {
    Add(calls, "CreateFileA");
    if (!drive || !drive->opens_read_write) continue;
    Add(calls, "DeviceIoControl");  // SMART_GET_VERSION
    if (!drive->smart_version.fails && drive->smart_version.ide_device_map != 0) Add(calls, "DeviceIoControl");
    Add(calls, "CloseHandle");
  }
}

void MiniportCalls(const Machine& m, CallTally& calls) {
  for (const auto& port : m.storage.scsi_ports) {
    Add(calls, "CreateFileA");
    if (!port) continue;
    Add(calls, "DeviceIoControl", 2);
    Add(calls, "CloseHandle");
  }
}

void SmartHeapCalls(const Machine& m, CallTally& calls) {
  for (const auto& drive : m.storage.physical_drives) {
    Add(calls, "CreateFileA");
    if (!drive || !drive->opens_read_write) continue;
    Add(calls, "DeviceIoControl");  // SMART_GET_VERSION
    if (!drive->smart_version.fails) {
      Add(calls, "HeapAlloc");
      Add(calls, "DeviceIoControl");
      Add(calls, "HeapFree");
    }
    Add(calls, "CloseHandle");
  }
}

}  // namespace

CallTally DiskChainCalls(const Machine& m, const std::vector<std::string>& debug_messages) {
  CallTally calls;
  Add(calls, "GetVersionExA");
  if (m.system.platform_id != 2) return calls;
  void (*const strategies[])(const Machine&, CallTally&) = {StorageQueryCalls, SmartCalls, MiniportCalls,
                                                            SmartHeapCalls};
  const int found_by = SucceedingStrategy(debug_messages);
  const int run = found_by == 0 ? 4 : found_by;
  for (int s = 0; s < run; ++s) {
    strategies[s](m, calls);
    Add(calls, "OutputDebugStringA");
  }
  if (found_by == 0) Add(calls, "OutputDebugStringA");
  return calls;
}
