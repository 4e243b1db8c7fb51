// Disks: the whole disks of /sys/block without loop, ram, zram,
// device-mapper, md, CD and floppy devices. First the disk that holds the
// root filesystem (through its partition, and through device-mapper and md
// to the disks below them), then the other internal disks, then USB and
// removable ones; within each group by serial, so that the order does not
// depend on the order in which the kernel probed them. Each becomes one
// physical drive whose storage query answers with the disk's serial and
// model: an ATA disk's as its IDENTIFY data has them in full, an NVMe
// disk's as its controller gives them.
#include <algorithm>
#include <set>
#include <tuple>

#include "live/live_snapshot.h"

namespace linux_platform::live {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The storage buses of the descriptor (STORAGE_BUS_TYPE).
constexpr uint32_t kBusTypeScsi = 0x01, kBusTypeUsb = 0x07, kBusTypeSata = 0x0B, kBusTypeSd = 0x0C,
                   kBusTypeNvme = 0x11;

bool IsWholeDiskName(const std::string& name) {
  if (HoldsNoDisk(name) || StartsWith(name, "dm-") || StartsWith(name, "md")) return false;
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
    disk.bus_type = kBusTypeUsb;
  } else if (StartsWith(name, "nvme") || PathHas(path, "nvme")) {
    disk.interface_type = "SCSI";
    disk.bus_type = kBusTypeNvme;
  } else if (PathHas(path, "ata")) {
    disk.interface_type = "IDE";
    disk.bus_type = kBusTypeSata;
  } else if (PathHas(path, "virtio")) {
    disk.interface_type = "SCSI";
    disk.bus_type = kBusTypeScsi;
  } else if (PathHas(path, "host")) {
    disk.interface_type = "SCSI";
    disk.bus_type = kBusTypeScsi;
  } else if (StartsWith(name, "mmcblk")) {
    disk.bus_type = kBusTypeSd;  // Windows gives its readers no interface type that one can rely on
  }
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::optional<std::string> FirstTrimmed(KernelFiles& files, std::initializer_list<std::string> paths) {
  for (const std::string& path : paths) {
    if (const auto& text = files.Read(path)) {
      if (auto value = TrimmedValue(*text)) return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> UdevProperty(KernelFiles& files, const std::string& dev, const char* key) {
  const auto& entry = files.Read("/run/udev/data/b" + dev);
  if (!entry) return std::nullopt;
  return ParseUdevProperty(*entry, key);
}

// An ATA disk: the IDENTIFY data of the ATA Information page has the full
// texts; else udev's database, which ata_id filled from the same data;
// else sysfs: a serial attribute of the device where its driver gives one,
// the unit serial page, and the SCSI model, which holds 16 characters.
void ReadAtaTexts(KernelFiles& files, const std::string& block, const std::string& dev, DiskFacts& disk) {
  std::optional<AtaIdentity> identity;
  if (const auto& page = files.Read(block + "/device/vpd_pg89")) identity = ParseAtaInformationPage(*page);
  if (identity) {
    disk.serial = identity->serial;
    disk.model = identity->model;
  }
  if (!disk.serial) disk.serial = UdevProperty(files, dev, "ID_SERIAL_SHORT");
  if (!disk.model) {
    if (auto encoded = UdevProperty(files, dev, "ID_MODEL_ENC")) disk.model = DecodeUdevValue(*encoded);
  }
  if (!disk.serial) disk.serial = FirstTrimmed(files, {block + "/device/serial"});
  if (!disk.serial) {
    if (const auto& page = files.Read(block + "/device/vpd_pg80")) disk.serial = ParseVpdSerial(*page);
  }
  if (!disk.model) disk.model = FirstTrimmed(files, {block + "/device/model"});
}

// An NVMe namespace: its controller's texts. The block device's `device`
// link leads to the controller (nvme0), or with native multipath to the
// subsystem, whose controllers are listed in it.
void ReadNvmeTexts(KernelFiles& files, const std::string& name, const std::string& block, DiskFacts& disk) {
  std::vector<std::string> controllers = {block + "/device"};
  if (const auto device = files.Resolve(block + "/device")) {
    for (const std::string& entry : files.List(*device)) {
      if (entry.size() > 4 && StartsWith(entry, "nvme") &&
          std::all_of(entry.begin() + 4, entry.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        controllers.push_back(*device + "/" + entry);
      }
    }
  }
  // "nvme0n1" is namespace 1 of controller (or subsystem) 0.
  const size_t n = name.find('n', 4);
  if (n != std::string::npos) controllers.push_back("/sys/class/nvme/" + name.substr(0, n));
  for (const std::string& controller : controllers) {
    if (!disk.serial) disk.serial = FirstTrimmed(files, {controller + "/serial"});
    if (!disk.model) disk.model = FirstTrimmed(files, {controller + "/model"});
  }
}

void ReadOtherTexts(KernelFiles& files, const std::string& block, const std::string& dev, DiskFacts& disk) {
  // Some SCSI disks give the serial as an attribute of the device, virtio
  // disks as one of the block device.
  disk.serial = FirstTrimmed(files, {block + "/device/serial", block + "/serial"});
  if (!disk.serial) {
    if (const auto& page = files.Read(block + "/device/vpd_pg80")) disk.serial = ParseVpdSerial(*page);
  }
  if (!disk.serial) disk.serial = UdevProperty(files, dev, "ID_SERIAL_SHORT");
  disk.model = FirstTrimmed(files, {block + "/device/model"});
  // A virtio disk has no model of its own; Windows names it by its device.
  if (!disk.model) disk.model = VirtioDeviceName(files, block + "/device");
}

// The whole disks below the block device `name`: itself when /sys/block
// lists it (and it has no slaves), the disk whose folder holds it when it
// is a partition, the disks below its slaves when it is a device-mapper or
// md device. Names only: following each link to its end costs a readlink
// per folder on the way.
void CollectWholeDisks(KernelFiles& files, const std::vector<std::string>& whole_disks, const std::string& name,
                       int depth, std::set<std::string>& disks) {
  if (depth > 8 || name.empty() || name.find('/') != std::string::npos) return;
  std::string disk;
  if (std::find(whole_disks.begin(), whole_disks.end(), name) != whole_disks.end()) {
    disk = name;
  } else {
    for (const std::string& candidate : whole_disks) {
      if (files.Exists("/sys/block/" + candidate + "/" + name + "/partition")) disk = candidate;
    }
  }
  if (disk.empty()) return;
  const std::vector<std::string> slaves = files.List("/sys/block/" + disk + "/slaves");
  if (slaves.empty()) {
    disks.insert(disk);
    return;
  }
  for (const std::string& slave : slaves) CollectWholeDisks(files, whole_disks, slave, depth + 1, disks);
}

// The disks that hold the system: those below the root filesystem; where
// the root is not on a block device (a container's overlay), below the
// first filesystem mounted from one, which in a container is the host's
// filesystem that its bind-mounted files (/etc/hosts) come from.
std::set<std::string> SystemDisks(KernelFiles& files, SystemQueries& queries, const std::vector<std::string>& whole_disks) {
  std::set<std::string> disks;
  const auto& mounts = files.Read("/proc/self/mounts", kMountsFileLimit);
  if (!mounts) return disks;
  const std::vector<MountEntry> entries = ParseMounts(*mounts);
  std::vector<const MountEntry*> order;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->mount_point == "/") {
      order.push_back(&*it);  // the last mount on "/" is the one seen
      break;
    }
  }
  for (const MountEntry& entry : entries) order.push_back(&entry);
  for (const MountEntry* entry : order) {
    if (!StartsWith(entry->source, "/dev/")) continue;
    // /dev/mapper/root and /dev/disk/by-uuid/... are links to the device.
    std::string name = BaseName(files.Resolve(entry->source).value_or(entry->source));
    if (!files.Exists("/sys/class/block/" + name)) {
      // "/dev/root" names no device; the mount point's device number tells.
      const auto block = MountedBlockDevice(files, queries, *entry);
      if (!block) continue;
      name = BaseName(*block);
    }
    if (HoldsNoDisk(name)) continue;
    CollectWholeDisks(files, whole_disks, name, 0, disks);
    if (!disks.empty()) break;
  }
  return disks;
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

bool HoldsNoDisk(const std::string& block_name) {
  for (const char* skipped : {"loop", "ram", "zram", "sr", "fd", "nbd"}) {
    if (StartsWith(block_name, skipped)) return true;
  }
  return false;
}

std::optional<std::string> MountedBlockDevice(KernelFiles& files, SystemQueries& queries, const MountEntry& mount) {
  if (!StartsWith(mount.source, "/dev/")) return std::nullopt;
  // /dev/mapper/root and /dev/disk/by-uuid/... are links to the device;
  // "/dev/root" names none, and the mount point's device number tells.
  const auto device = files.Resolve(mount.source);
  if (auto block = files.Resolve("/sys/class/block/" + BaseName(device.value_or(mount.source)))) return block;
  if (const auto number = queries.DeviceNumberOf(mount.mount_point)) return files.Resolve("/sys/dev/block/" + *number);
  return std::nullopt;
}

std::vector<DiskFacts> ReadDisks(KernelFiles& files, SystemQueries& queries) {
  struct Found {
    bool holds_system = false;
    bool external = false;  // USB or removable
    DiskFacts disk;
  };
  const std::vector<std::string> block_devices = files.List("/sys/block");
  const std::set<std::string> system_disks = SystemDisks(files, queries, block_devices);
  std::vector<Found> found;
  for (const std::string& name : block_devices) {
    if (!IsWholeDiskName(name)) continue;
    const std::string block = "/sys/block/" + name;
    const auto& dev_text = files.Read(block + "/dev");
    const auto number = dev_text ? ParseDeviceNumber(*dev_text) : std::nullopt;
    if (!number) continue;  // not a block device the kernel describes
    const std::string dev = std::to_string(number->first) + ":" + std::to_string(number->second);
    Found f;
    DiskFacts& disk = f.disk;
    disk.name = name;
    ClassifyTransport(name, files.Resolve(block), disk);
    if (disk.bus_type == kBusTypeSata) {
      ReadAtaTexts(files, block, dev, disk);
    } else if (disk.bus_type == kBusTypeNvme) {
      ReadNvmeTexts(files, name, block, disk);
    } else {
      ReadOtherTexts(files, block, dev, disk);
    }
    const auto& removable = files.Read(block + "/removable");
    f.external = disk.bus_type == kBusTypeUsb || (removable && ParseNumber(*removable).value_or(0) != 0);
    f.holds_system = system_disks.count(name) != 0;
    found.push_back(std::move(f));
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    // A disk without a serial cannot give one; it goes behind those that can.
    const auto key = [](const Found& f) {
      return std::make_tuple(!f.holds_system, f.external, !f.disk.serial.has_value(), f.disk.serial.value_or(""),
                             f.disk.name);
    };
    return key(a) < key(b);
  });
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
