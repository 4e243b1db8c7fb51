/*
 * Builds a small machine's file tree in memory and rewrites it from the lines of a fuzz input.
 * InputTree first assigns an unchanging base tree over the one shared result, then Apply takes the
 * input line by line, undoes the escapes and passes paths and texts to the tree's Add calls. The
 * lines act in order, so a later one works on what the earlier ones left. A count line goes
 * through AddInterfaces, which copies folders out of a second tree that is built once.
 */
#include "live_tree_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "live/file_tree.h"
#include "test_harness/control.h"

namespace {

// Also the length of the `functions` list in AddInterfaces, which is indexed without a check, so a
// count passed there must not exceed it.
constexpr int kMostGeneratedInterfaces = 24;

// The links in BaseTree spell parts of these paths out again, relative to where each link lies, so
// a change here must be made there too.
const char kDisk[] = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
const char kWired[] = "/sys/devices/pci0000:00/0000:00:1f.6";
const char kWireless[] = "/sys/devices/pci0000:00/0000:00:14.3";
const char kGpu[] = "/sys/devices/pci0000:00/0000:00:02.0";

// The machine every input starts from, laid out as sysfs lays it out.
MemoryFileTree BaseTree() {
  MemoryFileTree t;
  const std::string disk = kDisk, wired = kWired, wireless = kWireless, gpu = kGpu;
  t.AddFile(disk + "/model", "Samsung SSD 860 \n");
  // The length is given because the bytes contain NULs, at which a plain C string would end. It is
  // 4 header bytes and 16 of text, and the header's last byte, 0x10, states that 16.
  t.AddFile(disk + "/vpd_pg80", std::string("\0\x80\0\x10S3Z9NB0K123456A ", 20));
  t.AddFile(disk + "/block/sda/dev", "8:0\n");
  t.AddFile(disk + "/block/sda/removable", "0\n");
  // Resolved from the folder holding the link: three steps up from block/sda reach target0:0:0,
  // and the last name leads back to the disk.
  t.AddLink(disk + "/block/sda/device", "../../../0:0:0:0");
  t.AddLink("/sys/block/sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink("/sys/class/block/sda", "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink("/dev/sda", "../sys/block/sda");  // stands for the device node
  // The file name carries the number from the disk's "dev" file, 8:0, so the two must change
  // together.
  t.AddFile("/run/udev/data/b8:0", "E:ID_SERIAL_SHORT=S3Z9NB0K123456A\n");
  for (const auto& [dir, vendor, device, name, ifindex, address] :
       {std::tuple{wired, "0x8086", "0x15bc", "eth0", "2", "00:1a:2b:3c:4d:5e"},
        std::tuple{wireless, "0x8086", "0x2723", "wlan0", "3", "a0:b1:c2:d3:e4:f5"}}) {
    t.AddFile(dir + "/vendor", std::string(vendor) + "\n");
    t.AddFile(dir + "/device", std::string(device) + "\n");
    t.AddFile(dir + "/subsystem_vendor", "0x1028\n");
    t.AddFile(dir + "/subsystem_device", "0x0869\n");
    t.AddFile(dir + "/revision", "0x10\n");
    const std::string net = dir + "/net/" + name;
    t.AddFile(net + "/ifindex", std::string(ifindex) + "\n");
    t.AddFile(net + "/type", "1\n");
    t.AddFile(net + "/address", std::string(address) + "\n");
    t.AddLink(net + "/device", "../../../" + dir.substr(dir.rfind('/') + 1));
    // Dropping the 4 characters of "/sys" leaves "/devices/...", and "../.." climbs from
    // /sys/class/net to /sys.
    t.AddLink(std::string("/sys/class/net/") + name, "../.." + net.substr(4));
  }
  t.AddFolder(wireless + "/ieee80211/phy0");
  t.AddLink(wireless + "/net/wlan0/phy80211", "../../ieee80211/phy0");
  t.AddFile("/sys/devices/virtual/net/lo/ifindex", "1\n");
  t.AddFile("/sys/devices/virtual/net/lo/type", "772\n");
  t.AddFile("/sys/devices/virtual/net/lo/address", "00:00:00:00:00:00\n");
  t.AddLink("/sys/class/net/lo", "../../devices/virtual/net/lo");
  t.AddFile(gpu + "/vendor", "0x8086\n");
  t.AddFile(gpu + "/device", "0x3e92\n");
  t.AddLink(gpu + "/drm/card0/device", "../../../0000:00:02.0");
  t.AddFile(gpu + "/drm/card0/card0-HDMI-A-1/status", "connected\n");
  t.AddFile(gpu + "/drm/card0/card0-HDMI-A-1/modes", "1920x1080\n1280x720\n");
  t.AddLink("/sys/class/drm/card0", "../../devices/pci0000:00/0000:00:02.0/drm/card0");
  t.AddLink("/sys/class/drm/card0-HDMI-A-1", "../../devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1");
  // The ids repeat those in the vendor and device files above without "0x"; a device line belongs
  // to the vendor line before it and starts with one tab.
  t.AddFile("/usr/share/misc/pci.ids",
            "8086  Intel Corporation\n\t15bc  Ethernet Connection (7) I219-V\n\t2723  Wi-Fi 6 AX200\n"
            "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n");
  // Makes /proc/self/mounts reachable only by following a link to the numbered folder.
  t.AddLink("/proc/self", "4242");
  t.AddFile("/proc/4242/mounts", "/dev/sda / ext4 rw,relatime 0 0\nproc /proc proc rw 0 0\n");
  t.AddFile("/proc/sys/kernel/hostname", "desk.example.org\n");
  t.AddFile("/proc/sys/kernel/arch", "x86_64\n");
  t.AddFile("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
  t.AddFile("/.fixture/statvfs", "/ 500107862016 250053931008 260053931008\n");
  t.AddFile("/.fixture/nl80211/wlan0/ssid", "HomeNet");
  return t;
}

// Gives 0 to 15, or -1 for any other character, which callers must rule out before combining
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends `text` to `out` with its escapes undone.
void AppendUnescaped(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash with nothing after it stands for itself.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char c = text[++i];
    if (c == 'n') {
      out.push_back('\n');
    } else if (c == 't') {
      out.push_back('\t');
    } else if (c == 'x' && i + 2 < text.size() + 0 && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
}

// Generated interface `i`: its files below its PCI function's folder
// `function`, and its link in /sys/class/net. The buffers hold the paths.
void AddInterfaceFiles(MemoryFileTree& tree, int i, const std::string& function, std::string& net, std::string& path) {
  char name[16], address[24], ifindex[16];
  std::snprintf(name, sizeof name, "enp%d", i);
  std::snprintf(address, sizeof address, "02:00:00:00:%02x:%02x\n", (i >> 8) & 0xFF, i & 0xFF);
  // Starting at 100 keeps the indexes apart from the base machine's 1, 2 and 3.
  std::snprintf(ifindex, sizeof ifindex, "%d\n", 100 + i);
  net.assign(function).append("/net/").append(name);
  tree.AddFile(path.assign(net).append("/ifindex"), ifindex);
  tree.AddFile(path.assign(net).append("/type"), "1\n");
  tree.AddFile(path.assign(net).append("/address"), address);
  // With a std::string argument the second number is a start position, not a length, so this
  // appends the part after the last slash.
  tree.AddLink(path.assign(net).append("/device"), std::string("../../../").append(function, function.rfind('/') + 1));
  tree.AddLink(path.assign("/sys/class/net/").append(name), std::string("../..").append(net, 4));
}

std::string FunctionFolder(int i) {
  char function[48];
  // Eight functions to a device and 32 devices to a bus, from bus 0x10 on, away from the base
  // machine's bus 00. Interface 10 becomes 0000:10:01.2.
  std::snprintf(function, sizeof function, "/sys/devices/pci0000:00/0000:%02x:%02x.%x", 0x10 + (i >> 8), (i >> 3) & 0x1F,
                i & 7);
  return function;
}

// The generated interfaces' function folders are made once, and an "n"
// line puts them in an input's tree shared (with their links): only where
// the tree has a folder of that function already do its files go in one
// by one, next to what it holds.
void AddInterfaces(MemoryFileTree& tree, int count) {
  static const std::vector<std::string> functions = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kMostGeneratedInterfaces; ++i) all.push_back(FunctionFolder(i));
    return all;
  }();
  // Must follow `functions`, which its initializer reads.
  static const MemoryFileTree generated = [] {
    MemoryFileTree t;
    std::string net, path;
    for (int i = 0; i < kMostGeneratedInterfaces; ++i) AddInterfaceFiles(t, i, functions[i], net, path);
    return t;
  }();
  std::string net, path;  // each file's path is built in one buffer
  // Numbering starts at 0 for each call, so "n 2" followed by "n 5" ends with five interfaces, not
  // seven.
  for (int i = 0; i < count; ++i) {
    const std::string& function = functions[i];
    if (tree.Kind(function) == linux_platform::live::NodeKind::Folder) {
      AddInterfaceFiles(tree, i, function, net, path);
      continue;
    }
    tree.AddCopy(function, generated, function);
    // The copied folder does not include the link in /sys/class/net, so that is added here. The
    // name must match the one AddInterfaceFiles makes.
    net.assign(function).append("/net/enp").append(std::to_string(i));
    tree.AddLink(path.assign("/sys/class/net/enp").append(std::to_string(i)), std::string("../..").append(net, 4));
  }
}

void Apply(MemoryFileTree& tree, std::string_view input) {
  std::string path;  // one buffer for the paths of all the lines
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    // The last line may lack a newline. Without the test, npos + 1 would wrap to 0 and the loop
    // would take the same line forever.
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.size() < 3 || line[1] != ' ') continue;
    const std::string_view rest = line.substr(2);
    const size_t tab = rest.find('\t');
    path.clear();
    // The line is split before its escapes are undone, so an escaped tab or newline can be part of
    // a path or text.
    AppendUnescaped(rest.substr(0, tab), path);
    std::string text;  // goes into the tree's node: made once, at its most
    if (tab != std::string_view::npos) {
      // An escape never yields more bytes than it takes, so the raw length is enough.
      text.reserve(rest.size() - tab - 1);
      AppendUnescaped(rest.substr(tab + 1), text);
    }
    if (path.empty() || path[0] != '/') {
      // The count stands where other lines have their path. "n 900" is cut to 24, while "n x" and
      // "n -3" add nothing.
      if (line[0] == 'n') AddInterfaces(tree, std::min(std::atoi(std::string(rest).c_str()), kMostGeneratedInterfaces));
      continue;
    }
    switch (line[0]) {
      case 'f': tree.AddFile(path, std::move(text)); break;
      case 'l': tree.AddLink(path, std::move(text)); break;
      case 'd': tree.AddFolder(path); break;
      case 'e': tree.AddFailingFile(path); break;
      case 'z': tree.AddEndlessFile(path); break;
      case 'p': tree.AddSpecial(path); break;
      default: break;
    }
  }
}

}  // namespace

// Assigns into the same tree object each time, so keeping the pointer does not keep the contents;
// a caller that needs them later must copy the tree. An input of size 0 gives the plain base
// machine.
const std::shared_ptr<MemoryFileTree>& InputTree(const uint8_t* data, size_t size) {
  // Nothing a live-tree target checks asks how often a file was read:
  // counting would keep every path ever invented.
  static const bool not_counting = (test_harness::SetCountingFileReads(false), true);
  (void)not_counting;
  static const MemoryFileTree base = BaseTree();
  static const auto tree = std::make_shared<MemoryFileTree>(base);
  *tree = base;
  Apply(*tree, std::string_view(reinterpret_cast<const char*>(data), size));
  return tree;
}
