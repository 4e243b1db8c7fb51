// The parsers of the kernel's texts, on what the kernel writes and on what
// it never should.
#include "live/kernel_parsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "live/system_queries.h"

namespace live = linux_platform::live;
using namespace std::string_literals;

namespace {

TEST(KernelParsers, NumbersAsSysfsWritesThem) {
  const std::pair<std::string, std::optional<uint64_t>> cases[] = {
      {"4\n", 4},          {"0x8086\n", 0x8086}, {" 17 \n", 17},   {"0X1AF4", 0x1AF4},
      {"", std::nullopt},  {"0x", std::nullopt}, {"12a", std::nullopt}, {"-1", std::nullopt},
      {"18446744073709551615", UINT64_MAX},      {"18446744073709551616", std::nullopt},
      {"7\0\n"s, std::nullopt},                  {"3\nrest", 3},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(live::ParseNumber(text), want) << text;
}

TEST(KernelParsers, DeviceNumbersAndHardwareAddresses) {
  EXPECT_EQ(live::ParseDeviceNumber("259:0\n"), std::make_pair(259u, 0u));
  EXPECT_EQ(live::ParseDeviceNumber("8"), std::nullopt);
  EXPECT_EQ(live::ParseDeviceNumber(":1"), std::nullopt);
  EXPECT_EQ(live::ParseDeviceNumber("4294967296:0"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:00:00:00:01\n"), (std::vector<uint8_t>{2, 0xFC, 0, 0, 0, 1}));
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:0"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress("02-fc"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress(""), std::nullopt);
}

TEST(KernelParsers, TheSerialOfAVpdPage) {
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x08  WD-123"s), "WD-123");
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x06" "AB\0\0\0\0"s), "AB");   // NUL padding
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x09" "AB"s), std::nullopt);   // longer than the record
  EXPECT_EQ(live::ParseVpdSerial("\x00\x83\x00\x02" "AB"s), std::nullopt);   // another page
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x02  "s), std::nullopt);      // blanks only
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80"s), std::nullopt);
}

TEST(KernelParsers, UdevPropertiesAndOsRelease) {
  const std::string udev = "S:disk/by-id/x\nE:ID_SERIAL=Samsung_1\nE:ID_SERIAL_SHORT=S4EV 1\nE:ID_SERIAL_SHORT=late\n";
  EXPECT_EQ(live::ParseUdevProperty(udev, "ID_SERIAL_SHORT"), "S4EV 1");
  EXPECT_EQ(live::ParseUdevProperty(udev, "ID_SERIAL_SHOR"), std::nullopt);
  EXPECT_EQ(live::ParseUdevProperty("E:ID_SERIAL_SHORT=", "ID_SERIAL_SHORT"), std::nullopt);

  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Ubuntu 24.04 LTS'", "Ubuntu 24.04 LTS"},
      {"PRETTY_NAME=Arch", "Arch"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"", "Say \"hi\" $x"},
      {"PRETTY_NAME=\"unclosed", std::nullopt},
      {"PRETTY_NAME=two words", std::nullopt},
      {"PRETTY_NAME=\"A\"\nPRETTY_NAME=\"B\"", "B"},
      {"NAME=\"x\"\n#PRETTY_NAME=\"y\"", std::nullopt},
      {"PRETTY_NAMES=\"x\"", std::nullopt},
      {"PRETTY_NAME=\"\xE9t\xE9\"", "\xE9t\xE9"},
      {"PRETTY_NAME=\"\"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(live::ParseOsReleaseValue(text, "PRETTY_NAME"), want) << text;
}

TEST(KernelParsers, MountsWithTheirEscapes) {
  const auto mounts = live::ParseMounts("/dev/sda2 / ext4 rw 0 0\n/dev/sda3 /srv/my\\040data ext4 rw 0 0\nbroken\n"
                                        "/dev/x /a\\09 t");
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[1].mount_point, "/srv/my data");
  EXPECT_EQ(mounts[2].mount_point, "/a\\09");  // not three octal digits: left as it is
  EXPECT_EQ(mounts[2].type, "t");
}

TEST(KernelParsers, DrmModesIdsNamesAndSpaceAnswers) {
  EXPECT_EQ(live::ParseDrmMode("1920x1080\n1280x720\n"), std::make_pair(1920, 1080));
  EXPECT_EQ(live::ParseDrmMode("1920x1080i"), std::make_pair(1920, 1080));
  EXPECT_EQ(live::ParseDrmMode(""), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("x1080"), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("1920x1080p"), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("99999999999x1"), std::nullopt);

  const std::string ids = "# c\n10de  NVIDIA Corporation\n\t2184  TU116 [GeForce GTX 1660]\n"
                          "\t\t1462 12a3  Sub\n8086  Intel Corporation\n\t2184  Not this one\nC 03  Display\n";
  EXPECT_EQ(live::FindIdsName(ids, 0x10de, 0x2184), "NVIDIA Corporation TU116 [GeForce GTX 1660]");
  EXPECT_EQ(live::FindIdsName(ids, 0x8086, 0x2184), "Intel Corporation Not this one");
  EXPECT_EQ(live::FindIdsName(ids, 0x10de, 0x1462), std::nullopt);  // a subsystem line is no device
  EXPECT_EQ(live::FindIdsName(ids, 0x1af4, 0x1041), std::nullopt);
  EXPECT_EQ(live::FindIdsName("10de  NVIDIA\n\t2184  TU116\n", 0x10de, 0x2184), "NVIDIA TU116");  // on the first line
  // A class's and a device's number are no vendor's: only a line that begins with one is.
  EXPECT_EQ(live::FindIdsName("10de  NVIDIA\n\t8086  Not a vendor\nC 03  Display\n\t0300  VGA\n", 0x8086, 0x0300), std::nullopt);
  EXPECT_EQ(live::FindIdsName("0bda  Realtek\n\t8153  RTL8153\nL 0001  Arabic\n\t01  Saudi Arabia\n", 0x0001, 0x0001), std::nullopt);
  // usb.ids has the same layout; its class and other lists follow the vendors.
  const std::string usb_ids = "0bda  Realtek Semiconductor Corp.\n\t8153  RTL8153 Gigabit Ethernet Adapter\n"
                              "\t\t0001  Interface\nC 00  (Defined at Interface level)\nHUT 8153  Not a device\n";
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x0bda, 0x8153), "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter");
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x0bda, 0x0001), std::nullopt);
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x8153, 0x8153), std::nullopt);

  const std::string space = "/ 100 40 50\n/srv/a\\040b 10 1 2\n/bad 1 2\n";
  ASSERT_TRUE(live::FindSpaceAnswer(space, "/srv/a b"));
  EXPECT_EQ(live::FindSpaceAnswer(space, "/srv/a b")->free_to_caller, 1u);
  EXPECT_EQ(live::FindSpaceAnswer(space, "/bad"), std::nullopt);
}

// A list of the real one's shape: thousands of vendors by number, a
// vendor with a block of thousands of devices, then the classes.
TEST(KernelParsers, IdsNamesInAListOfTheRealSize) {
  std::string ids = "#\n#\tList of PCI ID's\n#\n";
  char line[64];
  for (unsigned vendor = 0x0001; vendor < 0xFFF0; vendor += 7) {
    std::snprintf(line, sizeof line, "%04x  Vendor %04x\n", vendor, vendor);
    ids += line;
    const unsigned devices = vendor == 0x807e ? 3000 : 3;
    for (unsigned device = 0; device < devices; ++device) {
      std::snprintf(line, sizeof line, "\t%04x  Device %u\n", device * 3, device);
      ids += line;
      if (device == 1) ids += "\t\t1028 0869  A subsystem\n";
    }
  }
  ids += "\n# List of known device classes\nC 00  Unclassified device\n\t00  Non-VGA\nC 02  Network controller\n";
  ASSERT_GT(ids.size(), 200000u);
  const std::tuple<uint16_t, uint16_t, std::optional<std::string>> cases[] = {
      {0x0001, 0x0003, "Vendor 0001 Device 1"},         // the first vendor
      {0xffea, 0x0006, "Vendor ffea Device 2"},         // the last one
      {0x807e, 0x1f3e, "Vendor 807e Device 2666"},      // deep in a long block
      {0x807f, 0x0000, std::nullopt},                   // between two vendors
      {0xfff5, 0x0000, std::nullopt},                   // beyond the last
      {0x1007, 0x0004, std::nullopt},                   // a device the vendor does not list
      {0x0000, 0x0000, std::nullopt},
  };
  for (const auto& [vendor, device, want] : cases) {
    EXPECT_EQ(live::FindIdsName(ids, vendor, device), want) << std::hex << vendor << ":" << device;
  }
}

TEST(KernelParsers, NetlinkAttributes) {
  // NL80211_ATTR_IFINDEX (3) = 2, then NL80211_ATTR_SSID (52) = "Cafe" padded.
  const std::string attributes = "\x08\x00\x03\x00\x02\x00\x00\x00" "\x09\x00\x34\x00" "Cafe!\0\0\0"s;
  EXPECT_EQ(live::FindNetlinkAttribute(attributes, 52), "Cafe!");
  EXPECT_EQ(live::FindNetlinkAttribute(attributes, 7), std::nullopt);
  EXPECT_EQ(live::FindNetlinkAttribute("\x40\x00\x34\x00" "ab"s, 52), std::nullopt);  // longer than given
  EXPECT_EQ(live::FindNetlinkAttribute("\x02\x00\x34\x00"s, 52), std::nullopt);       // shorter than a header
}

TEST(KernelParsers, NamesOfDevicesAndTheComputer) {
  EXPECT_TRUE(live::IsPciAddress("0000:00:1f.6"));
  EXPECT_FALSE(live::IsPciAddress("0000:00:1f.8"));
  EXPECT_FALSE(live::IsPciAddress("pci0000:00"));
  EXPECT_TRUE(live::IsUsbDeviceName("2-1.4"));
  EXPECT_FALSE(live::IsUsbDeviceName("2-1:1.0"));
  EXPECT_FALSE(live::IsUsbDeviceName("usb2"));
  EXPECT_FALSE(live::IsUsbDeviceName("2-1."));
  EXPECT_EQ(live::NetbiosName("velquor-tower.example.net\n"), "VELQUOR-TOWER");
  EXPECT_EQ(live::NetbiosName("ThinkPad-X1-Carbon-Gen9"), "THINKPAD-X1-CAR");
  EXPECT_EQ(live::NetbiosName(""), "");
}

TEST(KernelParsers, TheNetbiosNameIsUpperCasedAsWindowsDoesAndCutAtACharacter) {
  const std::pair<std::string, std::string> cases[] = {
      // 16 bytes upper-cased; the 15-byte cut falls behind a whole "W".
      {"caf\xC3\xA9-m\xC3\xBCller-ws", "CAF\xC3\x89-M\xC3\x9CLLER-W"},
      // 14 letters and an "é": the cut would split it, so it goes whole.
      {"abcdefghijklmn\xC3\xA9", "ABCDEFGHIJKLMN"},
      // Greek (final sigma too) and Cyrillic letters have capitals.
      {"\xCE\xB1\xCF\x82.lan", "\xCE\x91\xCE\xA3"},
      {"\xD0\xBC\xD0\xB8\xD1\x80\xD1\x91", "\xD0\x9C\xD0\x98\xD0\xA0\xD0\x81"},
      // Latin Extended-A: "ł" and "ž" pair with "Ł" and "Ž"; "ß" has no capital of its own.
      {"\xC5\x82\xC3\x9F\xC5\xBE", "\xC5\x81\xC3\x9F\xC5\xBD"},
      // "ÿ" becomes "Ÿ"; CJK characters stay, three bytes each, five of them fit.
      {"\xC3\xBF\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1", "\xC5\xB8\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1\xE6\x9D\xB1"},
      // A byte that is no UTF-8 is "?" before the name is cut.
      {"pc\xFF", "PC?"},
  };
  for (const auto& [host, want] : cases) EXPECT_EQ(live::NetbiosName(host), want) << host;
}

// The ATA Information page as libata builds it: the page header, "linux",
// "libata", the device signature, then the IDENTIFY words with each
// pair of characters in the word's two bytes, high byte first.
std::string AtaInformationPage(const std::string& serial, const std::string& model) {
  std::string page(572, '\0');
  page[1] = '\x89';
  page[2] = '\x02';
  page[3] = '\x38';
  page.replace(8, 8, "linux   ");
  page.replace(16, 16, "libata          ");
  page[56] = '\xEC';
  const auto put = [&](size_t word, std::string text, size_t bytes) {
    text.resize(bytes, ' ');
    for (size_t i = 0; i < bytes; i += 2) {
      page[60 + word * 2 + i] = text[i + 1];
      page[60 + word * 2 + i + 1] = text[i];
    }
  };
  put(10, serial, 20);
  put(27, model, 40);
  return page;
}

TEST(KernelParsers, TheFullTextsOfAnAtaInformationPage) {
  const auto identity = live::ParseAtaInformationPage(AtaInformationPage("S3Z1NB0K123456X", "Samsung SSD 860 EVO 500GB"));
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->serial, "S3Z1NB0K123456X");
  EXPECT_EQ(identity->model, "Samsung SSD 860 EVO 500GB");
  // Serials right-justified in their 20 characters lose the blanks in front.
  EXPECT_EQ(live::ParseAtaInformationPage(AtaInformationPage("     WD-WCC4E1234567", "WDC WD40EFRX-68N32N0"))->serial,
            "WD-WCC4E1234567");
  std::string other = AtaInformationPage("S", "M");
  other[1] = '\x80';
  EXPECT_EQ(live::ParseAtaInformationPage(other), std::nullopt);  // another page
  EXPECT_EQ(live::ParseAtaInformationPage(AtaInformationPage("S", "M").substr(0, 571)), std::nullopt);
  EXPECT_EQ(live::ParseAtaInformationPage(AtaInformationPage("", "")), std::nullopt);  // blanks only
}

TEST(KernelParsers, UdevEncodedValues) {
  EXPECT_EQ(live::DecodeUdevValue("Samsung\\x20SSD\\x20860\\x20EVO\\x20500GB\\x20\\x20"), "Samsung SSD 860 EVO 500GB");
  EXPECT_EQ(live::DecodeUdevValue("a\\x2"), "a\\x2");  // not two digits: left as it is
  EXPECT_EQ(live::DecodeUdevValue("\\x20\\x20"), std::nullopt);
}

// An RTM_NEWLINK message: nlmsghdr, ifinfomsg, then the attributes.
std::string LinkMessage(uint32_t ifindex, const std::string& attributes) {
  std::string m(32, '\0');
  const uint32_t length = static_cast<uint32_t>(32 + attributes.size());
  std::memcpy(&m[0], &length, 4);
  m[4] = 16;  // RTM_NEWLINK
  std::memcpy(&m[20], &ifindex, 4);
  return m + attributes;
}

std::string Attribute(uint16_t type, const std::string& payload) {
  std::string a(4, '\0');
  const uint16_t length = static_cast<uint16_t>(4 + payload.size());
  std::memcpy(&a[0], &length, 2);
  std::memcpy(&a[2], &type, 2);
  a += payload;
  a.resize((a.size() + 3) & ~size_t{3}, '\0');
  return a;
}

TEST(KernelParsers, TheLinksOfAnRtnetlinkDump) {
  const std::string wifi = LinkMessage(3, Attribute(3, "wlp0s20f3"s + '\0') + Attribute(1, "\x3a\x9f\xc2\x5d\x81\x07"s) +
                                               Attribute(54, "\x8c\xc6\x81\xaa\xbb\xcc"s));
  // IFLA_LINKINFO is nested (with the kernel's NLA_F_NESTED bit) around IFLA_INFO_KIND.
  const std::string bridge = LinkMessage(4, Attribute(3, "docker0"s + '\0') + Attribute(0x8000 | 18, Attribute(1, "bridge"s + '\0')));
  const std::string done = "\x14\x00\x00\x00\x03\x00\x02\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"s;  // NLMSG_DONE
  const auto links = live::ParseLinkDump(wifi + bridge + done);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].ifindex, 3u);
  EXPECT_EQ(links[0].name, "wlp0s20f3");
  EXPECT_EQ(links[0].kind, "");
  EXPECT_EQ(links[0].permanent_address, (std::vector<uint8_t>{0x8c, 0xc6, 0x81, 0xaa, 0xbb, 0xcc}));
  EXPECT_EQ(links[1].name, "docker0");
  EXPECT_EQ(links[1].kind, "bridge");
  EXPECT_TRUE(links[1].permanent_address.empty());
  // A message longer than what was received ends the reading.
  EXPECT_EQ(live::ParseLinkDump(wifi.substr(0, wifi.size() - 4)).size(), 0u);
}

}  // namespace

namespace {

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

// On this machine's kernel: an interface that is not wireless (the
// loopback) has no association, whether or not the kernel has nl80211,
// and the socket is closed again.
TEST(Nl80211Query, AnInterfaceThatIsNotWirelessHasNoSsid) {
  const size_t before = OpenDescriptors();
  EXPECT_EQ(live::QueryNl80211Ssid(1), std::nullopt);
  EXPECT_EQ(live::QueryNl80211Ssid(0xFFFFFFF0u), std::nullopt);
  EXPECT_EQ(OpenDescriptors(), before);
}

// The dump of this machine's kernel names its loopback, which has no
// link kind and no permanent address, and closes its socket.
TEST(RtnetlinkQuery, TheKernelsDumpHasTheLoopback) {
  const size_t before = OpenDescriptors();
  const auto dump = live::QueryLinkDump();
  ASSERT_TRUE(dump);
  const auto links = live::ParseLinkDump(*dump);
  const auto lo = std::find_if(links.begin(), links.end(), [](const live::LinkFacts& l) { return l.name == "lo"; });
  ASSERT_NE(lo, links.end());
  EXPECT_EQ(lo->ifindex, 1u);
  EXPECT_EQ(lo->kind, "");
  EXPECT_TRUE(lo->permanent_address.empty());
  EXPECT_EQ(OpenDescriptors(), before);
}

// The requests are ones the kernel understands: its controller names
// itself with its fixed number, and knows no made-up family.
TEST(Nl80211Query, TheKernelsControllerAnswersTheFamilyRequest) {
  EXPECT_EQ(live::GenericNetlinkFamily("nlctrl"), uint16_t{0x10});
  EXPECT_EQ(live::GenericNetlinkFamily("velquor-none"), std::nullopt);
}

}  // namespace
