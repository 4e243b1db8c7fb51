// The physical drives as one call of the disk chain has come to know them.
// The first strategy opens every drive number; a drive that the platform
// reports missing there (not found, as against refused) is not opened again
// by a later strategy of the same call, which could only fail the same way.
// Skipping it changes no strategy's result, so every debugger line stays.
#pragma once

#include <cstdint>

#include "platform/unique_handle.h"
#include "platform_api.h"

class PhysicalDrives {
 public:
  enum class Learn : uint8_t { Yes, No };

  // Opens "\\.\PhysicalDrive<drive>" with `access` and `share`, OPEN_EXISTING
  // and no flags; an invalid owner when it fails or the drive is known to
  // be missing. With Learn::Yes a failed open asks why, and a drive that is
  // not found is remembered as missing.
  UniqueHandle Open(int drive, DWORD access, DWORD share, Learn learn);

  bool KnownMissing(int drive) const { return (missing_ >> drive & 1u) != 0; }

 private:
  uint32_t missing_ = 0;
};
