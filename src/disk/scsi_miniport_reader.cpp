// Strategy 3: the miniport's identify request through each SCSI port, for
// drives 0 and 1 of the port.
#include <cstdio>
#include <cstring>

#include "disk/disk_records.h"
#include "platform/unique_handle.h"
#include "platform_api.h"
#include "probe/velquor_probe.h"

namespace {

// The request and its answer share one buffer: an SRB_IO_CONTROL, then the
// SENDCMDINPARAMS going in and the SENDCMDOUTPARAMS coming back.
constexpr size_t kCommandAt = sizeof(SRB_IO_CONTROL);
constexpr DWORD kRequestSize = sizeof(SRB_IO_CONTROL) + sizeof(SENDCMDINPARAMS) - 1;
constexpr DWORD kBufferSize = sizeof(SRB_IO_CONTROL) + kMiniportAnswerSize;
constexpr size_t kIdentifyAt = kCommandAt + offsetof(SENDCMDOUTPARAMS, bBuffer);
// Byte 54 of the record, the first stored byte of the model field: 0 when
// no drive answered.
constexpr size_t kModelFirstByteAt = kIdentifyAt + 54;
static_assert(kCommandAt == 28 && kRequestSize == 60 && kBufferSize == 557, "the request's sizes");
static_assert(kIdentifyAt == 44 && kModelFirstByteAt == 98, "where the answer's record stands");

void BuildRequest(unsigned char* buffer, int drive) {
  SRB_IO_CONTROL srb;
  std::memset(&srb, 0, sizeof srb);
  srb.HeaderLength = sizeof(SRB_IO_CONTROL);
  std::memcpy(srb.Signature, "SCSIDISK", sizeof srb.Signature);
  srb.Timeout = kMiniportTimeoutSeconds;
  srb.ControlCode = kMiniportIdentify;
  srb.ReturnCode = 0;
  srb.Length = kMiniportAnswerSize;
  std::memcpy(buffer, &srb, sizeof srb);

  SENDCMDINPARAMS command;
  std::memset(&command, 0, sizeof command);
  command.cBufferSize = 0;
  command.irDriveRegs.bCommandReg = kIdentifyDevice;
  command.bDriveNumber = static_cast<BYTE>(drive);
  std::memcpy(buffer + kCommandAt, &command, sizeof(SENDCMDINPARAMS) - 1);
}

}  // namespace

bool CVelquor::ReadIdeDriveAsScsiDriveInNT() {
  bool result = false;
  for (int port = 0; port < kDeviceNumbers; ++port) {
    char name[32];
    std::snprintf(name, sizeof name, "\\\\.\\Scsi%d:", port);
    UniqueHandle device(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!device) continue;

    for (int drive = 0; drive < 2; ++drive) {
      alignas(SRB_IO_CONTROL) unsigned char buffer[kBufferSize];
      std::memset(buffer, 0, sizeof buffer);
      BuildRequest(buffer, drive);
      DWORD returned = 0;
      if (!DeviceIoControl(device.get(), IOCTL_SCSI_MINIPORT, buffer, kRequestSize, buffer, kBufferSize, &returned,
                           nullptr)) {
        continue;
      }
      if (buffer[kModelFirstByteAt] == 0) continue;
      uint32_t identify[kIdentifyWords];
      WidenIdentifyRecord(buffer + kIdentifyAt, identify);
      StoreIdentifyStrings(identify);
      if (DiskSerial[0] != '\0') result = true;
    }
  }
  return result;
}
