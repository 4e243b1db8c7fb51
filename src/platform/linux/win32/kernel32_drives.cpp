// kernel32: the logical drives, their types and their space.
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "win32/runtime.h"

using namespace linux_platform;
using namespace linux_platform::runtime;

namespace {

#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_NOT_READY 21L

// Set by the first GetLogicalDriveStringsA call after a machine was set;
// from then on the drives "added later" are listed too.
std::atomic<bool> drives_were_listed{false};

const bool registered = [] {
  RegisterStateReset([] { drives_were_listed = false; });
  return true;
}();

// The drive a root string such as "C:\" names.
std::optional<DriveModel> FindDrive(const Machine& machine, const char* root) {
  if (root == nullptr || root[0] == '\0' || root[1] != ':') return std::nullopt;
  if (root[2] != '\0' && !(root[2] == '\\' && root[3] == '\0')) return std::nullopt;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
  const bool listed_later = drives_were_listed.load();
  for (const auto* list : {&machine.desktop.drives, &machine.desktop.drives_added_after_first_query}) {
    if (list == &machine.desktop.drives_added_after_first_query && !listed_later) break;
    for (const DriveModel& d : *list) {
      if (std::toupper(static_cast<unsigned char>(d.letter)) == letter) return d;
    }
  }
  return std::nullopt;
}

}  // namespace

extern "C" {

// The list is "C:\<NUL>D:\<NUL>...<NUL>": 4 characters a drive and one
// more at the end. Too small a buffer gets nothing and the size needed,
// last NUL included; a filled buffer answers the characters written
// without that last NUL.
DWORD WINAPI GetLogicalDriveStringsA(DWORD size, LPSTR buffer) {
  PlatformCall call("GetLogicalDriveStringsA", [&] { return CallArgs{Num(size), Ptr(buffer)}; });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return 0;
  }
  (void)registered;
  const auto model = Model(ModelArea::Drives);
  std::vector<DriveModel> drives = model->desktop.drives;
  if (drives_were_listed.exchange(true)) {
    const auto& later = model->desktop.drives_added_after_first_query;
    drives.insert(drives.end(), later.begin(), later.end());
  }
  const DWORD needed = static_cast<DWORD>(drives.size() * 4 + 1);
  if (buffer == nullptr || size < needed) return needed;
  for (size_t i = 0; i < drives.size(); ++i) {
    char* root = buffer + i * 4;
    root[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drives[i].letter)));
    root[1] = ':';
    root[2] = '\\';
    root[3] = '\0';
  }
  buffer[needed - 1] = '\0';
  return needed - 1;
}

UINT WINAPI GetDriveTypeA(LPCSTR root) {
  PlatformCall call("GetDriveTypeA", [&] { return CallArgs{Text(root)}; });
  if (call.fault()) return DRIVE_UNKNOWN;
  const auto drive = FindDrive(*Model(ModelArea::Drives), root);
  return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR root, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER total,
                                PULARGE_INTEGER totalFree) {
  PlatformCall call("GetDiskFreeSpaceExA", [&] {
    return CallArgs{Text(root), Ptr(freeToCaller), Ptr(total), Ptr(totalFree)};
  });
  if (auto error = call.fault()) {
    SetLastError(*error);
    return FALSE;
  }
  const auto drive = FindDrive(*Model(ModelArea::Drives), root);
  if (!drive) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (!drive->readable) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  if (freeToCaller != nullptr) freeToCaller->QuadPart = drive->free_bytes_to_caller;
  if (total != nullptr) total->QuadPart = drive->total_bytes;
  if (totalFree != nullptr) totalFree->QuadPart = drive->total_free_bytes;
  return TRUE;
}

}  // extern "C"
