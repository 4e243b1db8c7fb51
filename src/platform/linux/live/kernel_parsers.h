// Parsers of the texts and records the Linux kernel (and the files beside
// it: os-release, the PCI ids, the udev database) hands out. Each takes the
// bytes as they were read, whatever they hold (no newline, NUL bytes, bytes
// that are not UTF-8, any length), and gives nothing rather than a guess
// when they are not what the kernel writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linux_platform::live {

// The text up to the first line feed (all of it when there is none).
std::string_view FirstLine(std::string_view text);
// Without the blanks of the C locale around it (space, 0x09 to 0x0D).
std::string_view TrimBlanks(std::string_view text);
// The first line, trimmed; nothing when that leaves the empty text.
std::optional<std::string> TrimmedValue(std::string_view text);

// A number as sysfs writes it on its first line: decimal, or hexadecimal
// with "0x" in front ("0x8086"). Nothing for anything else or an overflow.
std::optional<uint64_t> ParseNumber(std::string_view text);
// "254:0": the device's major and minor number.
std::optional<std::pair<uint32_t, uint32_t>> ParseDeviceNumber(std::string_view text);
// "02:fc:00:00:00:01": at most 32 bytes written as pairs joined by colons.
std::optional<std::vector<uint8_t>> ParseHardwareAddress(std::string_view text);

// The serial of a VPD page 0x80 record (SCSI's unit serial number page):
// a 4-byte header whose bytes 2 and 3 give the length, then the serial.
std::optional<std::string> ParseVpdSerial(std::string_view record);
// A property of a udev database entry ("E:ID_SERIAL_SHORT=S4EVNF0M").
std::optional<std::string> ParseUdevProperty(std::string_view entry, std::string_view key);
// A variable of os-release ("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\""),
// with the shell quoting that the format allows taken off.
std::optional<std::string> ParseOsReleaseValue(std::string_view text, std::string_view key);

struct MountEntry {
  std::string source;
  std::string mount_point;
  std::string type;
};
// /proc/self/mounts, with the octal escapes ("\040" for a blank) undone.
std::vector<MountEntry> ParseMounts(std::string_view text);

// The first mode of a DRM connector's "modes" file ("1920x1080").
std::optional<std::pair<int32_t, int32_t>> ParseDrmMode(std::string_view text);

// The name of a device in a PCI or USB ids list (pci.ids and usb.ids share
// their layout): "<vendor> <device>", as lspci and lsusb write it; nothing
// when either is not listed.
std::optional<std::string> FindIdsName(std::string_view ids, uint16_t vendor, uint16_t device);

// What a fixture tree answers for statvfs, one line a mount point:
// "<mount point> <total bytes> <bytes free to the caller> <total free bytes>".
struct SpaceAnswer {
  uint64_t total = 0;
  uint64_t free_to_caller = 0;
  uint64_t total_free = 0;
};
std::optional<SpaceAnswer> FindSpaceAnswer(std::string_view text, std::string_view mount_point);

// The payload of the first attribute of `type` among the netlink
// attributes in `attributes` (each: 16-bit length, 16-bit type, payload,
// padded to 4 bytes).
std::optional<std::string_view> FindNetlinkAttribute(std::string_view attributes, uint16_t type);

// A PCI function's name in sysfs: "0000:00:1f.6" (domain, bus, device, function).
bool IsPciAddress(std::string_view name);
// A USB device's name in sysfs: "1-2", "2-1.4" (bus, then the port path);
// its interfaces ("1-2:1.0") and hubs ("usb1") are not.
bool IsUsbDeviceName(std::string_view name);

// The text with every byte that is not part of a valid UTF-8 sequence
// replaced by '?', byte for byte: the model's texts are UTF-8, and a
// captured profile must carry them unchanged.
std::string ValidUtf8(std::string_view text);

// The computer name as NetBIOS gives it for a host name: the first label,
// in upper case, at most 15 characters (ValidUtf8 applied).
std::string NetbiosName(std::string_view host_name);

}  // namespace linux_platform::live
