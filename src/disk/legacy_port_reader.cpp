// Strategy 5, for platforms outside the NT family: the legacy IDE port
// driver reads the IDENTIFY records of up to eight drive positions.
#include <cstring>

#include "disk/disk_records.h"
#include "platform/unique_handle.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

namespace {

constexpr const char* kLegacyPortDriver = "\\\\.\\IDE21201.VXD";
constexpr DWORD kReadPorts = 1;
constexpr int kDrivePositions = 8;

}  // namespace

bool CVelquor::ReadDrivePortsInWin9X() {
  bool result = false;
  // The driver polls the ports; nothing else of the process may run while
  // it does. The whole process is switched, and back at the end to the
  // class it had: a host that runs in the high class stays there. When the
  // class cannot be read, the process goes back to the normal class.
  DWORD found = GetPriorityClass(GetCurrentProcess());
  if (found == 0) found = NORMAL_PRIORITY_CLASS;
  SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);

  LegacyPortResult record;
  std::memset(&record, 0, sizeof record);
  {
    UniqueHandle driver(CreateFileA(kLegacyPortDriver, 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (driver) {
      // What the driver does not fill stays zero; the result is not needed.
      DWORD returned = 0;
      DeviceIoControl(driver.get(), kReadPorts, nullptr, 0, &record, sizeof record, &returned, nullptr);
    }
  }  // the driver is closed right after its one call

  for (int position = 0; position < kDrivePositions; ++position) {
    if (record.DrivePresent[position] == 0 || record.ChannelPresent[position / 2] == 0) continue;
    uint32_t identify[kIdentifyWords];
    for (int i = 0; i < kIdentifyWords; ++i) identify[i] = record.DriveIdentify[position][i];
    StoreIdentifyStrings(identify);
    if (DiskSerial[0] != '\0') result = true;
  }

  SetPriorityClass(GetCurrentProcess(), found);
  return result;
}
