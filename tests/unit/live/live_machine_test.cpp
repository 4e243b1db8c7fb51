// The live source on the machine the tests run on, checked against what
// the kernel and the system's own tools say: the first whole disk's serial
// and model (sysfs), the MAC address the rule picks from `ip -br link`, the
// computer name from `hostname`, and the same signature twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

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

class LiveMachine : public PlatformTest {
 protected:
  void SetUp() override { linux_platform::UseLiveMachine("/"); }
};

TEST_F(LiveMachine, TheDiskTextsAreTheKernelsForTheFirstWholeDiskWithASerial) {
  // The whole disks of /sys/block, fixed before removable, by device number.
  std::vector<std::tuple<bool, unsigned, unsigned, std::string>> disks;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/sys/block", error)) {
    const std::string name = entry.path().filename();
    bool skipped = false;
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"}) {
      skipped = skipped || name.rfind(prefix, 0) == 0;
    }
    if (skipped || (name.rfind("mmcblk", 0) == 0 && (name.find("boot") != std::string::npos || name.find("rpmb") != std::string::npos))) continue;
    unsigned major = 0, minor = 0;
    if (std::sscanf(FileText(entry.path() / "dev").c_str(), "%u:%u", &major, &minor) != 2) continue;
    disks.emplace_back(Trimmed(FileText(entry.path() / "removable")) == "1", major, minor, name);
  }
  std::sort(disks.begin(), disks.end());
  std::string serial, model;
  for (const auto& disk : disks) {
    const fs::path block = fs::path("/sys/block") / std::get<3>(disk);
    std::string s = Trimmed(FileText(block / "device" / "serial"));
    if (s.empty()) s = Trimmed(FileText(block / "serial"));
    if (s.empty() || !std::isalnum(static_cast<unsigned char>(s[0]))) continue;
    serial = s;
    model = Trimmed(FileText(block / "device" / "model"));
    // Where udev runs, lsblk shows the same texts (without udev it shows none).
    const std::string shown = Trimmed(Command("lsblk -dno SERIAL /dev/" + std::get<3>(disk) + " 2>/dev/null"));
    if (!shown.empty()) {
      EXPECT_EQ(shown, serial) << "lsblk";
    }
    break;
  }
  const LiveAnswers a = CallEveryExport();
  EXPECT_EQ(a.serial, serial);
  EXPECT_EQ(a.model, model);
  std::printf("kernel: serial \"%s\", model \"%s\"\n", serial.c_str(), model.c_str());
}

TEST_F(LiveMachine, TheMacAddressIsTheOneTheRulePicksFromIpLink) {
  bool ran = false;
  const std::string links = Command("ip -br link 2>/dev/null", &ran);
  if (!ran) GTEST_SKIP() << "ip (iproute2) is not installed: scripts/install-deps.sh installs it";
  // First wired interface on a PCI bus, else the last wireless one.
  std::string wired, wireless;
  std::istringstream lines(links);
  std::string name, state, mac;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    if (!(fields >> name >> state >> mac) || name == "lo") continue;
    name = name.substr(0, name.find('@'));  // "veth0@if5"
    const fs::path dir = fs::path("/sys/class/net") / name;
    std::error_code error;
    const std::string device = fs::canonical(dir / "device", error).string();
    if (error || device.find("/pci") == std::string::npos || device.find("/usb") != std::string::npos) continue;
    std::string text;
    for (char c : mac) text.push_back(c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (fs::exists(dir / "wireless") || fs::exists(dir / "phy80211")) {
      wireless = text;
    } else if (Trimmed(FileText(dir / "type")) == "1" && wired.empty()) {
      wired = text;
    }
  }
  EXPECT_EQ(CallEveryExport().mac, wired.empty() ? wireless : wired);
  std::printf("ip -br link:\n%s", links.c_str());
}

TEST_F(LiveMachine, TheComputerNameFollowsHostname) {
  bool ran = false;
  std::string host = Trimmed(Command("hostname 2>/dev/null", &ran));
  if (!ran) host = Trimmed(FileText("/proc/sys/kernel/hostname"));
  host = host.substr(0, host.find('.')).substr(0, 15);
  for (char& c : host) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(CallEveryExport().computer_name, host);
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
