// One reading of the running machine, filled area by area as the platform's
// calls ask for them, into the same machine model that profiles fill. The
// facts that several areas share (the disks, the network interfaces) are
// read once and kept beside the model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/kernel_files.h"
#include "live/system_queries.h"
#include "machine/machine.h"
#include "machine/model_area.h"

namespace linux_platform::live {

struct DiskFacts {
  std::string name;  // "sda", "nvme0n1", "vda"
  std::optional<std::string> serial;
  std::optional<std::string> model;
  std::optional<std::string> interface_type;  // as Win32_DiskDrive reports the transport
  uint32_t bus_type = 0;                      // STORAGE_BUS_TYPE
};

enum class DeviceBus { None, Pci, Usb, Other };

struct InterfaceFacts {
  std::string name;  // "eth0", "wlp2s0"
  uint32_t ifindex = 0;
  std::optional<uint32_t> hardware_type;  // ARPHRD_*
  std::vector<uint8_t> address;
  bool wireless = false;
  DeviceBus bus = DeviceBus::None;
  std::string instance_id;  // the device instance id Windows would give it
  // What Windows would show as the adapter's description: the device's name
  // in the PCI or USB ids list, else the interface name.
  std::string description;
};

// The adapter name of an interface: a GUID text made of the bytes of its
// name (at most 15, padded with zeros), so that it is the same on every
// boot and for every call: "eth0" gives {65746830-0000-0000-0000-000000000000}.
std::string AdapterGuidText(const std::string& interface_name);
GuidModel AdapterGuid(const std::string& interface_name);

class Snapshot {
 public:
  // `with_names`: whether the adapters' descriptions are looked up in the
  // PCI and USB ids lists (a call that returns no description skips them).
  explicit Snapshot(const std::string& root, bool with_names = true);  // the folder on disk
  explicit Snapshot(std::shared_ptr<FileTree> tree, bool with_names = true);
  // The model with `area` filled in (and every area filled before).
  std::shared_ptr<const Machine> With(ModelArea area);
  std::shared_ptr<const Machine> WithEverything();
  // The whole model, moved out of a snapshot that is done with: a reading
  // kept as a value spares a copy of every key and value.
  Machine TakeEverything() &&;

  const std::vector<DiskFacts>& Disks();
  const std::vector<InterfaceFacts>& Interfaces();
  KernelFiles& files() { return files_; }

 private:
  KernelFiles files_;
  SystemQueries queries_;
  bool with_names_ = true;
  std::shared_ptr<Machine> machine_;
  uint32_t filled_ = 0;  // a bit per ModelArea filled in
  std::optional<std::vector<DiskFacts>> disks_;
  std::optional<std::vector<InterfaceFacts>> interfaces_;

};

// A device's name in the system's PCI or USB ids list (device_names.cpp).
std::optional<std::string> PciDeviceName(KernelFiles& files, uint16_t vendor, uint16_t device);
std::optional<std::string> UsbDeviceName(KernelFiles& files, uint16_t vendor, uint16_t product);
// The name of the kind of a device of the virtio bus ("Virtio Block
// Device"), given its folder below /sys/devices; nothing for another device.
std::optional<std::string> VirtioDeviceName(KernelFiles& files, const std::string& virtio_device);

// The readers of each area (live_storage.cpp, live_network.cpp, live_desktop.cpp).
std::vector<DiskFacts> ReadDisks(KernelFiles& files, SystemQueries& queries);
std::vector<InterfaceFacts> ReadInterfaces(KernelFiles& files, SystemQueries& queries, bool with_names);

// /proc/self/mounts is read whole up to this size, by every area that reads it.
inline constexpr size_t kMountsFileLimit = 1024 * 1024;
// Loop, RAM, optical, floppy and network block devices ("loop0", "sr0"),
// which hold no disk.
bool HoldsNoDisk(const std::string& block_name);
// The block device of /sys/devices that a mounted filesystem lies on
// (a partition, a disk, a device-mapper or md device); nothing for a
// filesystem on none (overlay, tmpfs, proc).
std::optional<std::string> MountedBlockDevice(KernelFiles& files, SystemQueries& queries, const MountEntry& mount);
void FillStorage(const std::vector<DiskFacts>& disks, Machine& machine);
void FillNetwork(const std::vector<InterfaceFacts>& interfaces, Machine& machine);
void FillSystem(KernelFiles& files, Machine& machine);
void FillProcessor(KernelFiles& files, Machine& machine);
void FillDisplay(KernelFiles& files, Machine& machine);
void FillDrives(KernelFiles& files, SystemQueries& queries, Machine& machine);
void FillWmi(KernelFiles& files, const std::vector<DiskFacts>& disks, Machine& machine);
void FillWlan(SystemQueries& queries, const std::vector<InterfaceFacts>& interfaces, Machine& machine);

}  // namespace linux_platform::live
