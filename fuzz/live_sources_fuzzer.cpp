// The live source over kernel files of any content: a small machine tree
// held in memory (one SATA disk, a wired and a wireless PCI adapter, a DRM
// card, mounts, os-release, the PCI ids, the fixture answers of statvfs
// and nl80211) whose files get random contents of random sizes, or are
// missing: no newline, NUL bytes, bytes that are not UTF-8. (The layout
// itself is the live_tree fuzzer's.) The exports must keep
// their promises, the disk serial must be the file's when the file holds
// a plain one, the captured profile must load, and each parser runs on
// the raw input as well.
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "robustness/export_runs.h"
#include "live/kernel_parsers.h"
#include "live/memory_file_tree.h"
#include "test_harness/control.h"
#include "live/live.h"
#include "profile/profile.h"
#include "velquor.h"

namespace live = linux_platform::live;

namespace {

const char kDisk[] = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
const char kWired[] = "/sys/devices/pci0000:00/0000:00:1f.6";
const char kWireless[] = "/sys/devices/pci0000:00/0000:00:14.3";
const char kGpu[] = "/sys/devices/pci0000:00/0000:00:02.0";

// The files whose contents come from the input, in input order.
const char* const kFiles[] = {
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/dev",
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/removable",
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/model",
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/serial",
    "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/vpd_pg80",
    "/run/udev/data/b8:0",
    "/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/ifindex",
    "/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/type",
    "/sys/devices/pci0000:00/0000:00:1f.6/net/eth0/address",
    "/sys/devices/pci0000:00/0000:00:1f.6/vendor",
    "/sys/devices/pci0000:00/0000:00:1f.6/revision",
    "/sys/devices/pci0000:00/0000:00:14.3/net/wlan0/ifindex",
    "/sys/devices/pci0000:00/0000:00:14.3/net/wlan0/address",
    "/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1/status",
    "/sys/devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1/modes",
    "/sys/devices/pci0000:00/0000:00:02.0/vendor",
    "/sys/devices/pci0000:00/0000:00:02.0/device",
    "/usr/share/misc/pci.ids",
    "/proc/self/mounts",
    "/proc/sys/kernel/hostname",
    "/proc/sys/kernel/arch",
    "/etc/os-release",
    "/.fixture/statvfs",
    "/.fixture/nl80211/wlan0/ssid",
    "/sys/devices/pci0000:00/0000:00:1f.6/device",
    "/sys/devices/pci0000:00/0000:00:14.3/vendor",
    "/sys/devices/pci0000:00/0000:00:14.3/device",
};
constexpr size_t kDevFile = 0;
constexpr size_t kSerialFile = 3;
constexpr size_t kUdevFile = 5;

// The folders and links of the tree, which every input starts from.
MemoryFileTree BaseTree() {
  MemoryFileTree t;
  const std::string disk = std::string(kDisk);
  t.AddLink(disk + "/block/sda/device", "../../../0:0:0:0");
  t.AddLink("/sys/block/sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink("/sys/class/block/sda", "../../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
  t.AddLink(std::string(kWired) + "/net/eth0/device", "../../../0000:00:1f.6");
  t.AddLink("/sys/class/net/eth0", "../../devices/pci0000:00/0000:00:1f.6/net/eth0");
  t.AddFolder(std::string(kWireless) + "/ieee80211/phy0");
  t.AddLink(std::string(kWireless) + "/net/wlan0/device", "../../../0000:00:14.3");
  t.AddLink(std::string(kWireless) + "/net/wlan0/phy80211", "../../ieee80211/phy0");
  t.AddLink("/sys/class/net/wlan0", "../../devices/pci0000:00/0000:00:14.3/net/wlan0");
  t.AddLink(std::string(kGpu) + "/drm/card0/device", "../../../0000:00:02.0");
  t.AddLink("/sys/class/drm/card0", "../../devices/pci0000:00/0000:00:02.0/drm/card0");
  t.AddLink("/sys/class/drm/card0-HDMI-A-1", "../../devices/pci0000:00/0000:00:02.0/drm/card0/card0-HDMI-A-1");
  t.AddLink("/dev/sda", "../sys/block/sda");  // stands for the device node
  t.AddFolder("/.fixture/nl80211/wlan0");
  return t;
}

bool IsPlainSerial(const std::string& text) {
  const std::string_view value = live::TrimBlanks(live::FirstLine(text));
  if (value.empty() || value.size() > 63) return false;
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
  }
  const unsigned char first = static_cast<unsigned char>(value[0]);
  return (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

void RunParsers(const std::string& text) {
  (void)live::TrimmedValue(text);
  (void)live::ParseNumber(text);
  (void)live::ParseDeviceNumber(text);
  (void)live::ParseHardwareAddress(text);
  (void)live::ParseVpdSerial(text);
  (void)live::ParseUdevProperty(text, "ID_SERIAL_SHORT");
  (void)live::DecodeUdevValue(text);
  (void)live::ParseAtaInformationPage(text);
  (void)live::ParseLinkDump(text);
  (void)live::ParseOsReleaseValue(text, "PRETTY_NAME");
  (void)live::ParseMounts(text);
  (void)live::ParseDrmMode(text);
  (void)live::FindIdsName(text, 0x8086, 0x15bc);
  (void)live::FindSpaceAnswer(text, "/");
  (void)live::FindNetlinkAttribute(text, 52);
  (void)live::IsPciAddress(text);
  (void)live::IsUsbDeviceName(text);
  FuzzCheck(live::NetbiosName(text).size() <= 15, "a NetBIOS name of more than 15 characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const MemoryFileTree base = BaseTree();
  auto tree = std::make_shared<MemoryFileTree>(base);
  RunParsers(std::string(reinterpret_cast<const char*>(data), size));

  FuzzedDataProvider in(data, size);
  std::string serial_file;
  bool serial_present = false;
  bool is_disk = false;  // a whole disk only when its "dev" file names a device number
  bool udev_serial = false;  // udev's serial of an ATA disk comes before sysfs
  for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    if (in.ConsumeIntegralInRange(0, 7) == 0) continue;  // missing
    const std::string contents = in.ConsumeRandomLengthString(i == 17 ? 4096 : 300);
    tree->AddFile(kFiles[i], contents);
    if (i == kDevFile) is_disk = live::ParseDeviceNumber(contents).has_value();
    if (i == kUdevFile) udev_serial = live::ParseUdevProperty(contents, "ID_SERIAL_SHORT").has_value();
    if (i == kSerialFile) {
      serial_file = contents;
      serial_present = true;
    }
  }

  linux_platform::UseLiveTree(tree);
  test_harness::ClearLiveFileReads();  // the counts would keep every path ever invented
  CheckEveryExport();

  // Without udev's serial, the serial file is read first: a plain serial in it is the answer.
  if (is_disk && !udev_serial && serial_present && IsPlainSerial(serial_file)) {
    char serial[VELQUOR_SERIAL_BUFFER_SIZE], model[VELQUOR_MODEL_BUFFER_SIZE];
    FuzzCheck(HD_GetHDSerial(serial, model) == 0, "HD_GetHDSerial did not return 0");
    FuzzCheck(std::string(serial) == std::string(live::TrimBlanks(live::FirstLine(serial_file))),
              "the disk serial is not the kernel's: \"" + std::string(serial) + "\"");
  }

  // An adapter's description, from the PCI ids or the interface name, fits
  // the field and is UTF-8 whatever the ids list holds.
  for (const linux_platform::AdapterModel& adapter : linux_platform::ReadLiveTree(tree).network.adapters) {
    FuzzCheck(adapter.description.size() <= 131 && live::ValidUtf8(adapter.description) == adapter.description,
              "an adapter description that is too long or not UTF-8: \"" + adapter.description + "\"");
  }

  // Whatever the tree held, its capture is a profile that loads and
  // answers alike.
  std::vector<ExportRun> live_runs;
  for (Export e : kAllExports) live_runs.push_back(RunExport(e));
  const std::string profile = linux_platform::WriteProfileText(linux_platform::ReadLiveTree(tree));
  try {
    linux_platform::UseMachine(linux_platform::LoadProfileText(profile, "<capture>"));
  } catch (const linux_platform::ProfileError& e) {
    FuzzCheck(false, std::string("the capture does not load: ") + e.what());
  }
  for (size_t i = 0; i < live_runs.size(); ++i) {
    const ExportRun replayed = RunExport(kAllExports[i]);
    FuzzCheck(replayed == live_runs[i], std::string(ExportName(kAllExports[i])) + " answers otherwise from the capture: " +
                                            Describe(replayed) + " instead of " + Describe(live_runs[i]));
  }
  test_harness::Reset();
  return 0;
}
