// The live source over machine trees of any layout, held in memory: a
// small machine (a SATA disk, a wired and a wireless PCI adapter, a DRM
// card, mounts, os-release, the PCI ids, the fixture answers of statvfs
// and nl80211) that the input then reshapes line by line:
//
//   f PATH<TAB>TEXT   a file (TEXT with \n, \t, \\ and \xHH escapes)
//   l PATH<TAB>TARGET a link, relative or absolute
//   d PATH            a folder
//   e PATH            a file whose reads fail (EIO)
//   z PATH            a file that never ends
//   p PATH            a FIFO or device
//   n COUNT           COUNT more PCI Ethernet interfaces (at most 24)
//
// Each entry replaces what was at its path. The exports must keep their
// promises, the tree must only be asked about resolved paths, the
// adapters' texts must fit, an adapter's address must be the one its file
// holds, and the machine's capture must load and answer alike.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "live/kernel_files.h"
#include "live/kernel_parsers.h"
#include "live/memory_file_tree.h"
#include "robustness/export_runs.h"
#include "win32/export_scope.h"
#include "test_harness/control.h"
#include "live/live.h"
#include "profile/profile.h"
#include "velquor.h"

namespace live = linux_platform::live;

namespace {

constexpr int kMostGeneratedInterfaces = 24;
constexpr uint32_t kExportShare = 128;

const char kDisk[] = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
const char kWired[] = "/sys/devices/pci0000:00/0000:00:1f.6";
const char kWireless[] = "/sys/devices/pci0000:00/0000:00:14.3";
const char kGpu[] = "/sys/devices/pci0000:00/0000:00:02.0";

// The machine every input starts from, laid out as sysfs lays it out.
MemoryFileTree BaseTree() {
  MemoryFileTree t;
  const std::string disk = kDisk, wired = kWired, wireless = kWireless, gpu = kGpu;
  t.AddFile(disk + "/model", "Samsung SSD 860 \n");
  t.AddFile(disk + "/vpd_pg80", std::string("\0\x80\0\x10S3Z9NB0K123456A ", 20));
  t.AddFile(disk + "/block/sda/dev", "8:0\n");
  t.AddFile(disk + "/block/sda/removable", "0\n");
  t.AddLink(disk + "/block/sda/device", "../../../0:0:0:0");
  t.AddLink("/sys/block/sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink("/sys/class/block/sda", "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink("/dev/sda", "../sys/block/sda");  // stands for the device node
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
  t.AddFile("/usr/share/misc/pci.ids",
            "8086  Intel Corporation\n\t15bc  Ethernet Connection (7) I219-V\n\t2723  Wi-Fi 6 AX200\n"
            "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n");
  t.AddLink("/proc/self", "4242");
  t.AddFile("/proc/4242/mounts", "/dev/sda / ext4 rw,relatime 0 0\nproc /proc proc rw 0 0\n");
  t.AddFile("/proc/sys/kernel/hostname", "desk.example.org\n");
  t.AddFile("/proc/sys/kernel/arch", "x86_64\n");
  t.AddFile("/etc/os-release", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
  t.AddFile("/.fixture/statvfs", "/ 500107862016 250053931008 260053931008\n");
  t.AddFile("/.fixture/nl80211/wlan0/ssid", "HomeNet");
  return t;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends `text` to `out` with its escapes undone.
void AppendUnescaped(std::string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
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

uint32_t InputHash(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// Generated interface `i`: its files below its PCI function's folder
// `function`, and its link in /sys/class/net. The buffers hold the paths.
void AddInterfaceFiles(MemoryFileTree& tree, int i, const std::string& function, std::string& net, std::string& path) {
  char name[16], address[24], ifindex[16];
  std::snprintf(name, sizeof name, "enp%d", i);
  std::snprintf(address, sizeof address, "02:00:00:00:%02x:%02x\n", (i >> 8) & 0xFF, i & 0xFF);
  std::snprintf(ifindex, sizeof ifindex, "%d\n", 100 + i);
  net.assign(function).append("/net/").append(name);
  tree.AddFile(path.assign(net).append("/ifindex"), ifindex);
  tree.AddFile(path.assign(net).append("/type"), "1\n");
  tree.AddFile(path.assign(net).append("/address"), address);
  tree.AddLink(path.assign(net).append("/device"), std::string("../../../").append(function, function.rfind('/') + 1));
  tree.AddLink(path.assign("/sys/class/net/").append(name), std::string("../..").append(net, 4));
}

std::string FunctionFolder(int i) {
  char function[48];
  std::snprintf(function, sizeof function, "/sys/devices/pci0000:00/0000:%02x:%02x.%x", 0x10 + (i >> 8), (i >> 3) & 0x1F,
                i & 7);
  return function;
}

// The generated interfaces' function folders are made once, and an "n"
// line puts them in an input's tree shared (with their links): only where
// the tree has a folder of that function already do its files go in one
// by one, next to what it holds.
void AddInterfaces(MemoryFileTree& tree, int count) {
  static const MemoryFileTree generated = [] {
    MemoryFileTree t;
    std::string net, path;
    for (int i = 0; i < kMostGeneratedInterfaces; ++i) AddInterfaceFiles(t, i, FunctionFolder(i), net, path);
    return t;
  }();
  std::string net, path;  // each file's path is built in one buffer
  for (int i = 0; i < count; ++i) {
    const std::string function = FunctionFolder(i);
    if (tree.Kind(function) == linux_platform::live::NodeKind::Folder) {
      AddInterfaceFiles(tree, i, function, net, path);
      continue;
    }
    tree.AddCopy(function, generated, function);
    net.assign(function).append("/net/enp").append(std::to_string(i));
    tree.AddLink(path.assign("/sys/class/net/enp").append(std::to_string(i)), std::string("../..").append(net, 4));
  }
}

void Apply(MemoryFileTree& tree, std::string_view input) {
  std::string path;  // one buffer for the paths of all the lines
  while (!input.empty()) {
    const size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (line.size() < 3 || line[1] != ' ') continue;
    const std::string_view rest = line.substr(2);
    const size_t tab = rest.find('\t');
    path.clear();
    AppendUnescaped(rest.substr(0, tab), path);
    std::string text;
    if (tab != std::string_view::npos) AppendUnescaped(rest.substr(tab + 1), text);
    if (path.empty() || path[0] != '/') {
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

// The key of the network adapters' connections, or nothing.
const linux_platform::RegistryKey* ConnectionsKey(const linux_platform::Machine& machine) {
  static const std::string parts[] = {"SYSTEM", "CurrentControlSet", "Control", "Network",
                                      "{4D36E972-E325-11CE-BFC1-08002BE10318}"};
  const linux_platform::RegistryKey* key = &machine.registry.local_machine;
  for (const std::string& part : parts) {
    if (key != nullptr) key = key->FindSubkey(part);
  }
  return key;
}

// The interface an adapter stands for: its connection key's "Name".
std::string InterfaceName(const linux_platform::RegistryKey* connections, const std::string& adapter_name) {
  static const std::string connection = "Connection", name_value = "Name";
  const linux_platform::RegistryKey* key = connections == nullptr ? nullptr : connections->FindSubkey(adapter_name);
  if (key != nullptr) key = key->FindSubkey(connection);
  const linux_platform::RegistryValue* name = key == nullptr ? nullptr : key->FindValue(name_value);
  if (name == nullptr || name->data.empty()) return "";
  return std::string(name->data.begin(), name->data.end() - 1);
}

// Each adapter's address is what its interface's address file holds: an
// address that cannot be read leaves the adapter out, never zeros in.
void CheckAddresses(const linux_platform::Machine& machine, const std::shared_ptr<MemoryFileTree>& tree) {
  live::KernelFiles files(tree);
  std::vector<std::string_view> names;  // sorted, to tell the names that more than one adapter has
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) names.push_back(adapter.name);
  std::sort(names.begin(), names.end());
  const linux_platform::RegistryKey* connections = ConnectionsKey(machine);
  std::string path;
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) {
    const auto same = std::equal_range(names.begin(), names.end(), std::string_view(adapter.name));
    if (same.second - same.first > 1) continue;  // interfaces whose first 15 bytes agree share a key
    const std::string name = InterfaceName(connections, adapter.name);
    const auto& text = files.Read(path.assign("/sys/class/net/").append(name).append("/address"));
    if (!text) FuzzFail("adapter " + name + " is listed without an address file that reads");
    const auto bytes = live::ParseHardwareAddress(*text);
    if (!bytes) {
      if (*text != "\n" || adapter.address_length != 0) FuzzFail("adapter " + name + " has an address its file does not hold");
      continue;
    }
    if (adapter.address_length != bytes->size()) FuzzFail("adapter " + name + ": an address length its file does not give");
    for (size_t i = 0; i < bytes->size() && i < adapter.address.size(); ++i) {
      if (adapter.address[i] != (*bytes)[i]) FuzzFail("adapter " + name + ": an address byte its file does not hold");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Nothing here asks how often a file was read: counting would keep
  // every path ever invented.
  static const bool not_counting = (test_harness::SetCountingFileReads(false), true);
  (void)not_counting;
  static const MemoryFileTree base = BaseTree();
  // One tree, given the base machine's nodes again for every input: its
  // buffers stay from input to input.
  static const auto tree = std::make_shared<MemoryFileTree>(base);
  *tree = base;
  Apply(*tree, std::string_view(reinterpret_cast<const char*>(data), size));

  // The live source's reading of the tree: the model it makes.
  const linux_platform::Machine machine = linux_platform::ReadLiveTree(tree);
  for (const linux_platform::AdapterModel& adapter : machine.network.adapters) {
    if (adapter.description.size() > 131 || live::ValidUtf8(adapter.description) != adapter.description) {
      FuzzFail("an adapter description that is too long or not UTF-8: \"" + adapter.description + "\"");
    }
    if (adapter.address_length > 32) FuzzFail("an adapter address of " + std::to_string(adapter.address_length) + " bytes");
  }
  FuzzCheck(machine.system.computer_name.size() <= 15, "a computer name of more than 15 bytes");
  CheckAddresses(machine, tree);
  FuzzCheck(tree->unresolved_paths() == 0, "the tree was asked about a path that was not resolved first");

  // The exports over the tree, and the capture of the model, cost ten
  // times the reading, and more than that once libFuzzer keeps the inputs
  // that reach them: they run for one input in kExportShare, picked by the
  // input's bytes, so that the layout is explored at speed (at one in 32
  // they took a third of the time). What the exports make of any model is
  // the profile fuzzer's part.
  if (InputHash(data, size) % kExportShare != 0) return 0;
  // A copy of this input's tree, which the next input does not reshape.
  linux_platform::UseLiveTree(std::make_shared<MemoryFileTree>(*tree));
  test_harness::SetRecording(false);  // nothing here reads the recorded calls
  std::vector<ExportRun> live_runs;
  {
    // The exports share one reading of the tree, which does not change
    // while they run: each would otherwise read it anew. It reads the
    // devices' names, which the report shows.
    const ExportCallScope one_reading(ExportCallScope::kDeviceNames);
    live_runs = CheckEveryExport();
  }

  // Whatever the tree held, its capture is a profile that loads and
  // answers alike.
  const std::string profile = linux_platform::WriteProfileText(machine);
  try {
    linux_platform::UseMachine(linux_platform::LoadProfileText(profile, "<capture>"));
  } catch (const linux_platform::ProfileError& e) {
    FuzzFail(std::string("the capture does not load: ") + e.what());
  }
  for (size_t i = 0; i < live_runs.size(); ++i) {
    test_harness::Reset();
    const ExportRun replayed = RunExport(kAllExports[i]);
    if (!(replayed == live_runs[i])) {
      FuzzFail(std::string(ExportName(kAllExports[i])) + " answers otherwise from the capture: " + Describe(replayed) +
               " instead of " + Describe(live_runs[i]));
    }
  }
  test_harness::Reset();
  return 0;
}
