// One reading of the running machine, filled area by area as the stand-in's
// calls ask for them, into the same machine model that profiles fill. The
// facts that several areas share (the disks, the network interfaces) are
// read once and kept beside the model.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "live/kernel_files.h"
#include "live/system_queries.h"
#include "runtime.h"

namespace standin::live {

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
  explicit Snapshot(const std::string& root);  // the folder on disk
  explicit Snapshot(std::shared_ptr<FileTree> tree);
  // The model with `area` filled in (and every area filled before).
  std::shared_ptr<const Machine> With(runtime::ModelArea area);
  std::shared_ptr<const Machine> WithEverything();

  const std::vector<DiskFacts>& Disks();
  const std::vector<InterfaceFacts>& Interfaces();
  KernelFiles& files() { return files_; }

 private:
  KernelFiles files_;
  SystemQueries queries_;
  std::shared_ptr<Machine> machine_;
  std::set<runtime::ModelArea> filled_;
  std::optional<std::vector<DiskFacts>> disks_;
  std::optional<std::vector<InterfaceFacts>> interfaces_;

};

// A device's name in the system's PCI or USB ids list (device_names.cpp).
std::optional<std::string> PciDeviceName(KernelFiles& files, uint16_t vendor, uint16_t device);
std::optional<std::string> UsbDeviceName(KernelFiles& files, uint16_t vendor, uint16_t product);

// The readers of each area (live_storage.cpp, live_network.cpp, live_desktop.cpp).
std::vector<DiskFacts> ReadDisks(KernelFiles& files);
std::vector<InterfaceFacts> ReadInterfaces(KernelFiles& files);
void FillStorage(const std::vector<DiskFacts>& disks, Machine& machine);
void FillNetwork(const std::vector<InterfaceFacts>& interfaces, Machine& machine);
void FillSystem(KernelFiles& files, Machine& machine);
void FillProcessor(KernelFiles& files, Machine& machine);
void FillDisplay(KernelFiles& files, Machine& machine);
void FillDrives(KernelFiles& files, SystemQueries& queries, Machine& machine);
void FillWmi(KernelFiles& files, const std::vector<DiskFacts>& disks, Machine& machine);
void FillWlan(SystemQueries& queries, const std::vector<InterfaceFacts>& interfaces, Machine& machine);

}  // namespace standin::live
