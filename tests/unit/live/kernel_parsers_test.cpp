// The parsers of the kernel's texts, on what the kernel writes and on what
// it never should.
#include "live/kernel_parsers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "live/system_queries.h"

namespace live = linux_platform::live;
using namespace std::string_literals;

namespace {

TEST(KernelParsers, NumbersAsSysfsWritesThem) {
  // Blanks around the number and either case of the 0x prefix are accepted, and only the first
  // line counts, so "3\nrest" gives 3. UINT64_MAX is the largest value taken; one more is refused
  // instead of wrapping to 0. The s suffix keeps the embedded NUL in the text, which a plain
  // literal would cut off.
  const std::pair<std::string, std::optional<uint64_t>> cases[] = {
      {"4\n", 4},          {"0x8086\n", 0x8086}, {" 17 \n", 17},   {"0X1AF4", 0x1AF4},
      {"", std::nullopt},  {"0x", std::nullopt}, {"12a", std::nullopt}, {"-1", std::nullopt},
      {"18446744073709551615", UINT64_MAX},      {"18446744073709551616", std::nullopt},
      {"7\0\n"s, std::nullopt},                  {"3\nrest", 3},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(live::ParseNumber(text), want) << text;
}

TEST(KernelParsers, DeviceNumbersAndHardwareAddresses) {
  // Both halves must be present and each must fit 32 bits: 4294967296 is 2^32, one past the
  // largest.
  EXPECT_EQ(live::ParseDeviceNumber("259:0\n"), std::make_pair(259u, 0u));
  EXPECT_EQ(live::ParseDeviceNumber("8"), std::nullopt);
  EXPECT_EQ(live::ParseDeviceNumber(":1"), std::nullopt);
  EXPECT_EQ(live::ParseDeviceNumber("4294967296:0"), std::nullopt);
  // Each byte needs two hex digits and colons between them. A half byte or a trailing colon
  // refuses the whole address, so no shortened one is returned.
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:00:00:00:01\n"), (std::vector<uint8_t>{2, 0xFC, 0, 0, 0, 1}));
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:0"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress("02:fc:"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress("02-fc"), std::nullopt);
  EXPECT_EQ(live::ParseHardwareAddress(""), std::nullopt);
}

TEST(KernelParsers, TheSerialOfAVpdPage) {
  // Byte 1 is the page code 0x80 and bytes 2 and 3 are the big-endian length. Here 8 covers two
  // blanks and "WD-123", and the blanks are trimmed.
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x08  WD-123"s), "WD-123");
  // The literal is split because A and B are hex digits and would otherwise be read as part of the
  // \x06 escape.
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x06" "AB\0\0\0\0"s), "AB");   // NUL padding
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x09" "AB"s), std::nullopt);   // longer than the record
  EXPECT_EQ(live::ParseVpdSerial("\x00\x83\x00\x02" "AB"s), std::nullopt);   // another page
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80\x00\x02  "s), std::nullopt);      // blanks only
  EXPECT_EQ(live::ParseVpdSerial("\x00\x80"s), std::nullopt);
}

TEST(KernelParsers, UdevPropertiesAndOsRelease) {
  // The key must match in full, and the first of two equal keys wins, so "late" is ignored. An
  // empty value counts as absent.
  const std::string udev = "S:disk/by-id/x\nE:ID_SERIAL=Samsung_1\nE:ID_SERIAL_SHORT=S4EV 1\nE:ID_SERIAL_SHORT=late\n";
  EXPECT_EQ(live::ParseUdevProperty(udev, "ID_SERIAL_SHORT"), "S4EV 1");
  EXPECT_EQ(live::ParseUdevProperty(udev, "ID_SERIAL_SHOR"), std::nullopt);
  EXPECT_EQ(live::ParseUdevProperty("E:ID_SERIAL_SHORT=", "ID_SERIAL_SHORT"), std::nullopt);

  // Unlike the udev lookup, the last assignment wins here, as it would in a shell. Quotes are
  // removed and backslash escapes undone, an unquoted blank or an unclosed quote gives nothing,
  // and bytes that are not UTF-8 pass through unchanged.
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
  // Octal 040 is 32, a space. The line "broken" has too few fields and is skipped, while the last
  // line is kept with only three fields and no newline.
  const auto mounts = live::ParseMounts("/dev/sda2 / ext4 rw 0 0\n/dev/sda3 /srv/my\\040data ext4 rw 0 0\nbroken\n"
                                        "/dev/x /a\\09 t");
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[1].mount_point, "/srv/my data");
  EXPECT_EQ(mounts[2].mount_point, "/a\\09");  // not three octal digits: left as it is
  EXPECT_EQ(mounts[2].type, "t");
}

TEST(KernelParsers, DrmModesIdsNamesAndSpaceAnswers) {
  // Only the first line is used. A trailing "i" is allowed but other suffixes are not, and a width
  // too large for an int is refused.
  EXPECT_EQ(live::ParseDrmMode("1920x1080\n1280x720\n"), std::make_pair(1920, 1080));
  EXPECT_EQ(live::ParseDrmMode("1920x1080i"), std::make_pair(1920, 1080));
  EXPECT_EQ(live::ParseDrmMode(""), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("x1080"), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("1920x1080p"), std::nullopt);
  EXPECT_EQ(live::ParseDrmMode("99999999999x1"), std::nullopt);

  // Indentation carries the meaning: vendors have no tab, devices one, subsystems two. Device 2184
  // stands under both vendors, so a lookup must stay within its own vendor's block.
  const std::string ids = "# c\n10de  NVIDIA Corporation\n\t2184  TU116 [GeForce GTX 1660]\n"
                          "\t\t1462 12a3  Sub\n8086  Intel Corporation\n\t2184  Not this one\nC 03  Display\n";
  EXPECT_EQ(live::FindIdsName(ids, 0x10de, 0x2184), "NVIDIA Corporation TU116 [GeForce GTX 1660]");
  EXPECT_EQ(live::FindIdsName(ids, 0x8086, 0x2184), "Intel Corporation Not this one");
  EXPECT_EQ(live::FindIdsName(ids, 0x10de, 0x1462), std::nullopt);  // a subsystem line is no device
  EXPECT_EQ(live::FindIdsName(ids, 0x1af4, 0x1041), std::nullopt);
  // usb.ids has the same layout; its class and other lists follow the vendors.
  const std::string usb_ids = "0bda  Realtek Semiconductor Corp.\n\t8153  RTL8153 Gigabit Ethernet Adapter\n"
                              "\t\t0001  Interface\nC 00  (Defined at Interface level)\nHUT 8153  Not a device\n";
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x0bda, 0x8153), "Realtek Semiconductor Corp. RTL8153 Gigabit Ethernet Adapter");
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x0bda, 0x0001), std::nullopt);
  // 8153 appears only as a device and in a HUT line, so neither may be taken for a vendor.
  EXPECT_EQ(live::FindIdsName(usb_ids, 0x8153, 0x8153), std::nullopt);

  // Paths use the same octal escapes as mounts, and the caller's free space is the second number.
  // A line with only two numbers gives no answer.
  const std::string space = "/ 100 40 50\n/srv/a\\040b 10 1 2\n/bad 1 2\n";
  // Fatal, because the next line dereferences the answer.
  ASSERT_TRUE(live::FindSpaceAnswer(space, "/srv/a b"));
  EXPECT_EQ(live::FindSpaceAnswer(space, "/srv/a b")->free_to_caller, 1u);
  EXPECT_EQ(live::FindSpaceAnswer(space, "/bad"), std::nullopt);
}

TEST(KernelParsers, NetlinkAttributes) {
  // NL80211_ATTR_IFINDEX (3) = 2, then NL80211_ATTR_SSID (52) = "Cafe" padded.
  const std::string attributes = "\x08\x00\x03\x00\x02\x00\x00\x00" "\x09\x00\x34\x00" "Cafe!\0\0\0"s;
  // Lengths are little-endian and include the 4-byte header. The first attribute takes 8 bytes;
  // the second says 9, which is 4 plus the 5 bytes of "Cafe!", and the three NULs that pad it to
  // 12 are not returned.
  EXPECT_EQ(live::FindNetlinkAttribute(attributes, 52), "Cafe!");
  EXPECT_EQ(live::FindNetlinkAttribute(attributes, 7), std::nullopt);
  // The header claims 0x40, or 64 bytes, where only 6 are present.
  EXPECT_EQ(live::FindNetlinkAttribute("\x40\x00\x34\x00" "ab"s, 52), std::nullopt);  // longer than given
  EXPECT_EQ(live::FindNetlinkAttribute("\x02\x00\x34\x00"s, 52), std::nullopt);       // shorter than a header
}

TEST(KernelParsers, NamesOfDevicesAndTheComputer) {
  EXPECT_TRUE(live::IsPciAddress("0000:00:1f.6"));
  // A PCI function number has three bits, so it ends at 7.
  EXPECT_FALSE(live::IsPciAddress("0000:00:1f.8"));
  EXPECT_FALSE(live::IsPciAddress("pci0000:00"));
  EXPECT_TRUE(live::IsUsbDeviceName("2-1.4"));
  // The colon marks an interface of a device, not the device itself.
  EXPECT_FALSE(live::IsUsbDeviceName("2-1:1.0"));
  EXPECT_FALSE(live::IsUsbDeviceName("usb2"));
  EXPECT_FALSE(live::IsUsbDeviceName("2-1."));
  EXPECT_EQ(live::NetbiosName("velquor-tower.example.net\n"), "VELQUOR-TOWER");
  // The name is cut at 15 characters, the NetBIOS limit; the case above shows that the domain
  // after the first dot is dropped.
  EXPECT_EQ(live::NetbiosName("ThinkPad-X1-Carbon-Gen9"), "THINKPAD-X1-CAR");
  EXPECT_EQ(live::NetbiosName(""), "");
}

}  // namespace

namespace {

// The directory iterator holds a descriptor of its own while it counts. Each call includes it, so
// two counts can still be compared.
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
  // This index is negative as a signed int, so no interface can have it.
  EXPECT_EQ(live::QueryNl80211Ssid(0xFFFFFFF0u), std::nullopt);
  // Checked after both queries, so a socket left open on either path would raise the count.
  EXPECT_EQ(OpenDescriptors(), before);
}

// The requests are ones the kernel understands: its controller names
// itself with its fixed number, and knows no made-up family.
TEST(Nl80211Query, TheKernelsControllerAnswersTheFamilyRequest) {
  EXPECT_EQ(live::GenericNetlinkFamily("nlctrl"), uint16_t{0x10});
  EXPECT_EQ(live::GenericNetlinkFamily("velquor-none"), std::nullopt);
}

}  // namespace
