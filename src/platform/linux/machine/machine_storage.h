// The modeled machine's disks, SCSI ports and legacy port driver, and the
// priority class of the process (which only the legacy disk reader changes).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/heap_optional.h"

namespace linux_platform {

// An ATA IDENTIFY record. By default it is laid out as a drive fills it:
// 256 words of zeros, the serial in words 10 to 19 and the model in words
// 27 to 46, each filled up with blanks, the first character of a word in
// its high byte. `words`, when given, is the whole record as it stands.
struct IdentifyModel {
  std::string serial;  // at most 20 characters
  std::string model;   // at most 40 characters
  HeapOptional<std::array<uint16_t, 256>> words;
};

// What IOCTL_STORAGE_QUERY_PROPERTY answers. By default a real
// STORAGE_DEVICE_DESCRIPTOR followed by its non-empty strings, each
// NUL-terminated and found through its offset (an empty string has the
// offset 0). `bytes`, when given, is the whole answer as it stands; the
// caller gets as much of it as its buffer holds.
struct DescriptorModel {
  std::string vendor;
  std::string product;
  std::string revision;
  std::string serial;
  uint32_t bus_type = 0x0B;  // BusTypeSata
  bool removable = false;
  std::optional<std::vector<uint8_t>> bytes;
};

// What SMART_GET_VERSION answers.
struct SmartVersionModel {
  bool fails = false;  // the call fails with ERROR_NOT_SUPPORTED
  uint8_t version = 1;
  uint8_t revision = 1;
  uint8_t ide_device_map = 0x01;  // bit n: IDE device n; bit n + 4: it is ATAPI
  uint32_t capabilities = 0x07;   // CAP_ATA_ID_CMD | CAP_ATAPI_ID_CMD | CAP_SMART_CMD
};

// \\.\PhysicalDriveN.
struct PhysicalDriveModel {
  bool opens_without_rights = true;  // CreateFileA with access 0
  bool opens_read_write = true;      // with GENERIC_READ | GENERIC_WRITE (administrators)
  // Absent: the storage query fails with ERROR_INVALID_FUNCTION.
  std::optional<DescriptorModel> descriptor;
  SmartVersionModel smart_version;
  // The IDENTIFY record that SMART_RCV_DRIVE_DATA answers with; absent:
  // the call fails with ERROR_NOT_SUPPORTED.
  std::optional<IdentifyModel> identify;
};

// One drive behind a SCSI port's miniport identify request.
struct MiniportDriveModel {
  bool fails = false;  // the control call fails with ERROR_IO_DEVICE
  // Absent: no device there; the call succeeds with the driver error
  // SMART_NO_IDE_DEVICE and no data.
  std::optional<IdentifyModel> identify;
};

// \\.\ScsiN: (opened for reading and writing).
struct ScsiPortModel {
  std::array<MiniportDriveModel, 2> drives;
};

// \\.\IDE21201.VXD, the legacy IDE port driver of platforms outside the NT
// family, and the record its control code 1 fills: one byte per channel and
// per drive position, and the IDENTIFY record of each position.
struct LegacyPortModel {
  bool opens = false;
  std::array<uint8_t, 4> channel_present{};
  std::array<uint8_t, 8> drive_present{};
  std::array<std::optional<IdentifyModel>, 8> identify;
};

struct StorageModel {
  static constexpr int kDevices = 16;
  // Drive and port numbers 0 to 15; an empty entry does not exist.
  std::array<std::optional<PhysicalDriveModel>, kDevices> physical_drives;
  std::array<std::optional<ScsiPortModel>, kDevices> scsi_ports;
  LegacyPortModel legacy_port;
  // The process's priority class when the machine is set (NORMAL_PRIORITY_CLASS).
  uint32_t priority_class = 0x20;
};

}  // namespace linux_platform
