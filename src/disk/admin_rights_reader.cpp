// Strategy 2: the SMART IDENTIFY command on each physical drive, opened for
// reading and writing (which needs administrator rights).
#include <cstring>

#include "disk/disk_records.h"
#include "disk/physical_drives.h"
#include "platform/unique_handle.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

bool CVelquor::ReadPhysicalDriveInNTWithAdminRights() {
  PhysicalDrives drives(PhysicalDrives::Followed::ByNone);
  return ReadPhysicalDriveInNTWithAdminRights(drives);
}

bool CVelquor::ReadPhysicalDriveInNTWithAdminRights(PhysicalDrives& drives) {
  bool result = false;
  for (int drive = 0; drive < kDeviceNumbers; ++drive) {
    // What this strategy learns matters only while no serial is stored:
    // once one is, the later SMART strategy does not run.
    const auto learn = DiskSerial[0] == '\0' ? PhysicalDrives::Learn::Yes : PhysicalDrives::Learn::No;
    UniqueHandle device = drives.Open(drive, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, learn);
    if (!device) continue;

    // Which IDE devices exist and which are ATAPI devices. The map needs
    // not the call's result (a failed call leaves it 0); the later SMART
    // strategy does, and skips a drive whose query failed here.
    GETVERSIONINPARAMS version;
    std::memset(&version, 0, sizeof version);
    DWORD returned = 0;
    const BOOL answered =
        DeviceIoControl(device.get(), SMART_GET_VERSION, nullptr, 0, &version, sizeof version, &returned, nullptr);
    if (learn == PhysicalDrives::Learn::Yes) drives.NoteVersionQuery(drive, answered != FALSE);
    if (version.bIDEDeviceMap == 0) continue;

    SENDCMDINPARAMS request;
    unsigned char answer[kSmartAnswerSize];
    std::memset(&request, 0, sizeof request);
    std::memset(answer, 0, sizeof answer);
    request.cBufferSize = kIdentifyBytes;
    request.irDriveRegs.bFeaturesReg = 0;
    request.irDriveRegs.bSectorCountReg = 1;
    request.irDriveRegs.bSectorNumberReg = 1;
    request.irDriveRegs.bCylLowReg = 0;
    request.irDriveRegs.bCylHighReg = 0;
    // Master or slave by the lowest bit of the drive number.
    request.irDriveRegs.bDriveHeadReg = static_cast<BYTE>(kDriveHeadBase | ((drive & 1) << 4));
    // Bit drive + 4 of the map marks an ATAPI device (drives 0 to 3 only).
    const bool atapi = ((version.bIDEDeviceMap >> drive) & 0x10) != 0;
    request.irDriveRegs.bCommandReg = atapi ? kIdentifyPacketDevice : kIdentifyDevice;
    request.bDriveNumber = static_cast<BYTE>(drive);

    // The request goes without its one-byte bBuffer, as the driver accepts it.
    if (!DeviceIoControl(device.get(), SMART_RCV_DRIVE_DATA, &request, sizeof request - 1, answer, sizeof answer,
                         &returned, nullptr)) {
      continue;
    }
    uint32_t identify[kIdentifyWords];
    WidenIdentifyRecord(answer + offsetof(SENDCMDOUTPARAMS, bBuffer), identify);
    StoreIdentifyStrings(identify);
    if (DiskSerial[0] != '\0') result = true;
  }
  return result;
}
