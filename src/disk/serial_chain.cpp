// The disk serial chain: the reading strategies in a fixed order, each
// reported to the debugger, until one finds a serial.
#include <cstring>

#include "disk/disk_trace.h"
#include "disk/no_serial_message.h"
#include "platform_api.h"
#include "probe/debug_channel.h"
#include "probe/velquor_probe.h"

namespace {

constexpr int kLegacyAttempts = 10;

struct Strategy {
  bool (CVelquor::*read)();
  const char* name;
  const char* line;  // the debugger line after it: its name and " ret:%d"
};

#define VELQUOR_DISK_STRATEGY(name) {&CVelquor::name, #name, #name " ret:%d"}

// The NT family's strategies, from the one that needs no rights to those
// that need administrator rights.
constexpr Strategy kNtStrategies[] = {
    VELQUOR_DISK_STRATEGY(ReadPhysicalDriveInNTWithZeroRights),
    VELQUOR_DISK_STRATEGY(ReadPhysicalDriveInNTWithAdminRights),
    VELQUOR_DISK_STRATEGY(ReadIdeDriveAsScsiDriveInNT),
    VELQUOR_DISK_STRATEGY(ReadPhysicalDriveInNTUsingSmart),
};
constexpr Strategy kLegacyStrategy = VELQUOR_DISK_STRATEGY(ReadDrivePortsInWin9X);

#undef VELQUOR_DISK_STRATEGY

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
    for (const Strategy& strategy : kNtStrategies) {
      const bool found = (this->*strategy.read)();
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
