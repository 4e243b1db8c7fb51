// The computer name, the processor, the screen and display adapter, the
// fixed drives, the WMI objects of the report and the WLAN interfaces.
#include <algorithm>
#include <cctype>
#include <set>

#include "live/live_snapshot.h"

namespace linux_platform::live {
namespace {

// Searching backwards from position 0 can only match at the start, so the rest of the text is
// never scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A path without a slash is returned whole, and one that ends in a slash gives the empty text, as
// "/" does.
std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The root is its own parent, so a loop that walks up a path has to test for "/" to end.
std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// "card0" and not "card0-HDMI-A-1".
bool IsCardName(const std::string& name) {
  // The bare "card" is turned away here because all_of holds for an empty range and would accept
  // it.
  if (!StartsWith(name, "card") || name.size() == 4) return false;
  return std::all_of(name.begin() + 4, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The exact names are tested before the prefix: "arm64" must give 12 before "arm" can claim it,
// while "armv7l" falls through to 5. Any of "i386" to "i686" passes the four-character test and
// gives 0. An empty name ends as unknown.
uint16_t ArchitectureOf(const std::string& machine) {
  if (machine == "x86_64") return 9;    // PROCESSOR_ARCHITECTURE_AMD64
  if (machine == "aarch64" || machine == "arm64") return 12;  // PROCESSOR_ARCHITECTURE_ARM64
  if (machine == "ia64") return 6;      // PROCESSOR_ARCHITECTURE_IA64
  if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") return 0;  // PROCESSOR_ARCHITECTURE_INTEL
  if (StartsWith(machine, "arm")) return 5;  // PROCESSOR_ARCHITECTURE_ARM
  return 0xFFFF;                             // PROCESSOR_ARCHITECTURE_UNKNOWN
}

// Walks up from the card's device to the nearest PCI function: from ".../0000:00:02.0/virtio0" the
// first name is no PCI address, its parent is. The root ends the walk when there is no such
// function, and the driver's name is then the fallback.
std::optional<std::string> DisplayAdapterName(KernelFiles& files, const std::string& card) {
  const auto device = files.Resolve("/sys/class/drm/" + card + "/device");
  if (!device) return std::nullopt;
  // A GPU behind a virtio device is named by the PCI function it sits on.
  std::string function = *device;
  while (function != "/" && !IsPciAddress(BaseName(function))) function = Parent(function);
  const auto& vendor_text = files.Read(function + "/vendor");
  // The vendor's text is still used after this second read, so Read has to keep earlier results in
  // place.
  const auto& device_text = files.Read(function + "/device");
  // A file that is missing or holds no number becomes UINT64_MAX, which fails the 16-bit range
  // test below just as an oversized id does.
  const uint64_t vendor = vendor_text ? ParseNumber(*vendor_text).value_or(UINT64_MAX) : UINT64_MAX;
  const uint64_t id = device_text ? ParseNumber(*device_text).value_or(UINT64_MAX) : UINT64_MAX;
  if (function != "/" && vendor <= 0xFFFF && id <= 0xFFFF) {
    if (auto name = PciDeviceName(files, static_cast<uint16_t>(vendor), static_cast<uint16_t>(id))) return name;
  }
  // Without a name in the PCI ids, the kernel driver's name says what it is.
  if (const auto driver = files.Resolve(*device + "/driver")) return BaseName(*driver);
  return std::nullopt;
}

}  // namespace

void FillSystem(KernelFiles& files, Machine& machine) {
  if (const auto& host_name = files.Read("/proc/sys/kernel/hostname")) {
    machine.system.computer_name = NetbiosName(*host_name);
  }
}

// A missing or blank arch file is passed on as the empty text, which gives the unknown
// architecture.
void FillProcessor(KernelFiles& files, Machine& machine) {
  const auto& arch = files.Read("/proc/sys/kernel/arch");
  const auto machine_type = arch ? TrimmedValue(*arch) : std::nullopt;
  machine.desktop.processor.architecture = ArchitectureOf(machine_type.value_or(""));
}

// The folder lists cards and their connectors side by side. The screen size comes from a
// connector, the adapter from a card, and the adapter is added even when no connector is
// connected.
void FillDisplay(KernelFiles& files, Machine& machine) {
  const std::vector<std::string> entries = files.List("/sys/class/drm");
  for (const std::string& name : entries) {
    if (name.find('-') == std::string::npos || !StartsWith(name, "card")) continue;
    const auto& status = files.Read("/sys/class/drm/" + name + "/status");
    if (!status || TrimBlanks(FirstLine(*status)) != "connected") continue;
    const auto& modes = files.Read("/sys/class/drm/" + name + "/modes");
    if (const auto mode = modes ? ParseDrmMode(*modes) : std::nullopt) {
      machine.desktop.screen = ScreenModel{mode->first, mode->second};
    }
    // The first connected connector decides, even if its modes gave nothing; the screen then keeps
    // the value it had.
    break;
  }
  const auto card = std::find_if(entries.begin(), entries.end(), IsCardName);
  if (card == entries.end()) return;
  DisplayDeviceModel display;
  display.name = "\\\\.\\DISPLAY1";
  // The cut counts bytes and may split a character, so it comes before ValidUtf8, which turns the
  // remains into '?' without changing the length.
  display.description = ValidUtf8(DisplayAdapterName(files, *card).value_or("").substr(0, 127));
  display.state_flags = 0x5;  // attached to the desktop, primary
  machine.desktop.displays.push_back(display);
}

void FillDrives(KernelFiles& files, SystemQueries& queries, Machine& machine) {
  const auto& mounts = files.Read("/proc/self/mounts", kMountsFileLimit);
  if (!mounts) return;
  std::set<std::string> counted;
  char letter = 'C';
  for (const MountEntry& mount : ParseMounts(*mounts)) {
    // Letters run from C to Z, so at most 24 drives are listed.
    if (letter > 'Z') break;
    const auto block = MountedBlockDevice(files, queries, mount);
    if (!block) continue;
    const std::string name = BaseName(*block);
    if (HoldsNoDisk(name)) continue;
    {
      // A partition's removable flag is its disk's.
      const auto* removable = &files.Read(*block + "/removable");
      // A pointer is used because a reference could not be turned to the second file.
      if (!*removable) removable = &files.Read(Parent(*block) + "/removable");
      // An unreadable number compares unequal to 0 as well, so only a flag that clearly says 0
      // lets the drive through.
      if (!*removable || ParseNumber(**removable) != 0u) continue;
      // A filesystem mounted more than once (bind mounts) counts once.
      if (!counted.insert(name).second) continue;
      const auto space = queries.Space(mount.mount_point);
      if (!space) continue;
      DriveModel drive;
      // The letter is used up only here, after the last check, so skipped mounts leave no gaps
      // between letters.
      drive.letter = letter++;
      drive.type = 3;  // DRIVE_FIXED
      drive.total_bytes = space->total;
      drive.free_bytes_to_caller = space->free_to_caller;
      drive.total_free_bytes = space->total_free;
      machine.desktop.drives.push_back(drive);
    }
  }
}

void FillWmi(KernelFiles& files, const std::vector<DiskFacts>& disks, Machine& machine) {
  auto& classes = machine.desktop.wmi.classes;
  WmiClass os{"Win32_OperatingSystem", {}};
  const auto* release = &files.Read("/etc/os-release");
  // The second file is read only when the first is missing, not when it merely lacks PRETTY_NAME.
  if (!*release) release = &files.Read("/usr/lib/os-release");
  if (*release) {
    if (const auto pretty = ParseOsReleaseValue(**release, "PRETTY_NAME")) {
      WmiObject object;
      object.properties.push_back({"Caption", WmiValue{WmiValue::Type::String, ValidUtf8(*pretty), 0}});
      object.properties.push_back({"CSDVersion", WmiValue{WmiValue::Type::Null, "", 0}});
      os.instances.push_back(std::move(object));
    }
  }
  // The class is added even without an instance, so a query finds it and gets an empty result.
  classes.push_back(std::move(os));
  WmiClass drives{"Win32_DiskDrive", {}};
  for (const DiskFacts& disk : disks) {
    WmiObject object;
    // An unknown fact leaves its property out of the object instead of adding an empty one; the
    // disk still counts as an instance.
    if (disk.interface_type) object.properties.push_back({"InterfaceType", WmiValue{WmiValue::Type::String, *disk.interface_type, 0}});
    if (disk.model) object.properties.push_back({"Model", WmiValue{WmiValue::Type::String, ValidUtf8(*disk.model), 0}});
    drives.instances.push_back(std::move(object));
  }
  classes.push_back(std::move(drives));
}

void FillWlan(SystemQueries& queries, const std::vector<InterfaceFacts>& interfaces, Machine& machine) {
  WlanModel& wlan = machine.desktop.wlan;
  bool first = true;
  for (const InterfaceFacts& facts : interfaces) {
    if (!facts.wireless) continue;
    WlanInterfaceModel iface;
    iface.guid = AdapterGuid(facts.name);
    iface.description = ValidUtf8(facts.description.substr(0, 255));
    // The network that the first wireless interface is associated with;
    // Windows would list every network in sight, Linux keeps no such list
    // without a scan that needs rights.
    if (first) {
      if (auto ssid = queries.AssociatedSsid(facts.name, facts.ifindex)) {
        WlanNetworkModel network;
        network.ssid = std::move(*ssid);
        iface.networks.push_back(std::move(network));
      }
    }
    // Cleared by the first wireless interface even if it has no network, so later ones are listed
    // without networks. Wired interfaces never get this far.
    first = false;
    wlan.interfaces.push_back(std::move(iface));
  }
}

}  // namespace linux_platform::live
