// Disks: the whole disks of /sys/block without loop, ram, zram,
// device-mapper, md, CD and floppy devices: the fixed ones first, then the
// removable ones (card readers), each in the order of their device numbers. Each becomes one physical drive whose storage query answers
// with the kernel's serial and model.
#include <algorithm>
#include <tuple>

#include "live/live_snapshot.h"

namespace linux_platform::live {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsWholeDiskName(const std::string& name) {
  for (const char* skipped : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"}) {
    if (StartsWith(name, skipped)) return false;
  }
  // The boot and replay-protected areas of an eMMC are listed as disks of their own.
  if (StartsWith(name, "mmcblk") && (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos)) {
    return false;
  }
  return true;
}

bool PathHas(const std::string& path, const std::string& component_prefix) {
  return path.find("/" + component_prefix) != std::string::npos;
}

// The transport as Win32_DiskDrive names it and the storage bus of the
// descriptor: SATA and PATA disks are "IDE" there, NVMe and virtio disks
// "SCSI" (their drivers are storport miniports), USB disks "USB".
void ClassifyTransport(const std::string& name, const std::optional<std::string>& device_path, DiskFacts& disk) {
  const std::string path = device_path.value_or("");
  if (PathHas(path, "usb")) {
    disk.interface_type = "USB";
    disk.bus_type = 0x07;  // BusTypeUsb
  } else if (StartsWith(name, "nvme") || PathHas(path, "nvme")) {
    disk.interface_type = "SCSI";
    disk.bus_type = 0x11;  // BusTypeNvme
  } else if (PathHas(path, "ata")) {
    disk.interface_type = "IDE";
    disk.bus_type = 0x0B;  // BusTypeSata
  } else if (PathHas(path, "virtio")) {
    disk.interface_type = "SCSI";
    disk.bus_type = 0x01;  // BusTypeScsi
  } else if (PathHas(path, "host")) {
    disk.interface_type = "SCSI";
    disk.bus_type = 0x01;
  } else if (StartsWith(name, "mmcblk")) {
    disk.bus_type = 0x0C;  // BusTypeSd; Windows gives its readers no interface type that one can rely on
  }
}

std::optional<std::string> ReadSerial(KernelFiles& files, const std::string& block, const std::string& dev) {
  // NVMe controllers and some SCSI disks give it as an attribute of the
  // device, virtio disks as one of the block device.
  for (const std::string& path : {block + "/device/serial", block + "/serial"}) {
    if (const auto& text = files.Read(path)) {
      if (auto serial = TrimmedValue(*text)) return serial;
    }
  }
  if (const auto& page = files.Read(block + "/device/vpd_pg80")) {
    if (auto serial = ParseVpdSerial(*page)) return serial;
  }
  if (!dev.empty()) {
    if (const auto& entry = files.Read("/run/udev/data/b" + dev)) {
      if (auto serial = ParseUdevProperty(*entry, "ID_SERIAL_SHORT")) return serial;
    }
  }
  return std::nullopt;
}

// The storage query's answer gives each string as hexadecimal pairs, which
// the library's decoding turns back into the bytes whatever they look like
// (a plain "4142" would be read as hexadecimal). The serial is decoded with
// its byte pairs exchanged, so it is laid out exchanged. A text that is
// not printable ASCII is left out: it would decode to nothing on Windows.
std::string DescriptorString(const std::string& text, bool exchanged) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return "";
  }
  std::string bytes = text;
  if (exchanged) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
    hex.push_back(digits[static_cast<unsigned char>(c) & 0xF]);
  }
  return hex;
}

}  // namespace

std::vector<DiskFacts> ReadDisks(KernelFiles& files) {
  struct Found {
    std::tuple<bool, uint32_t, uint32_t> order;  // removable, major, minor
    DiskFacts disk;
  };
  std::vector<Found> found;
  for (const std::string& name : files.List("/sys/block")) {
    if (!IsWholeDiskName(name)) continue;
    const std::string block = "/sys/block/" + name;
    const auto& dev_text = files.Read(block + "/dev");
    const auto number = dev_text ? ParseDeviceNumber(*dev_text) : std::nullopt;
    if (!number) continue;  // not a block device the kernel describes
    const std::string dev = std::to_string(number->first) + ":" + std::to_string(number->second);
    DiskFacts disk;
    disk.name = name;
    disk.serial = ReadSerial(files, block, dev);
    if (const auto& model = files.Read(block + "/device/model")) disk.model = TrimmedValue(*model);
    ClassifyTransport(name, files.Resolve(block), disk);
    const auto& removable = files.Read(block + "/removable");
    const bool is_removable = removable && ParseNumber(*removable).value_or(0) != 0;
    found.push_back({{is_removable, number->first, number->second}, std::move(disk)});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
  std::vector<DiskFacts> disks;
  for (Found& f : found) disks.push_back(std::move(f.disk));
  return disks;
}

void FillStorage(const std::vector<DiskFacts>& disks, Machine& machine) {
  for (size_t i = 0; i < disks.size() && i < StorageModel::kDevices; ++i) {
    PhysicalDriveModel drive;
    // The IDENTIFY routes need a drive opened for reading and writing
    // (administrators on Windows); this source gives them no record.
    drive.opens_read_write = false;
    DescriptorModel descriptor;
    if (disks[i].model) descriptor.product = DescriptorString(*disks[i].model, false);
    if (disks[i].serial) descriptor.serial = DescriptorString(*disks[i].serial, true);
    descriptor.bus_type = disks[i].bus_type;
    drive.descriptor = descriptor;
    machine.storage.physical_drives[i] = drive;
  }
}

}  // namespace linux_platform::live
