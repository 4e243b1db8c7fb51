// The disk serial chain: the reading strategies in a fixed order, each
// reported to the debugger, until one finds a serial.
#include <cstring>

#include "disk/physical_drives.h"
#include "platform_api.h"
#include "probe/debug_channel.h"
#include "probe/velquor_probe.h"

namespace {

// Code page 936: "the serial number of the hard disk was not obtained".
constexpr const char kNoSerialMessage[] =
    "\xCE\xDE\xB7\xA8\xBB\xF1\xC8\xA1\xB5\xBD\xD3\xB2\xC5\xCC\xD0\xF2\xC1\xD0\xBA\xC5";
static_assert(sizeof kNoSerialMessage == 21, "20 bytes and the NUL");

constexpr int kLegacyAttempts = 10;

struct Strategy {
  bool (*read)(CVelquor& probe, PhysicalDrives& drives);
  const char* line;
};

// The NT family's strategies, from the one that needs no rights to those
// that need administrator rights. The physical drives' strategies share
// what the first of them learnt about the drives.
constexpr Strategy kNtStrategies[] = {
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTWithZeroRights(d); },
     "ReadPhysicalDriveInNTWithZeroRights ret:%d"},
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTWithAdminRights(d); },
     "ReadPhysicalDriveInNTWithAdminRights ret:%d"},
    {[](CVelquor& p, PhysicalDrives&) { return p.ReadIdeDriveAsScsiDriveInNT(); },
     "ReadIdeDriveAsScsiDriveInNT ret:%d"},
    {[](CVelquor& p, PhysicalDrives& d) { return p.ReadPhysicalDriveInNTUsingSmart(d); },
     "ReadPhysicalDriveInNTUsingSmart ret:%d"},
};

}  // namespace

char* CVelquor::ReadHardDiskSerial() {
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
      WriteDebugNumber(strategy.line, found ? 1 : 0);
      if (found) return DiskSerial;
    }
    WriteDebugMessage(kNoSerialMessage);
    return DiskSerial;
  }

  bool found = false;
  int attempts = 0;
  do {
    found = ReadDrivePortsInWin9X();
    ++attempts;
  } while (!found && DiskSerial[0] == '\0' && attempts < kLegacyAttempts);
  WriteDebugNumber("ReadDrivePortsInWin9X ret:%d", found ? 1 : 0);
  return DiskSerial;
}
