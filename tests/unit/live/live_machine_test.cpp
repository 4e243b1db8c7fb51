// The live source on the machine the tests run on, each export checked
// against what the system's own tools say: lsblk and findmnt (the disk
// below the root filesystem, its serial and model), ip (the interfaces,
// their state, kind, addresses and devices), hostname, df (the space),
// uname and the shell's reading of /etc/os-release. What a machine lacks
// (no ip, no lsblk, a root on no disk) is skipped, not guessed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <tuple>
#include <vector>

#include "live/live_answers.h"
#include "live/live.h"
#include "platform_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string Command(const std::string& command, bool* ran = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[512];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  const int status = pclose(pipe);
  if (ran != nullptr) *ran = status == 0;
  return out;
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  text = text.substr(0, text.find('\n'));
  const auto blank = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "02:fc:00:00:00:01" as the library writes it: "02-FC-00-00-00-01".
std::string MacText(const std::string& address) {
  std::string text;
  for (char c : address) text.push_back(c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return text;
}

// One interface as `ip -d -o link` shows it.
struct IpLink {
  std::string name, kind, link_type, address, permaddr, parentbus;
  bool up = false;
  bool wireless = false;
};

std::vector<IpLink> IpLinks(bool* ran) {
  std::vector<IpLink> links;
  for (const std::string& line : Lines(Command("ip -d -o link 2>/dev/null", ran))) {
    // Segments: "N: name: <FLAGS> ...", "link/ether ADDR brd ...", then the link kind's details.
    std::vector<std::string> segments;
    size_t start = 0;
    for (size_t bs; (bs = line.find('\\', start)) != std::string::npos; start = bs + 1) segments.push_back(line.substr(start, bs - start));
    segments.push_back(line.substr(start));
    const std::vector<std::string> head = Words(segments[0]);
    if (head.size() < 3) continue;
    IpLink link;
    link.name = head[1].substr(0, head[1].find_first_of("@:"));
    link.up = ("," + head[2].substr(1, head[2].size() - 2) + ",").find(",UP,") != std::string::npos;
    const std::vector<std::string> words = Words(line);
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i].rfind("link/", 0) == 0 && link.link_type.empty()) {
        link.link_type = words[i].substr(5);
        link.address = words[i + 1];
      }
      if (words[i] == "permaddr") link.permaddr = words[i + 1];
      if (words[i] == "parentbus") link.parentbus = words[i + 1];
    }
    if (segments.size() > 2) {
      const std::vector<std::string> details = Words(segments[2]);
      if (!details.empty() && details[0] != "addrgenmode") link.kind = details[0];
    }
    std::error_code error;
    link.wireless = fs::exists("/sys/class/net/" + link.name + "/wireless", error) ||
                    fs::exists("/sys/class/net/" + link.name + "/phy80211", error);
    links.push_back(link);
  }
  return links;
}

bool IsPseudoKind(const std::string& kind) { return kind == "ifb" || kind == "dummy" || kind == "nlmon"; }

// The lines of the report that follow the line beginning with `prefix`.
std::vector<std::string> After(const std::string& report, const std::string& prefix) {
  const std::vector<std::string> lines = Lines(report);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(prefix, 0) == 0) return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
  }
  return {};
}

class LiveMachine : public PlatformTest {
 protected:
  void SetUp() override { linux_platform::UseLiveMachine("/"); }
};

// Whether /sys shows the interfaces of the test's own network namespace
// (not so after `unshare -n` without a sysfs of its own).
bool SysfsShowsOurInterfaces(const std::vector<IpLink>& links) {
  for (const IpLink& link : links) {
    std::error_code error;
    if (!fs::exists("/sys/class/net/" + link.name, error)) return false;
  }
  return true;
}

// The disk texts: those of the disk that lsblk shows below the root
// filesystem (its serial from lsblk, which reads udev, else the kernel's
// own attribute), the model as lsblk names it.
TEST_F(LiveMachine, TheDiskIsTheOneBelowTheRootFilesystem) {
  bool ran = false;
  const std::string source = Trimmed(Command("findmnt -n -o SOURCE / 2>/dev/null", &ran));
  if (!ran || source.rfind("/dev/", 0) != 0) GTEST_SKIP() << "the root filesystem is not on a block device: " << source;
  std::vector<std::string> disks;
  for (const std::string& line : Lines(Command("lsblk -s -n -l -o NAME,TYPE " + source + " 2>/dev/null", &ran))) {
    const std::vector<std::string> w = Words(line);
    if (w.size() == 2 && w[1] == "disk") disks.push_back(w[0]);
  }
  if (!ran || disks.empty()) GTEST_SKIP() << "lsblk names no disk below " << source;
  const LiveAnswers a = CallEveryExport();
  std::vector<std::string> serials;
  std::string model_shown;
  for (const std::string& disk : disks) {
    std::string serial = Trimmed(Command("lsblk -dno SERIAL /dev/" + disk + " 2>/dev/null"));
    const fs::path block = fs::path("/sys/block") / disk;
    if (serial.empty()) serial = Trimmed(FileText(block / "device" / "serial"));
    if (serial.empty()) serial = Trimmed(FileText(block / "serial"));
    if (!serial.empty() && std::isalnum(static_cast<unsigned char>(serial[0]))) serials.push_back(serial);
    if (serial == a.serial) {
      model_shown = Trimmed(Command("lsblk -dno MODEL /dev/" + disk + " 2>/dev/null"));
      std::error_code error;
      const std::string driver = fs::canonical(block / "device" / "driver", error).filename();
      if (model_shown.empty() && driver == "virtio_blk") model_shown = "Virtio Block Device";
    }
    std::printf("below /: %s, serial \"%s\"\n", disk.c_str(), serial.c_str());
  }
  if (serials.empty()) GTEST_SKIP() << "the root's disk has no serial the kernel shows";
  EXPECT_NE(std::find(serials.begin(), serials.end(), a.serial), serials.end()) << a.serial;
  if (!model_shown.empty()) {
    // Without udev, lsblk shows the SCSI attribute, which holds 16 characters of an ATA model.
    if (model_shown.size() <= 16 && a.model.size() > 16 && a.model.compare(0, model_shown.size(), model_shown) == 0) {
      model_shown = a.model;
    }
    EXPECT_EQ(a.model, model_shown);
    // The report names the disk too (USB disks are left out of it).
    const std::vector<std::string> models = After(a.report, "Hard disk, total space:");
    ASSERT_GE(models.size(), 2u) << a.report;
    EXPECT_NE(models[1].find(model_shown + ";"), std::string::npos) << a.report;
  }
}

// The MAC address: one that `ip` shows for an interface that is up and
// has a device; the signature is made of the serial and it (or, when the
// primary rule finds none, of an address that ip shows).
TEST_F(LiveMachine, TheMacAddressIsThatOfAnAdapterThatIsUpOnADevice) {
  bool ran = false;
  const std::vector<IpLink> links = IpLinks(&ran);
  if (!ran) GTEST_SKIP() << "ip (iproute2) is not installed: scripts/install-deps.sh installs it";
  if (!SysfsShowsOurInterfaces(links)) GTEST_SKIP() << "/sys shows another network namespace";
  const LiveAnswers a = CallEveryExport();
  std::vector<std::string> on_devices, every;
  std::string only_wired_pci;
  int wired_pci = 0;
  for (const IpLink& link : links) {
    if (link.link_type == "loopback") continue;
    for (const std::string& address : {link.address, link.permaddr}) {
      if (address.empty()) continue;
      every.push_back(MacText(address));
      if (link.up && !link.parentbus.empty()) on_devices.push_back(MacText(address));
    }
    std::error_code error;
    const std::string device = fs::canonical("/sys/class/net/" + link.name + "/device", error).string();
    if (link.up && link.link_type == "ether" && !link.wireless && device.find("/pci") != std::string::npos &&
        device.find("/usb") == std::string::npos) {
      ++wired_pci;
      only_wired_pci = MacText(link.permaddr.empty() ? link.address : link.permaddr);
    }
  }
  if (!a.mac.empty()) {
    EXPECT_NE(std::find(on_devices.begin(), on_devices.end(), a.mac), on_devices.end()) << a.mac;
  }
  if (wired_pci == 1) {
    EXPECT_EQ(a.mac, only_wired_pci);
  }
  const std::string hashed = a.mac;
  bool matches = a.signature == Md5Hex(a.serial + "|" + hashed);
  for (const std::string& address : every) matches = matches || a.signature == Md5Hex(a.serial + "|" + address);
  EXPECT_TRUE(matches) << a.signature;
  std::printf("ip -d -o link: %zu interfaces, MAC %s\n", links.size(), a.mac.c_str());
}

// The report's network line names an adapter that is up, and never a
// pseudo-device (ifb, dummy) nor an interface that is down; a virtio NIC
// is named as such.
TEST_F(LiveMachine, TheReportsNetworkLineNamesAnAdapterThatIsUp) {
  bool ran = false;
  const std::vector<IpLink> links = IpLinks(&ran);
  if (!ran) GTEST_SKIP() << "ip (iproute2) is not installed";
  if (!SysfsShowsOurInterfaces(links)) GTEST_SKIP() << "/sys shows another network namespace";
  const std::string report = CallEveryExport().report;
  const IpLink* first_device = nullptr;
  bool any_up = false;
  for (const IpLink& link : links) {
    if (link.link_type == "loopback" || !link.up || IsPseudoKind(link.kind)) continue;
    any_up = true;
    if (!link.parentbus.empty() && first_device == nullptr) first_device = &link;
  }
  std::vector<std::string> network = After(report, "LAN");
  if (network.empty()) network = After(report, "WLAN");
  if (!any_up) {
    EXPECT_TRUE(network.empty()) << report;
    return;
  }
  ASSERT_GE(network.size(), 1u) << report;
  if (network[0] != "LAN") return;  // a wireless adapter's line is its SSID
  ASSERT_EQ(network.size(), 2u) << report;
  for (const IpLink& link : links) {
    if (!link.up || IsPseudoKind(link.kind) || link.link_type == "loopback") {
      EXPECT_NE(network[1], link.name) << report;
    }
  }
  if (first_device != nullptr && first_device->parentbus == "virtio") {
    std::string lower = network[1];
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(lower.find("virtio"), std::string::npos) << report;
  }
  std::printf("network line: %s\n", network[1].c_str());
}

// The rest of the report: the word size as uname has it, the system's
// name as the shell reads /etc/os-release, the space of the filesystems
// that df shows on local disks (each device once), and a screen only
// where the kernel has a connected display.
TEST_F(LiveMachine, TheReportSaysWhatUnameOsReleaseAndDfSay) {
  const std::string report = CallEveryExport().report;
  const std::vector<std::string> lines = Lines(report);
  ASSERT_GE(lines.size(), 3u) << report;
  bool ran = false;
  const std::string connected = Command("cat /sys/class/drm/*/status 2>/dev/null | grep -cx connected", &ran);
  if (Trimmed(connected) == "0" || connected.empty()) {
    EXPECT_EQ(lines[0], "Screen resolution: 0*0");
  }
  const std::string machine = Trimmed(Command("uname -m 2>/dev/null", &ran));
  if (ran && machine == "x86_64") {
    EXPECT_EQ(lines[1], "64 bits");
  }
  const std::string pretty = Trimmed(Command("sh -c '. /etc/os-release 2>/dev/null && printf %s \"$PRETTY_NAME\"'", &ran));
  if (ran && !pretty.empty()) {
    EXPECT_EQ(lines[2], pretty) << report;
  }

  // df ends with an error status when one mount cannot be asked; its lines still count.
  const std::string df = Command("df -B1 --output=source,size,avail 2>/dev/null");
  if (df.empty()) GTEST_SKIP() << "df gave nothing";
  double total = 0, free = 0;
  std::set<std::string> counted;
  for (const std::string& line : Lines(df)) {
    const std::vector<std::string> w = Words(line);
    if (w.size() != 3 || w[0].rfind("/dev/", 0) != 0) continue;
    bool skipped = false;
    for (const char* prefix : {"/dev/loop", "/dev/sr", "/dev/zram", "/dev/ram", "/dev/nbd", "/dev/fd"}) {
      skipped = skipped || w[0].rfind(prefix, 0) == 0;
    }
    if (skipped || Trimmed(Command("lsblk -dno RM " + w[0] + " 2>/dev/null")) == "1") continue;
    std::error_code error;
    const std::string device = fs::canonical(w[0], error).string();
    if (!counted.insert(error ? w[0] : device).second) continue;
    total += std::stod(w[1]);
    free += std::stod(w[2]);
  }
  const std::vector<std::string> space = After(report, "Hard disk, total space:");
  ASSERT_FALSE(space.empty()) << report;
  double shown_total = 0, shown_free = 0;
  ASSERT_EQ(std::sscanf(space[0].c_str(), "Hard disk, total space:%lfGB, free space:%lfGB", &shown_total, &shown_free), 2);
  const double gb = 1024.0 * 1024.0 * 1024.0;
  EXPECT_NEAR(shown_total, total / gb, 0.051) << space[0];
  EXPECT_NEAR(shown_free, free / gb, 0.5) << space[0];  // other programs write while the test runs
  std::printf("df: %.1fGB, %.1fGB free; report: %s\n", total / gb, free / gb, space[0].c_str());
}

TEST_F(LiveMachine, TheComputerNameFollowsHostname) {
  bool ran = false;
  std::string host = Trimmed(Command("hostname 2>/dev/null", &ran));
  if (!ran) host = Trimmed(FileText("/proc/sys/kernel/hostname"));
  host = host.substr(0, host.find('.'));
  const std::string name = CallEveryExport().computer_name;
  if (std::any_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    EXPECT_LE(name.size(), 15u);  // a name of other letters: cut at a character, checked by the parser tests
    return;
  }
  host = host.substr(0, 15);
  for (char& c : host) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(name, host);
}

TEST_F(LiveMachine, TwoCallsGiveTheSameSignature) {
  const LiveAnswers first = CallEveryExport();
  const LiveAnswers second = CallEveryExport();
  EXPECT_EQ(first.signature, second.signature);
  EXPECT_EQ(first.signature.size(), 32u);
  // With a MAC address from the primary selection, the signature is made of it.
  if (!first.mac.empty() && first.mac != "00-00-00-00-00-00") {
    EXPECT_EQ(first.signature, Md5Hex(first.serial + "|" + first.mac));
  }
}

}  // namespace
