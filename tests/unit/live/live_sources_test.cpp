// Where the live source's answers come from: the registry keys derived
// from the interfaces, the WLAN association, the transports of the disks,
// and what a missing or broken tree gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "live/live_answers.h"
#include "probe/velquor_probe.h"
#include "live/live.h"
#include "profile/profile.h"
#include "platform_fixture.h"

namespace {

// Turns a missing value into a printable marker, so a comparison fails with readable text instead
// of dereferencing null. The last byte is dropped without being looked at, so this is only for
// string values stored with their terminator: data holding a lone NUL gives "", which stays
// distinct from "<absent>".
std::string Text(const linux_platform::RegistryValue* value) {
  if (value == nullptr || value->data.empty()) return "<absent>";
  return std::string(value->data.begin(), value->data.end() - 1);  // without its NUL
}

// Accepts exactly four bytes, so a value of another size reads as "<absent>" rather than as a
// truncated number. The bytes are copied in the host's order and returned in decimal: on a
// little-endian host 04 00 00 00 gives "4", the form the tables below use.
std::string Number(const linux_platform::RegistryValue* value) {
  if (value == nullptr || value->data.size() != 4) return "<absent>";
  uint32_t n = 0;
  std::memcpy(&n, value->data.data(), 4);
  return std::to_string(n);
}

struct AdapterKeys {
  const char* interface_name;
  const char* description;  // GetAdaptersInfo's: the device's name in the ids lists, else the interface name
  // The interface name's bytes in hex, zero-filled to sixteen and grouped as a GUID: "eno1" is 65
  // 6E 6F 31, hence {656E6F31-0000-...}. A fifteen-letter name such as enx00e04c680001 leaves a
  // single zero byte at the end.
  const char* adapter_name;
  // Ends in the device's place on its bus, such as 0000:00:1f.6 for PCI or 2-1 for USB; an adapter
  // with no such device gets ROOT\NET\0000.
  const char* instance_id;
  // Decimal text, as Number() returns it, so that an absent value can be told from a number.
  const char* media_subtype;
  const char* characteristics;
  uint32_t type;
};

// The order of the adapters matters: the test pairs them with the machine's by index, and the same
// index names the class subkey.
struct TreeAdapters {
  const char* kind;
  std::vector<AdapterKeys> adapters;
};

// In these rows the wireless adapters pair type 71 with media subtype 2 and the others pair 6 with
// 1, while characteristics are 4 for a PCI or USB device and 1 for a ROOT\NET one.
const TreeAdapters kTrees[] = {
    {"sata-desktop",
     {{"eno1", "Intel Corporation Ethernet Connection (7) I219-V", "{656E6F31-0000-0000-0000-000000000000}", "PCI\\VEN_8086&DEV_15BC&SUBSYS_08691028&REV_10\\0000:00:1f.6",
       "1", "4", 6},
      {"wlp3s0", "Intel Corporation Wi-Fi 6 AX200", "{776C7033-7330-0000-0000-000000000000}", "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\0000:03:00.0",
       "2", "4", 71},
      {"docker0", "docker0", "{646F636B-6572-3000-0000-000000000000}", "ROOT\\NET\\0000", "1", "1", 6}}},
    {"nvme-laptop",
     {{"wlp0s20f3", "Intel Corporation Wireless 8265 / 8275", "{776C7030-7332-3066-3300-000000000000}",
       "PCI\\VEN_8086&DEV_24FD&SUBSYS_00108086&REV_78\\0000:00:14.3", "2", "4", 71},
      {"enx00e04c680001", "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter",
       "{656E7830-3065-3034-6336-383030303100}", "USB\\VID_0BDA&PID_8153\\2-1", "1", "4", 6}}},
    // virtio-net on a PCI virtio device is a PCI connection, as on Windows.
    {"virtio-vm",
     {{"enp0s3", "Red Hat, Inc. Virtio 1.0 network device", "{656E7030-7333-0000-0000-000000000000}", "PCI\\VEN_1AF4&DEV_1041&SUBSYS_11001AF4&REV_01\\0000:00:03.0",
       "1", "4", 6}}},
    // A veth whose device link leads nowhere is a software adapter.
    {"container", {{"eth0", "eth0", "{65746830-0000-0000-0000-000000000000}", "ROOT\\NET\\0000", "1", "1", 6}}},
};

TEST(LiveNetworkKeys, EachInterfaceGetsTheKeysWindowsKeepsForItsKindOfAdapter) {
  for (const TreeAdapters& tree : kTrees) {
    SCOPED_TRACE(tree.kind);
    const linux_platform::Machine m = linux_platform::ReadLiveMachine(FixtureRoot(tree.kind));
    // Stops here on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(m.network.adapters.size(), tree.adapters.size());
    const linux_platform::RegistryKey* connections = &m.registry.local_machine;
    const linux_platform::RegistryKey* classes = &m.registry.local_machine;
    for (const char* part : {"SYSTEM", "CurrentControlSet", "Control"}) {
      connections = connections->FindSubkey(part);
      classes = classes->FindSubkey(part);
      // Both pointers follow the same path from the same key up to here, so checking one covers
      // the other; they part only below Control.
      ASSERT_NE(connections, nullptr);
    }
    connections = connections->FindSubkey("Network")->FindSubkey("{4D36E972-E325-11CE-BFC1-08002BE10318}");
    classes = classes->FindSubkey("Class")->FindSubkey("{4D36E972-E325-11CE-BFC1-08002BE10318}");
    ASSERT_NE(connections, nullptr);
    ASSERT_NE(classes, nullptr);
    for (size_t i = 0; i < tree.adapters.size(); ++i) {
      const AdapterKeys& want = tree.adapters[i];
      const linux_platform::AdapterModel& adapter = m.network.adapters[i];
      EXPECT_EQ(adapter.name, want.adapter_name);
      EXPECT_EQ(adapter.description, want.description);
      EXPECT_EQ(adapter.type, want.type);
      EXPECT_EQ(adapter.address_length, 6u);
      const linux_platform::RegistryKey* key = connections->FindSubkey(want.adapter_name);
      ASSERT_NE(key, nullptr);
      key = key->FindSubkey("Connection");
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(Text(key->FindValue("PnpInstanceID")), want.instance_id);
      EXPECT_EQ(Number(key->FindValue("MediaSubType")), want.media_subtype);
      char subkey[32];
      // Class instances are numbered in adapter order with four digits: index 0 is "0000" and
      // index 2 is "0002".
      std::snprintf(subkey, sizeof subkey, "%04u", static_cast<unsigned>(i));
      const linux_platform::RegistryKey* instance = classes->FindSubkey(subkey);
      ASSERT_NE(instance, nullptr);
      // This value ties the numbered class entry back to the adapter, whose connection key is
      // found by name instead.
      EXPECT_EQ(Text(instance->FindValue("NetCfgInstanceId")), want.adapter_name);
      EXPECT_EQ(Number(instance->FindValue("Characteristics")), want.characteristics);
    }
  }
}

namespace fs = std::filesystem;

// Makes the missing parent folders first, since ofstream creates none. The stream is a temporary,
// closed at the end of the statement, so the whole text is on disk before the tree is read.
void WriteTreeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A tree with one Ethernet interface "eth9" on the device at `device_dir`
// (below /sys/devices), whose id files and ids lists the case writes.
struct DescriptionCase {
  const char* what;
  const char* device_dir;
  // A path with a leading slash is placed from the tree's root, any other in the device's folder.
  std::vector<std::pair<const char*, std::string>> files;  // path in the tree, text
  std::string description;
};

TEST(LiveNetworkDescription, IsTheDevicesNameInTheIdsListsElseTheInterfaceName) {
  // Long enough to be cut: "V " takes two bytes, so 129 of these 200 letters remain in a
  // description of 131 bytes.
  const std::string long_name(200, 'n');
  // Only a vendor and a device both found in the list of the right bus give a name. The last case
  // puts the USB ids into pci.ids to show that this list is not used for a USB device. In the case
  // that is not UTF-8, the stray E9 becomes "?" while the valid pair C3 A4 is kept.
  const DescriptionCase cases[] = {
      {"a PCI device in pci.ids", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t15bc  Ethernet Connection (7) I219-V\n"},
        {"vendor", "0x8086\n"}, {"device", "0x15bc\n"}},
       "Intel Corporation Ethernet Connection (7) I219-V"},
      {"hwdata's pci.ids when misc has none", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/hwdata/pci.ids", "8086  Intel Corporation\n\t15bc  I219-V\n"},
        {"vendor", "0x8086\n"}, {"device", "0x15bc\n"}},
       "Intel Corporation I219-V"},
      {"the vendor listed, the device not", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t15bb  Another\n"},
        {"vendor", "0x8086\n"}, {"device", "0x15bc\n"}},
       "eth9"},
      {"no pci.ids", "pci0000:00/0000:00:1f.6", {{"vendor", "0x8086\n"}, {"device", "0x15bc\n"}}, "eth9"},
      {"no device id", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/misc/pci.ids", "8086  Intel Corporation\n\t15bc  I219-V\n"}, {"vendor", "0x8086\n"}},
       "eth9"},
      {"a name longer than the field: 131 bytes", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/misc/pci.ids", "8086  V\n\t15bc  " + long_name + "\n"},
        {"vendor", "0x8086\n"}, {"device", "0x15bc\n"}},
       "V " + long_name.substr(0, 129)},
      {"a name that is not UTF-8", "pci0000:00/0000:00:1f.6",
       {{"/usr/share/misc/pci.ids", "8086  V\xE9ndor\n\t15bc  N\xC3\xA4me\n"},
        {"vendor", "0x8086\n"}, {"device", "0x15bc\n"}},
       "V?ndor N\xC3\xA4me"},
      {"a USB device in usb.ids", "pci0000:00/0000:00:14.0/usb1/1-4",
       {{"/usr/share/misc/usb.ids", "0bda  Realtek Semiconductor Corp.\n\t8153  RTL8153 Gigabit Ethernet Adapter\n"},
        {"idVendor", "0bda\n"}, {"idProduct", "8153\n"}},
       "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter"},
      {"a USB device without usb.ids", "pci0000:00/0000:00:14.0/usb1/1-4",
       {{"/usr/share/misc/pci.ids", "0bda  Realtek\n\t8153  Not a USB name\n"},
        {"idVendor", "0bda\n"}, {"idProduct", "8153\n"}},
       "eth9"},
  };
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = fs::path(::testing::TempDir()) / "velquor-description-tree";
    // Cleared before use as well as after: a failed ASSERT returns before the last line of the
    // loop, and a leftover ids file would change the next case's answer.
    fs::remove_all(root);
    const fs::path device = root / "sys/devices" / c.device_dir;
    const fs::path net = device / "net/eth9";
    WriteTreeFile(net / "ifindex", "2\n");
    WriteTreeFile(net / "type", "1\n");
    WriteTreeFile(net / "address", "00:11:22:33:44:55\n");
    // Relative targets, here "../..", keep the links inside the tree wherever the temporary folder
    // lies.
    fs::create_directory_symlink(fs::relative(device, net), net / "device");
    fs::create_directories(root / "sys/class/net");
    // The link's folder must exist before the link is made. The target comes out as ../../devices/
    // followed by the device's path and net/eth9, as sysfs lays it out.
    fs::create_directory_symlink(fs::relative(net, root / "sys/class/net"), root / "sys/class/net/eth9");
    for (const auto& [path, text] : c.files) {
      // The slash is skipped because joining an absolute path with fs::path's operator/ would
      // discard root and write to the host's own /usr.
      WriteTreeFile(path[0] == '/' ? root / (path + 1) : device / path, text);
    }
    const linux_platform::Machine m = linux_platform::ReadLiveMachine(root.string());
    ASSERT_EQ(m.network.adapters.size(), 1u);
    EXPECT_EQ(m.network.adapters[0].description, c.description);
    fs::remove_all(root);
  }
}

class LiveTexts : public PlatformTest {};

TEST_F(LiveTexts, TheMachinesCodePageIsUtf8SoWmiTextsComeOutAsTheKernelsDo) {
  const linux_platform::Machine live = linux_platform::ReadLiveMachine(FixtureRoot("container"));
  EXPECT_EQ(live.system.ansi_code_page, 65001u);
  // A capture keeps it, so that its texts are read alike.
  EXPECT_EQ(linux_platform::LoadProfileText(linux_platform::WriteProfileText(live), "<capture>").system.ansi_code_page, 65001u);
  // The caption goes through WMI (UTF-16) and back to the code page: in
  // UTF-8, as the interface names and disk models are.
  const fs::path root = fs::path(::testing::TempDir()) / "velquor-utf8-tree";
  fs::remove_all(root);
  // The é and the euro sign take two and three bytes in UTF-8 but one each in Windows-1252, so a
  // wrong code page on the way back would show in the report.
  WriteTreeFile(root / "etc/os-release", "PRETTY_NAME=\"Caf\xC3\xA9 Linux \xE2\x82\xAC\"\n");
  linux_platform::UseLiveMachine(root.string());
  const std::string report = CallEveryExport().report;
  // The newlines on both sides require the caption to be a whole line, with nothing lost or added
  // at its ends.
  EXPECT_NE(report.find("\nCaf\xC3\xA9 Linux \xE2\x82\xAC\n"), std::string::npos) << report;
  fs::remove_all(root);
}

class LiveWlan : public PlatformTest {};

TEST_F(LiveWlan, TheFirstWirelessInterfaceOffersTheNetworkItIsAssociatedWith) {
  linux_platform::UseLiveMachine(FixtureRoot("nvme-laptop"));
  const linux_platform::Machine m = linux_platform::ReadLiveMachine(FixtureRoot("nvme-laptop"));
  ASSERT_EQ(m.desktop.wlan.interfaces.size(), 1u);
  EXPECT_EQ(m.desktop.wlan.interfaces[0].description, "Intel Corporation Wireless 8265 / 8275");
  // The report reaches the SSID only behind a first adapter that calls
  // itself wireless; the section itself reads it through the WLAN calls.
  CVelquor probe;
  // Zeroed because the call appends: the buffer has to hold an empty string beforehand.
  char section[2048] = {};
  probe.AppendWlanSsid(section);
  EXPECT_STREQ(section, "CoffeeShop 5G\n");
}

TEST_F(LiveWlan, AWirelessInterfaceThatIsNotAssociatedOffersNoNetwork) {
  linux_platform::UseLiveMachine(FixtureRoot("sata-desktop"));
  const linux_platform::Machine m = linux_platform::ReadLiveMachine(FixtureRoot("sata-desktop"));
  ASSERT_EQ(m.desktop.wlan.interfaces.size(), 1u);
  // The interface itself is still listed; only its networks are missing, so the section below
  // stays empty without even a newline.
  EXPECT_TRUE(m.desktop.wlan.interfaces[0].networks.empty());
  CVelquor probe;
  char section[2048] = {};
  probe.AppendWlanSsid(section);
  EXPECT_STREQ(section, "");
}

TEST(LiveDisks, TheTransportGivesTheInterfaceTypeWindowsReports) {
  struct Want {
    const char* kind;
    std::vector<std::pair<std::string, std::string>> drives;  // InterfaceType, Model ("-": absent)
  };
  // The container expects no drives, yet the class must still exist, as the ASSERT below requires.
  // An SD card is listed as an object with neither property, and virtio disks have a type but no
  // model.
  const Want wants[] = {
      {"sata-desktop", {{"IDE", "Samsung SSD 860 EVO 500GB"}}},
      {"nvme-laptop", {{"SCSI", "Samsung SSD 970 EVO Plus 1TB"}, {"-", "-"}}},  // then the SD card
      {"virtio-vm", {{"SCSI", "-"}, {"SCSI", "-"}}},
      {"container", {}},
  };
  for (const Want& want : wants) {
    SCOPED_TRACE(want.kind);
    const linux_platform::Machine m = linux_platform::ReadLiveMachine(FixtureRoot(want.kind));
    const linux_platform::WmiClass* drives = nullptr;
    for (const auto& c : m.desktop.wmi.classes) {
      if (c.name == "Win32_DiskDrive") drives = &c;
    }
    ASSERT_NE(drives, nullptr);
    std::vector<std::pair<std::string, std::string>> got;
    for (const linux_platform::WmiObject& object : drives->instances) {
      std::string type = "-", model = "-";
      // Whatever is not InterfaceType lands in model, so an unexpected extra property would show
      // up as a wrong model instead of passing unnoticed.
      for (const auto& [name, value] : object.properties) (name == "InterfaceType" ? type : model) = value.text;
      got.emplace_back(type, model);
    }
    // Compares whole lists, so the number and order of the drives are checked too.
    EXPECT_EQ(got, want.drives);
  }
}

// Reading a missing tree has to return normally, with each fact left at its empty value.
TEST(LiveTrees, AFolderWithNothingInItIsAMachineWithoutFacts) {
  const linux_platform::Machine m = linux_platform::ReadLiveMachine(FixtureRoot("no-such-tree"));
  EXPECT_EQ(m.system.computer_name, "");
  EXPECT_TRUE(m.network.adapters.empty());
  EXPECT_FALSE(m.storage.physical_drives[0].has_value());
  EXPECT_TRUE(m.desktop.drives.empty());
  EXPECT_TRUE(m.desktop.displays.empty());
  EXPECT_EQ(m.desktop.screen.width, 0);
  // Windows' value for an unknown architecture; zero could not mark absence, since it stands for
  // x86.
  EXPECT_EQ(m.desktop.processor.architecture, 0xFFFF);
}

}  // namespace
