#include "disk/physical_drives.h"

#include <cstdio>

#include "disk/disk_records.h"

static_assert(kDeviceNumbers <= 32, "one bit per drive number");

UniqueHandle PhysicalDrives::Open(int drive, DWORD access, DWORD share, Learn learn) {
  if (drive < 0 || drive >= kDeviceNumbers || KnownMissing(drive)) return UniqueHandle();
  char name[32];
  std::snprintf(name, sizeof name, "\\\\.\\PhysicalDrive%d", drive);
  UniqueHandle device(CreateFileA(name, access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device && learn == Learn::Yes) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) missing_ |= 1u << drive;
  }
  return device;
}
