// Strategy 4: the SMART IDENTIFY command on each physical drive, with the
// request and its answer in one buffer from the heap.
#include <cstring>

#include "disk/disk_records.h"
#include "disk/physical_drives.h"
#include "platform/heap_buffer.h"
#include "platform/unique_handle.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

namespace {

// A SENDCMDINPARAMS followed by room for the answer.
constexpr DWORD kBufferSize = sizeof(SENDCMDINPARAMS) + kIdentifyBytes;
static_assert(kBufferSize == 545, "the request buffer is 545 bytes");

}  // namespace

bool CVelquor::ReadPhysicalDriveInNTUsingSmart() {
  PhysicalDrives drives(PhysicalDrives::Followed::ByNone);
  return ReadPhysicalDriveInNTUsingSmart(drives);
}

bool CVelquor::ReadPhysicalDriveInNTUsingSmart(PhysicalDrives& drives) {
  bool result = false;
  for (int drive = 0; drive < kDeviceNumbers; ++drive) {
    // The buffer's owner comes first, so the handle is closed before the
    // buffer goes back to the heap.
    HeapBuffer request;
    // Refused, or its version query failed, in the first SMART strategy:
    // it would be skipped here too.
    if (drives.SmartKnownToFail(drive)) continue;
    UniqueHandle device = drives.Open(drive, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, PhysicalDrives::Learn::No);
    if (!device) continue;

    GETVERSIONINPARAMS version;
    std::memset(&version, 0, sizeof version);
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), SMART_GET_VERSION, nullptr, 0, &version, sizeof version, &returned,
                         nullptr)) {
      continue;
    }
    // Without the buffer the drive cannot be asked: it is skipped.
    if (!request.allocate(kBufferSize)) continue;
    // The heap gave zeros: only the command is set, every other member
    // (the drive number included) stays 0.
    request.as<SENDCMDINPARAMS>()->irDriveRegs.bCommandReg = kIdentifyDevice;
    if (!DeviceIoControl(device.get(), SMART_RCV_DRIVE_DATA, request.get(), sizeof(SENDCMDINPARAMS), request.get(),
                         kBufferSize, &returned, nullptr)) {
      continue;
    }
    uint32_t identify[kIdentifyWords];
    WidenIdentifyRecord(request.as<unsigned char>() + offsetof(SENDCMDOUTPARAMS, bBuffer), identify);
    StoreIdentifyStrings(identify);
    if (DiskSerial[0] != '\0') result = true;
  }
  return result;
}
