// The disk serial chain: the reading strategies in a fixed order, each
// reported to the debugger, until one finds a serial.
#include <cstring>

#include "disk/disk_trace.h"
#include "disk/no_serial_message.h"
#include "disk/physical_drives.h"
#include "platform_api.h"
#include "probe/debug_channel.h"
#include "probe/velquor_probe.h"

namespace {

constexpr int kLegacyAttempts = 10;

struct Strategy {
  bool (*read)(CVelquor& probe, PhysicalDrives& drives);
  const char* name;
  const char* line;  // the debugger line after it: its name and " ret:%d"
};

// The NT family's strategies, from the one that needs no rights to those
// that need administrator rights. The physical drives' strategies share
// what the first of them learnt about the drives.
constexpr Strategy kNtStrategies[] = {
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTWithZeroRights(d); },
     "ReadPhysicalDriveInNTWithZeroRights", "ReadPhysicalDriveInNTWithZeroRights ret:%d"},
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTWithAdminRights(d); },
     "ReadPhysicalDriveInNTWithAdminRights", "ReadPhysicalDriveInNTWithAdminRights ret:%d"},
    {[](CVelquor& p, PhysicalDrives&) { return p.ReadIdeDriveAsScsiDriveInNT(); }, "ReadIdeDriveAsScsiDriveInNT",
     "ReadIdeDriveAsScsiDriveInNT ret:%d"},
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTUsingSmart(d); },
     "ReadPhysicalDriveInNTUsingSmart", "ReadPhysicalDriveInNTUsingSmart ret:%d"},
};
constexpr Strategy kLegacyStrategy = {[](CVelquor& p, PhysicalDrives&) { return p.ReadDrivePortsInWin9X(); },
                                      "ReadDrivePortsInWin9X", "ReadDrivePortsInWin9X ret:%d"};

// Each line goes to the debugger, and into the trace when there is one.
void WriteStrategyLine(DiskTrace* trace, const Strategy& strategy, bool found) {
  WriteDebugNumber(strategy.line, found ? 1 : 0);
  if (trace == nullptr) return;
  trace->Add(strategy.line, found ? 1 : 0, true);
  if (found) trace->strategy = strategy.name;
}

}  // namespace

char* CVelquor::ReadHardDiskSerial() { return ReadHardDiskSerial(nullptr); }

char* CVelquor::ReadHardDiskSerial(DiskTrace* trace) {
  std::memset(DiskSerial, 0, sizeof DiskSerial);

  // A failed call leaves the platform id 0, which takes the legacy branch.
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);

  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    PhysicalDrives drives;
    for (const Strategy& strategy : kNtStrategies) {
      const bool found = strategy.read(*this, drives);
      WriteStrategyLine(trace, strategy, found);
      if (found) return DiskSerial;
    }
    WriteDebugMessage(kNoSerialMessage);
    if (trace != nullptr) trace->Add(kNoSerialMessage, 0, false);
    return DiskSerial;
  }

  bool found = false;
  int attempts = 0;
  do {
    found = ReadDrivePortsInWin9X();
    ++attempts;
  } while (!found && DiskSerial[0] == '\0' && attempts < kLegacyAttempts);
  if (trace != nullptr) trace->legacy_attempts = attempts;
  WriteStrategyLine(trace, kLegacyStrategy, found);
  return DiskSerial;
}
