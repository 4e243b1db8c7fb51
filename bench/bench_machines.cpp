/*
 * Builds machine models in memory by loading the sample desktop and replacing parts of it. The
 * helpers change the given machine in place, and each public builder returns its own by value. An
 * adapter lives in three places that must agree: the adapter list, its Connection key and its
 * numbered driver instance, tied together by the GUID text from AdapterGuid. The variants start
 * from the finished large machine and overwrite the parts that differ.
 */
#include "bench_machines.h"

#include <cstdio>
#include <string>

#include "profile/profile.h"

using linux_platform::AdapterModel;
using linux_platform::Machine;
using linux_platform::RegistryKey;

namespace {

const char kConnectionsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Driver instance flags.
constexpr uint32_t kVirtual = 0x1;
// Bit 0x4 marks a physical adapter: 0x84 & 0x4 is 4, while 0x1 and 0x9 give 0, so the fallback
// walk reads NetCfgInstanceId only from these instances.
constexpr uint32_t kPhysical = 0x84;  // NCF_PHYSICAL | NCF_HAS_UI
constexpr uint32_t kHiddenVirtual = 0x9;

std::string Format(const char* format, int n) {
  char text[128];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// 31 gives a text ending in 1F}. Numbers up to 255 keep the last group at 12 digits.
std::string AdapterGuid(int n) { return Format("{B3E1A7C0-5D2F-4E68-9A1B-0000000000%02X}", n); }
std::string UnrelatedGuid(int n) { return Format("{7C4D2E91-0A3B-4F5C-8D6E-00000000%04X}", n); }

// The number goes into the fifth and sixth address bytes, high byte first, so addresses stay
// distinct up to 65535: 31 gives 02-15-5D-00-00-1F.
AdapterModel Adapter(const std::string& name, const std::string& description, int n, uint32_t type) {
  AdapterModel adapter;
  adapter.name = name;
  adapter.description = description;
  adapter.address = {0x02, 0x15, 0x5D, 0x00, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 0, 0};
  adapter.type = type;
  return adapter;
}

RegistryKey& Connection(Machine& m, const std::string& adapter_name) {
  return m.registry.local_machine.Key(std::string(kConnectionsKey) + "\\" + adapter_name + "\\Connection");
}

// The subkey name is the number in four decimal digits, 7 becoming 0007. A reader counts up from
// 0000 to the subkey count, so callers fill the numbers without gaps.
void AddInstance(Machine& m, int number, const std::string& adapter_name, const std::string& description,
                 uint32_t characteristics) {
  m.registry.local_machine.Key(std::string(kClassKey) + "\\" + Format("%04d", number))
      .SetText("DriverDesc", description)
      .SetText("NetCfgInstanceId", adapter_name)
      .SetNumber("Characteristics", characteristics);
}

// Empties the network adapter class key.
void ClearClassKey(Machine& m) {
  RegistryKey& network = m.registry.local_machine.Key(kClassKey);
  network.subkeys.clear();
  network.values.clear();
}

// 16 drives, each answering the storage query with a product and a serial
// text and the SMART identify request with the same; drive 0 is the
// sample's own when it has one.
void AddSixteenDisks(Machine& m) {
  // A copy, because the loop overwrites slot 0 before it is put back.
  const auto first = m.storage.physical_drives[0];
  for (int d = 0; d < linux_platform::StorageModel::kDevices; ++d) {
    linux_platform::PhysicalDriveModel drive;
    linux_platform::DescriptorModel descriptor;
    descriptor.product = Format("BENCH SSD %02d", d);
    descriptor.serial = Format("S%02dQWERTZUIOP", d);
    drive.descriptor = descriptor;
    linux_platform::IdentifyModel identify;
    identify.serial = descriptor.serial;
    identify.model = descriptor.product;
    drive.identify = identify;
    m.storage.physical_drives[d] = drive;
  }
  if (first) m.storage.physical_drives[0] = first;
}

// The 26 drive letters: two floppies, 14 fixed disks, two CD drives
// without a disc, eight network shares.
void AddTwentySixDrives(Machine& m) {
  m.desktop.drives.clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    linux_platform::DriveModel drive;
    drive.letter = letter;
    if (letter <= 'B') {
      drive.type = 2;  // DRIVE_REMOVABLE
      drive.readable = false;
    } else if (letter <= 'P') {
      drive.type = 3;  // DRIVE_FIXED
      drive.total_bytes = 1000204886016ull;
      // Differs from letter to letter and stays below the total: C is 67 and gets 467 billion
      // bytes, P is 80 and gets 480 billion.
      drive.free_bytes_to_caller = 400000000000ull + static_cast<uint64_t>(letter) * 1000000000ull;
      drive.total_free_bytes = drive.free_bytes_to_caller;
    } else if (letter <= 'R') {
      drive.type = 5;  // DRIVE_CDROM
      drive.readable = false;
    } else {
      drive.type = 4;  // DRIVE_REMOTE
      drive.total_bytes = 4000000000000ull;
      drive.free_bytes_to_caller = 1000000000000ull;
      drive.total_free_bytes = drive.free_bytes_to_caller;
    }
    m.desktop.drives.push_back(drive);
  }
}

// WMI sees the 16 disks: twelve on SCSI or IDE, two on USB, two on 1394.
void AddSixteenWmiDisks(Machine& m) {
  for (auto& c : m.desktop.wmi.classes) {
    if (c.name != "Win32_DiskDrive") continue;
    c.instances.clear();
    for (int d = 0; d < 16; ++d) {
      linux_platform::WmiObject disk;
      linux_platform::WmiValue kind;
      kind.type = linux_platform::WmiValue::Type::String;
      // Disks 0 to 11 alternate, even ones SCSI and odd ones IDE.
      kind.text = d < 12 ? (d % 2 == 0 ? "SCSI" : "IDE") : (d < 14 ? "USB" : "1394");
      linux_platform::WmiValue model;
      model.type = linux_platform::WmiValue::Type::String;
      model.text = Format("BENCH SSD %02d", d);
      disk.properties = {{"InterfaceType", kind}, {"Model", model}};
      c.instances.push_back(disk);
    }
  }
}

void AddFourDisplays(Machine& m) {
  m.desktop.displays.clear();
  for (int n = 1; n <= 4; ++n) {
    linux_platform::DisplayDeviceModel display;
    display.name = Format("\\\\.\\DISPLAY%d", n);
    display.description = n <= 2 ? "NVIDIA GeForce RTX 3060" : "Intel(R) UHD Graphics 770";
    display.state_flags = n == 1 ? 5 : 1;
    m.desktop.displays.push_back(display);
  }
}

// Two WLAN interfaces: the first sees no network, the second twelve.
void AddTwoWlanInterfaces(Machine& m) {
  m.desktop.wlan.service_running = true;
  m.desktop.wlan.interfaces.clear();
  for (int i = 0; i < 2; ++i) {
    linux_platform::WlanInterfaceModel interface;
    interface.guid.data1 = 0x9E8D7C6Bu + static_cast<uint32_t>(i);
    interface.description = i == 0 ? "Intel(R) Wireless-AC 9560 160MHz" : "USB Wireless LAN Card";
    if (i == 1) {
      for (int n = 0; n < 12; ++n) {
        const std::string ssid = Format("Office-%02d", n);
        // An SSID is raw bytes without a terminating null: Office-00 to Office-11, nine bytes
        // each.
        interface.networks.push_back({std::vector<uint8_t>(ssid.begin(), ssid.end()), std::nullopt});
      }
    }
    m.desktop.wlan.interfaces.push_back(interface);
  }
}

enum class NicBus { Pci, Usb };

// 32 adapters: the Wi-Fi adapter first, 30 virtual ones (Hyper-V, VPN
// taps, WAN miniports), the wired adapter last. Their driver instances
// take 0000 to 0031; 167 more instances of other or removed devices fill
// the class key up to 0198, and "Properties" makes 200 subkeys. With the
// USB bus the two real adapters hang on USB, and their order is turned
// round: the virtual ones come first, the wired one next, the Wi-Fi last.
void AddThirtyTwoAdapters(Machine& m, NicBus bus) {
  // Old adapters, connections and instances go first, so the function can run again on a machine
  // it has already filled, as LargeMachineWithUsbAdapter does.
  m.network.adapters.clear();
  m.registry.local_machine.Key(kConnectionsKey).subkeys.clear();
  ClearClassKey(m);

  const bool pci = bus == NicBus::Pci;
  AdapterModel wifi = Adapter(AdapterGuid(0), "Intel(R) Wireless-AC 9560 160MHz", 0, 71);
  AdapterModel wired = Adapter(AdapterGuid(31), pci ? "Intel(R) Ethernet Connection (7) I219-LM"
                                                    : "Realtek USB GbE Family Controller", 31, 6);
  std::vector<AdapterModel> virtuals;
  for (int n = 1; n <= 30; ++n) {
    const char* kind = n % 3 == 0 ? "Hyper-V Virtual Ethernet Adapter #%d"
                                  : (n % 3 == 1 ? "TAP-Windows Adapter V9 #%d" : "WAN Miniport (IP) #%d");
    virtuals.push_back(Adapter(AdapterGuid(n), Format(kind, n), n, 6));
  }

  if (pci) {
    // The Wi-Fi address 02-15-5D-00-00-00 is only a provisional answer: the primary walk goes on
    // until the wired adapter, the 32nd, replaces it with 02-15-5D-00-00-1F and ends the search.
    m.network.adapters.push_back(wifi);
    m.network.adapters.insert(m.network.adapters.end(), virtuals.begin(), virtuals.end());
    m.network.adapters.push_back(wired);
  } else {
    // No PnpInstanceID starts with PCI here, so the fallback asks about 30 virtual adapters in
    // vain and stops at the wired one, the 31st, before it reaches the Wi-Fi.
    m.network.adapters = virtuals;
    m.network.adapters.push_back(wired);
    m.network.adapters.push_back(wifi);
  }

  Connection(m, wifi.name)
      .SetText("PnpInstanceID", pci ? "PCI\\VEN_8086&DEV_A370&SUBSYS_00348086&REV_10\\3&11583659&0&A3"
                                    : "USB\\VID_0BDA&PID_B812\\00E04C000001")
      .SetNumber("MediaSubType", 2);
  Connection(m, wired.name)
      .SetText("PnpInstanceID", pci ? "PCI\\VEN_8086&DEV_15BB&SUBSYS_15BB8086&REV_10\\3&11583659&0&FE"
                                    : "USB\\VID_0BDA&PID_8153\\000001000000")
      .SetNumber("MediaSubType", 1);
  for (size_t i = 0; i < virtuals.size(); ++i) {
    // The ROOT prefix keeps these from counting as PCI connections, so their missing MediaSubType
    // is not asked for.
    Connection(m, virtuals[i].name).SetText("PnpInstanceID", Format("ROOT\\VMS_MP\\%04d", static_cast<int>(i)));
  }

  AddInstance(m, 0, wifi.name, wifi.description, kPhysical);
  for (size_t i = 0; i < virtuals.size(); ++i) {
    AddInstance(m, static_cast<int>(i) + 1, virtuals[i].name, virtuals[i].description, kVirtual);
  }
  AddInstance(m, 31, wired.name, wired.description, kPhysical);
  for (int n = 32; n <= 198; ++n) AddInstance(m, n, UnrelatedGuid(n), "WAN Miniport (removed)", kHiddenVirtual);
  // Counts as a subkey but has no number: the count is 200 while the numbers end at 0198, so a
  // reader that goes by the count also tries 0199, which does not exist.
  m.registry.local_machine.Key(std::string(kClassKey) + "\\Properties").open_refused = true;
}

}  // namespace

// Reads the profile anew on each call, so callers may change the result freely.
// VELQUOR_PROFILES_DIR must be defined as a string at compile time.
Machine SampleMachine() { return linux_platform::LoadProfileFile(std::string(VELQUOR_PROFILES_DIR) + "/sample-desktop.json"); }

Machine LargeMachine() {
  Machine m = SampleMachine();
  AddSixteenDisks(m);
  AddThirtyTwoAdapters(m, NicBus::Pci);
  AddTwentySixDrives(m);
  AddSixteenWmiDisks(m);
  AddFourDisplays(m);
  AddTwoWlanInterfaces(m);
  return m;
}

Machine LargeMachineWithUsbAdapter() {
  Machine m = LargeMachine();
  // Replaces the connections and instances as well, so no PnpInstanceID beginning with PCI is
  // left.
  AddThirtyTwoAdapters(m, NicBus::Usb);
  return m;
}

Machine LargeMachineWithoutDiskSerial() {
  Machine m = LargeMachine();
  for (auto& drive : m.storage.physical_drives) {
    if (!drive) continue;
    // The descriptor itself stays, so the storage query still succeeds and just yields no serial.
    if (drive->descriptor) drive->descriptor->serial.clear();
    // Ends strategy 2 for the drive before its identify request and makes strategy 4 skip it.
    drive->smart_version.fails = true;
    drive->identify.reset();
  }
  // One SCSI port whose two positions hold no device.
  m.storage.scsi_ports[0] = linux_platform::ScsiPortModel{};
  return m;
}

// Expects at least one adapter, and as many subkeys as adapters if each is to have an instance.
// FallbackMachine(3, 5) makes adapters 0 and 1 virtual and 2 physical; instances 0000 and 0001
// belong to the virtual ones, 0002 and 0003 to no adapter, 0004 to adapter 2.
Machine FallbackMachine(int adapters, int subkeys) {
  Machine m = SampleMachine();
  m.network.adapters.clear();
  m.registry.local_machine.Key(kConnectionsKey).subkeys.clear();
  ClearClassKey(m);
  for (int n = 0; n < adapters; ++n) {
    const bool last = n == adapters - 1;
    AdapterModel adapter = Adapter(AdapterGuid(n), last ? "Realtek USB GbE Family Controller"
                                                        : Format("Hyper-V Virtual Ethernet Adapter #%d", n), n, 6);
    m.network.adapters.push_back(adapter);
    Connection(m, adapter.name)
        .SetText("PnpInstanceID", last ? "USB\\VID_0BDA&PID_8153\\000001000000" : Format("ROOT\\VMS_MP\\%04d", n));
  }
  for (int i = 0; i < subkeys; ++i) {
    // Tested first, so the physical adapter gets its instance even with few subkeys: 3 adapters
    // and 2 subkeys give 0001 to adapter 2. Being last, it makes the first question about a
    // virtual adapter read the whole key.
    if (i == subkeys - 1) {
      AddInstance(m, i, AdapterGuid(adapters - 1), "Realtek USB GbE Family Controller", kPhysical);
    } else if (i < adapters - 1) {
      AddInstance(m, i, AdapterGuid(i), "Hyper-V Virtual Ethernet Adapter", kVirtual);
    } else {
      AddInstance(m, i, UnrelatedGuid(i), "WAN Miniport (removed)", kHiddenVirtual);
    }
  }
  return m;
}
