// AppendDiskSpace: total and free space of the fixed drives, in one line.
#include <cstring>

#include "pcinfo/report_sections.h"
#include "pcinfo/report_text.h"
#include "pcinfo/report_trace.h"
#include "platform/heap_buffer.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

namespace {

constexpr size_t kRootLength = 4;  // "C:\" and its NUL

// Reads the drive-string list into `list`; returns the number of drives in
// it. The list is always asked for twice, first for its size, then into a
// buffer of that size, also when the size says that no drive is listed.
// The count comes from what the second call wrote: when a drive was added
// after the size was asked, the list no longer fits, nothing was written,
// and no drive is counted.
size_t ReadDriveStrings(HeapBuffer& list) {
  const DWORD size = GetLogicalDriveStringsA(0, nullptr);
  if (!list.allocate(size)) return 0;
  const DWORD written = GetLogicalDriveStringsA(size, list.as<char>());
  if (size < kRootLength || written == 0 || written >= size) return 0;
  // `written` leaves out the list's last NUL: 4n characters for n drives.
  return (written + 1) / kRootLength;
}

}  // namespace

void CVelquor::AppendDiskSpace(char* section) { AppendDiskSpace(section, nullptr); }

void CVelquor::AppendDiskSpace(char* section, DiskSpaceFigures* figures) {
  HeapBuffer list;
  const size_t drives = ReadDriveStrings(list);

  float total = 0.0f;
  float free = 0.0f;
  ULARGE_INTEGER freeToCaller, totalBytes, totalFree;
  freeToCaller.QuadPart = 0;
  totalBytes.QuadPart = 0;
  totalFree.QuadPart = 0;
  for (size_t i = 0; i < drives; ++i) {
    const char* root = list.as<char>() + i * kRootLength;
    if (GetDriveTypeA(root) != DRIVE_FIXED) continue;
    if (!GetDiskFreeSpaceExA(root, &freeToCaller, &totalBytes, &totalFree)) continue;
    // The free figure is what the caller may use under its quota.
    total += GigabytesOf(totalBytes.QuadPart);
    free += GigabytesOf(freeToCaller.QuadPart);
  }

  if (figures != nullptr) {
    figures->total_gb = total;
    figures->free_gb = free;
  }
  char line[kSectionLineSize];
  std::memset(line, 0, sizeof line);
  FormatDiskSpaceLine(line, sizeof line, total, free);
  AppendBounded(section, kDiskSpaceSectionSize, line);
}
