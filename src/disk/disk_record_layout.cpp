// The disk records as the library reads and builds them, byte by byte. The
// checks hold for the SDK's declarations and for the stand-in's, so both
// builds send and read the same bytes.
#include <cstddef>

#include "disk/disk_records.h"
#include "platform_api.h"

// The zero-rights reader passes this size as its input length. Two 4-byte enums and one byte of
// parameters make 9, padded to 12.
static_assert(sizeof(STORAGE_PROPERTY_QUERY) == 12, "STORAGE_PROPERTY_QUERY is 12 bytes");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset) == 16, "ProductIdOffset at byte 16");
static_assert(offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset) == 24, "SerialNumberOffset at byte 24");
// ReadOffset copies exactly four bytes into an int32_t, so a field of another width would be
// misread.
static_assert(sizeof(STORAGE_DEVICE_DESCRIPTOR::ProductIdOffset) == 4, "a 32-bit offset");
static_assert(sizeof(STORAGE_DEVICE_DESCRIPTOR::SerialNumberOffset) == 4, "a 32-bit offset");

static_assert(sizeof(GETVERSIONINPARAMS) == 24, "GETVERSIONINPARAMS is 24 bytes");
static_assert(offsetof(GETVERSIONINPARAMS, bIDEDeviceMap) == 3, "bIDEDeviceMap at byte 3");

static_assert(sizeof(IDEREGS) == 8, "IDEREGS is 8 bytes");
static_assert(offsetof(IDEREGS, bDriveHeadReg) == 5, "bDriveHeadReg at byte 5");
static_assert(offsetof(IDEREGS, bCommandReg) == 6, "bCommandReg at byte 6");

// 4 + 8 + 1 + 3 + 16 + 1 bytes; unpacked it would round up to 36. The SMART heap reader sends all
// 33, the miniport request leaves out bBuffer and sends 32.
static_assert(sizeof(SENDCMDINPARAMS) == 33, "SENDCMDINPARAMS is 33 bytes, packed");
static_assert(offsetof(SENDCMDINPARAMS, cBufferSize) == 0, "cBufferSize first");
static_assert(offsetof(SENDCMDINPARAMS, irDriveRegs) == 4, "irDriveRegs at byte 4");
static_assert(offsetof(SENDCMDINPARAMS, bDriveNumber) == 12, "bDriveNumber at byte 12");
static_assert(offsetof(SENDCMDINPARAMS, bBuffer) == 32, "bBuffer at byte 32");

static_assert(sizeof(DRIVERSTATUS) == 12, "DRIVERSTATUS is 12 bytes");
// Padding to 20 would raise both answer sizes by three.
static_assert(sizeof(SENDCMDOUTPARAMS) == 17, "SENDCMDOUTPARAMS is 17 bytes, packed");
// The IDENTIFY record is read from here; behind the miniport's 28-byte header that is byte 44.
static_assert(offsetof(SENDCMDOUTPARAMS, bBuffer) == 16, "the data at byte 16");

static_assert(sizeof(SRB_IO_CONTROL) == 28, "SRB_IO_CONTROL is 28 bytes");
static_assert(offsetof(SRB_IO_CONTROL, Signature) == 4, "Signature at byte 4");
static_assert(offsetof(SRB_IO_CONTROL, Length) == 24, "Length at byte 24");

// 4 + 8 + 8 * 256 * 2 bytes, with no padding, since the words start at the even byte 12.
static_assert(sizeof(LegacyPortResult) == 4108, "LegacyPortResult is 4108 bytes");
static_assert(offsetof(LegacyPortResult, DrivePresent) == 4, "DrivePresent at byte 4");
static_assert(offsetof(LegacyPortResult, DriveIdentify) == 12, "DriveIdentify at byte 12");

static_assert(kSmartAnswerSize == 528 && kMiniportAnswerSize == 529, "the two answer sizes");

// Bits 14 and 15 of a control code name the access its handle needs: none here, so a drive opened
// with zero rights can be asked.
static_assert(IOCTL_STORAGE_QUERY_PROPERTY == 0x2D1400, "IOCTL_STORAGE_QUERY_PROPERTY");
static_assert(SMART_GET_VERSION == 0x74080, "SMART_GET_VERSION");
// Both access bits are set (0xC000), hence the open with GENERIC_READ and GENERIC_WRITE.
static_assert(SMART_RCV_DRIVE_DATA == 0x7C088, "SMART_RCV_DRIVE_DATA");
static_assert(IOCTL_SCSI_MINIPORT == 0x4D008, "IOCTL_SCSI_MINIPORT");
