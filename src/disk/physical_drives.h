// The physical drives as one call of the disk chain has come to know them.
// The first strategy opens every drive number; a drive that the platform
// reports missing there (not found, as against refused) is not opened again
// by a later strategy of the same call, which could only fail the same way.
// The same holds between the two SMART strategies, which open the drives
// with the same rights and ask them the same version query first: a drive
// that refused those rights (access denied), or whose version query failed,
// for the first of them is skipped by the second, as the second skips a
// drive whose version query fails. Skipping changes no strategy's result,
// so every debugger line stays.
#pragma once

#include <cstdint>

#include "platform/unique_handle.h"
#include "platform_api.h"

class PhysicalDrives {
 public:
  enum class Learn : uint8_t { Yes, No };
  // Within the chain later strategies follow, and what a strategy learns
  // serves them; a strategy run alone has none, and learns nothing.
  enum class Followed : uint8_t { ByLaterStrategies, ByNone };

  explicit PhysicalDrives(Followed followed = Followed::ByLaterStrategies) : followed_(followed) {}

  // Opens "\\.\PhysicalDrive<drive>" with `access` and `share`, OPEN_EXISTING
  // and no flags; an invalid owner when it fails or the drive is known to
  // be missing. With Learn::Yes a failed open asks why: a drive that is not
  // found is remembered as missing, and one that refuses read and write
  // rights as refusing the later SMART strategy too.
  UniqueHandle Open(int drive, DWORD access, DWORD share, Learn learn);

  bool KnownMissing(int drive) const { return (missing_ >> drive & 1u) != 0; }

  // For the first SMART strategy: whether SMART_GET_VERSION succeeded on
  // `drive`. (Its refusals are learnt by Open with Learn::Yes.)
  void NoteVersionQuery(int drive, bool answered);
  // The later SMART strategy need not open the drive: it would be refused,
  // or its version query would fail.
  bool SmartKnownToFail(int drive) const { return (smart_fails_ >> drive & 1u) != 0; }

 private:
  Followed followed_;
  uint32_t missing_ = 0;
  uint32_t smart_fails_ = 0;
};
