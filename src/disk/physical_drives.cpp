/*
 * Opens physical drives by number and keeps two bit masks of failures, so that later strategies
 * can skip drives that would fail again.
 */
#include "disk/physical_drives.h"

#include <cstdio>

#include "disk/disk_records.h"

// Both masks are uint32_t, and a shift by 32 or more would be undefined.
static_assert(kDeviceNumbers <= 32, "one bit per drive number");

UniqueHandle PhysicalDrives::Open(int drive, DWORD access, DWORD share, Learn learn) {
  // The range is tested first, because KnownMissing shifts by the drive number.
  if (drive < 0 || drive >= kDeviceNumbers || KnownMissing(drive)) return UniqueHandle();
  char name[32];
  std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", drive);
  UniqueHandle device(CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device && learn == Learn::Yes && followed_ == Followed::ByLaterStrategies) {
    // Read before any other platform call can overwrite the error.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) missing_ |= 1u << drive;
    // A sharing conflict is not remembered: the later strategy shares more.
    if (error == ERROR_ACCESS_DENIED && (access & (GENERIC_READ | GENERIC_WRITE)) != 0) smart_fails_ |= 1u << drive;
  }
  return device;
}

void PhysicalDrives::NoteVersionQuery(int drive, bool answered) {
  if (drive >= 0 && drive < kDeviceNumbers && !answered) smart_fails_ |= 1u << drive;
}
