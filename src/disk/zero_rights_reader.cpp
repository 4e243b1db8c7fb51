// Strategy 1: the storage stack's device descriptor of each physical drive,
// which any user may ask for (the drive is opened without access rights).
#include <cstring>

#include "disk/descriptor_string.h"
#include "disk/disk_records.h"
#include "disk/physical_drives.h"
#include "disk/serial_acceptance.h"
#include "platform/unique_handle.h"
#include "platform_api.h"
#include "probe/text.h"
#include "probe/velquor_probe.h"

namespace {

int32_t ReadOffset(const char* descriptor, size_t at) {
  int32_t offset = 0;
  std::memcpy(&offset, descriptor + at, sizeof offset);
  return offset;
}

}  // namespace

bool CVelquor::ReadPhysicalDriveInNTWithZeroRights() {
  PhysicalDrives drives(PhysicalDrives::Followed::ByNone);
  return ReadPhysicalDriveInNTWithZeroRights(drives);
}

bool CVelquor::ReadPhysicalDriveInNTWithZeroRights(PhysicalDrives& drives) {
  bool result = false;
  // Every drive is asked, also after one has given the serial: only the
  // first that passes is stored.
  for (int drive = 0; drive < kDeviceNumbers; ++drive) {
    // Why a drive did not open matters only while no serial is stored:
    // once one is, no later strategy runs.
    const auto learn = DiskSerial[0] == '\0' ? PhysicalDrives::Learn::Yes : PhysicalDrives::Learn::No;
    UniqueHandle device = drives.Open(drive, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, learn);
    if (!device) continue;

    STORAGE_PROPERTY_QUERY query;
    std::memset(&query, 0, sizeof query);
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    alignas(STORAGE_DEVICE_DESCRIPTOR) char descriptor[kDescriptorBufferSize];
    std::memset(descriptor, 0, sizeof descriptor);
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, descriptor,
                         sizeof descriptor, &returned, nullptr)) {
      continue;
    }

    char product[kDescriptorTextRoom];
    char serial[kDescriptorTextRoom];
    std::memset(product, 0, sizeof product);
    std::memset(serial, 0, sizeof serial);
    const int32_t product_offset = ReadOffset(descriptor, offsetof(STORAGE_DEVICE_DESCRIPTOR, ProductIdOffset));
    const int32_t serial_offset = ReadOffset(descriptor, offsetof(STORAGE_DEVICE_DESCRIPTOR, SerialNumberOffset));
    if (product_offset > 0) DecodeDescriptorString(descriptor, product_offset, 0, product);
    if (serial_offset > 0) DecodeDescriptorString(descriptor, serial_offset, 1, serial);

    if (DiskSerial[0] == '\0' && SerialWorkBufferPasses(serial)) {
      CopyBounded(DiskSerial, serial);
      CopyBounded(DiskModel, product);
    }
    if (DiskSerial[0] != '\0') result = true;
  }
  return result;
}
