// Profile section "storage": the physical drives, the SCSI ports, the legacy
// port driver and the process's priority class.
//
//   "storage": {
//     "physical_drives": [{
//       "number": 0, "opens_without_rights": true, "opens_read_write": true,
//       "descriptor": {"vendor": "", "product": "...", "revision": "...", "serial": "...",
//                      "bus_type": 11, "removable": false}   or {"bytes": "28 00 00 00 ..."},
//       "smart_version": {"fails": false, "version": 1, "revision": 1,
//                         "ide_device_map": 1, "capabilities": 7},
//       "identify": {"serial": "...", "model": "..."}   or {"words": [256 numbers]}
//     }],
//     "scsi_ports": [{"number": 0, "drives": [{"drive": 0, "identify": {...}}, {"drive": 1, "fails": true}]}],
//     "legacy_port": {"opens": true, "channel_present": "01 00 00 00",
//                     "drive_present": "01 00 00 00 00 00 00 00",
//                     "identify": [{"position": 0, "serial": "...", "model": "..."}]},
//     "priority_class": 32
//   }
#include <algorithm>
#include <set>

#include "profile_node.h"

namespace linux_platform {
namespace {

constexpr size_t kSerialCharacters = 20;
constexpr size_t kModelCharacters = 40;

int DeviceNumber(ProfileNode& item, const std::string& key, int count, std::set<int>& seen) {
  ProfileNode node = item.Child(key);
  const int n = static_cast<int>(node.AsUnsigned(static_cast<uint64_t>(count - 1)));
  if (!seen.insert(n).second) node.Fail("number " + std::to_string(n) + " is given twice");
  return n;
}

// The members of an IDENTIFY record in `node` (which may hold other keys of
// its own): "serial" and "model", or "words".
IdentifyModel ReadIdentify(ProfileNode& node) {
  IdentifyModel identify;
  if (node.Has("words")) {
    if (node.Has("serial") || node.Has("model")) node.Fail("give either words or serial and model");
    ProfileNode words = node.Child("words");
    const std::vector<ProfileNode> items = words.AsItems();
    if (items.size() != 256) words.Fail("an IDENTIFY record has 256 words");
    std::array<uint16_t, 256> record{};
    for (size_t i = 0; i < items.size(); ++i) record[i] = static_cast<uint16_t>(items[i].AsUnsigned(0xFFFF));
    identify.words = record;
    return identify;
  }
  if (node.Has("serial")) {
    ProfileNode serial = node.Child("serial");
    identify.serial = serial.AsString();
    if (identify.serial.size() > kSerialCharacters) serial.Fail("a serial has at most 20 characters");
  }
  if (node.Has("model")) {
    ProfileNode model = node.Child("model");
    identify.model = model.AsString();
    if (identify.model.size() > kModelCharacters) model.Fail("a model has at most 40 characters");
  }
  return identify;
}

IdentifyModel ReadIdentifyObject(ProfileNode node) {
  IdentifyModel identify = ReadIdentify(node);
  node.Finish();
  return identify;
}

DescriptorModel ReadDescriptor(ProfileNode node) {
  DescriptorModel d;
  if (node.Has("bytes")) {
    for (const char* other : {"vendor", "product", "revision", "serial", "bus_type", "removable"}) {
      if (node.Has(other)) node.Fail("give either bytes or the descriptor's members");
    }
    d.bytes = node.Child("bytes").AsBytes();
  } else {
    d.vendor = node.String("vendor", d.vendor);
    d.product = node.String("product", d.product);
    d.revision = node.String("revision", d.revision);
    d.serial = node.String("serial", d.serial);
    d.bus_type = static_cast<uint32_t>(node.Unsigned("bus_type", d.bus_type, 0x7F));
    d.removable = node.Bool("removable", d.removable);
  }
  node.Finish();
  return d;
}

SmartVersionModel ReadSmartVersion(ProfileNode node) {
  SmartVersionModel v;
  v.fails = node.Bool("fails", v.fails);
  v.version = static_cast<uint8_t>(node.Unsigned("version", v.version, 0xFF));
  v.revision = static_cast<uint8_t>(node.Unsigned("revision", v.revision, 0xFF));
  v.ide_device_map = static_cast<uint8_t>(node.Unsigned("ide_device_map", v.ide_device_map, 0xFF));
  v.capabilities = static_cast<uint32_t>(node.Unsigned("capabilities", v.capabilities));
  node.Finish();
  return v;
}

template <size_t N>
std::array<uint8_t, N> ReadFixedBytes(ProfileNode node, const char* what) {
  const std::vector<uint8_t> bytes = node.AsBytes();
  if (bytes.size() != N) node.Fail(std::string(what) + " has " + std::to_string(N) + " bytes");
  std::array<uint8_t, N> out{};
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

void ReadPhysicalDrives(ProfileNode& section, StorageModel& storage) {
  std::set<int> seen;
  for (ProfileNode& item : section.Items("physical_drives")) {
    const int n = DeviceNumber(item, "number", StorageModel::kDevices, seen);
    PhysicalDriveModel drive;
    drive.opens_without_rights = item.Bool("opens_without_rights", drive.opens_without_rights);
    drive.opens_read_write = item.Bool("opens_read_write", drive.opens_read_write);
    if (item.Has("descriptor")) drive.descriptor = ReadDescriptor(item.Child("descriptor"));
    if (item.Has("smart_version")) drive.smart_version = ReadSmartVersion(item.Child("smart_version"));
    if (item.Has("identify")) drive.identify = ReadIdentifyObject(item.Child("identify"));
    item.Finish();
    storage.physical_drives[n] = drive;
  }
}

void ReadScsiPorts(ProfileNode& section, StorageModel& storage) {
  std::set<int> seen;
  for (ProfileNode& item : section.Items("scsi_ports")) {
    const int n = DeviceNumber(item, "number", StorageModel::kDevices, seen);
    ScsiPortModel port;
    std::set<int> drives_seen;
    for (ProfileNode& entry : item.Items("drives")) {
      const int d = DeviceNumber(entry, "drive", 2, drives_seen);
      MiniportDriveModel& drive = port.drives[d];
      drive.fails = entry.Bool("fails", drive.fails);
      if (entry.Has("identify")) drive.identify = ReadIdentifyObject(entry.Child("identify"));
      entry.Finish();
    }
    item.Finish();
    storage.scsi_ports[n] = port;
  }
}

void ReadLegacyPort(ProfileNode node, StorageModel& storage) {
  LegacyPortModel& legacy = storage.legacy_port;
  legacy.opens = node.Bool("opens", legacy.opens);
  if (node.Has("channel_present")) legacy.channel_present = ReadFixedBytes<4>(node.Child("channel_present"), "channel_present");
  if (node.Has("drive_present")) legacy.drive_present = ReadFixedBytes<8>(node.Child("drive_present"), "drive_present");
  std::set<int> seen;
  for (ProfileNode& item : node.Items("identify")) {
    const int position = DeviceNumber(item, "position", 8, seen);
    legacy.identify[position] = ReadIdentify(item);
    item.Finish();
  }
  node.Finish();
}

}  // namespace

void LoadStorageSection(ProfileNode& section, Machine& machine) {
  StorageModel& storage = machine.storage;
  ReadPhysicalDrives(section, storage);
  ReadScsiPorts(section, storage);
  if (section.Has("legacy_port")) ReadLegacyPort(section.Child("legacy_port"), storage);
  if (section.Has("priority_class")) {
    ProfileNode node = section.Child("priority_class");
    const uint64_t value = node.AsUnsigned();
    const std::set<uint64_t> classes = {0x20, 0x40, 0x80, 0x100, 0x4000, 0x8000};
    if (classes.count(value) == 0) node.Fail("not a priority class");
    storage.priority_class = static_cast<uint32_t>(value);
  }
}

}  // namespace linux_platform
