// Needed calls of the disk serial chain: GetVersionExA, then on the NT
// family the four strategies in order up to the first that finds a serial,
// each trying every device number 0 to 15 (also after a success) and
// followed by its debugger line; when none finds one, the closing message.
//
//   1 storage query:   CreateFileA; on an open drive DeviceIoControl, CloseHandle;
//                      on a failed open, GetLastError while no serial is stored
//   2 SMART:           (not on a drive found missing by 1) CreateFileA (on a refusal
//                      GetLastError while no serial is stored); SMART_GET_VERSION; the identify request
//                      only when the device map is not 0; CloseHandle
//   3 SCSI miniport:   CreateFileA on "\\.\ScsiN:"; two identify requests; CloseHandle
//   4 SMART, heap:     (not on a drive found missing by 1, refused by 2 or whose version
//                      query failed in 2) CreateFileA; SMART_GET_VERSION; when it succeeds a heap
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

// The drive whose serial strategy 1 stores when its line says it found
// one: the first that opens without rights and has a serial string. (Which
// serial passes is a matter of decoding it, which is not repeated here; the
// benchmarks' serials all pass.) kDevices when there is none.
size_t StoringDrive(const Machine& m, int found_by) {
  const auto& drives = m.storage.physical_drives;
  if (found_by != 1) return drives.size();
  for (size_t d = 0; d < drives.size(); ++d) {
    const auto& drive = drives[d];
    if (drive && drive->opens_without_rights && drive->descriptor && !drive->descriptor->serial.empty()) return d;
  }
  return drives.size();
}

// Strategy 1 opens every drive. While no serial is stored a later strategy
// may still run, so a failed open asks why (GetLastError): a drive that is
// not found is not opened again in this call; one that refused is.
void StorageQueryCalls(const Machine& m, size_t storing_drive, CallTally& calls) {
  const auto& drives = m.storage.physical_drives;
  for (size_t d = 0; d < drives.size(); ++d) {
    Add(calls, "CreateFileA");
    const auto& drive = drives[d];
    if (!drive || !drive->opens_without_rights) {
      if (d <= storing_drive) Add(calls, "GetLastError");
      continue;
    }
    Add(calls, "DeviceIoControl");
    Add(calls, "CloseHandle");
  }
}

// The drive whose IDENTIFY serial strategy 2 stores when its line says it
// found one (as for strategy 1, the first with a serial to read);
// kDevices when there is none.
size_t SmartStoringDrive(const Machine& m, int found_by) {
  const auto& drives = m.storage.physical_drives;
  if (found_by != 2) return drives.size();
  for (size_t d = 0; d < drives.size(); ++d) {
    const auto& drive = drives[d];
    if (drive && drive->opens_read_write && !drive->smart_version.fails && drive->smart_version.ide_device_map != 0 &&
        drive->identify && !drive->identify->serial.empty()) {
      return d;
    }
  }
  return drives.size();
}

// Strategy 2, on the drives strategy 1 did not find missing. While no
// serial is stored strategy 4 may still run, so a refused open asks why: a
// drive that refused these rights, or whose version query failed, strategy
// 4 would skip, and does not open.
void SmartCalls(const Machine& m, size_t storing_drive, CallTally& calls) {
  const auto& drives = m.storage.physical_drives;
  for (size_t d = 0; d < drives.size(); ++d) {
    const auto& drive = drives[d];
    if (!drive) continue;  // found missing by strategy 1
    Add(calls, "CreateFileA");
    if (!drive->opens_read_write) {
      if (d <= storing_drive) Add(calls, "GetLastError");
      continue;
    }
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

// Strategy 4 skips what strategies 1 and 2 learnt: missing drives, drives
// that refused read and write rights, drives whose version query failed.
void SmartHeapCalls(const Machine& m, CallTally& calls) {
  for (const auto& drive : m.storage.physical_drives) {
    if (!drive || !drive->opens_read_write || drive->smart_version.fails) continue;
    Add(calls, "CreateFileA");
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
  const int found_by = SucceedingStrategy(debug_messages);
  const int run = found_by == 0 ? 4 : found_by;
  for (int s = 0; s < run; ++s) {
    switch (s) {
      case 0: StorageQueryCalls(m, StoringDrive(m, found_by), calls); break;
      case 1: SmartCalls(m, SmartStoringDrive(m, found_by), calls); break;
      case 2: MiniportCalls(m, calls); break;
      default: SmartHeapCalls(m, calls); break;
    }
    Add(calls, "OutputDebugStringA");
  }
  if (found_by == 0) Add(calls, "OutputDebugStringA");
  return calls;
}
