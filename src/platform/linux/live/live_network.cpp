// Network adapters: what Windows' adapter list would hold, from the
// interfaces of /sys/class/net: those that are administratively up, but
// not the loopback nor the kernel's pseudo-devices (ifb, dummy, nlmon, the
// tunnel drivers' fallback devices), which Windows has no adapter for.
// Interfaces on a device come first (PCI, then other buses, then USB;
// wired before wireless; then by the device's place on its bus), then the
// virtual ones by name: both orders hold across boots, unlike ifindex,
// which counts in probe and creation order. Each has the address its
// hardware came with where the kernel keeps one. From them the registry
// keys that Windows keeps for adapters: the connection's device instance
// id and media subtype, and a class subkey per adapter with its physical
// flag.
#include <algorithm>
#include <cstdio>
#include <tuple>

#include "live/live_snapshot.h"
#include "live/ordering_head.h"
#include "net/network_registry_names.h"

namespace linux_platform::live {
namespace {

constexpr uint32_t kArphrdEther = 1;
constexpr uint32_t kArphrdPpp = 512;
constexpr uint32_t kArphrdLoopback = 772;

constexpr uint64_t kIffUp = 0x1, kIffSlave = 0x800;

// Link kinds of pseudo-devices: no traffic of their own leaves the machine
// through them, and Windows lists nothing like them.
bool IsPseudoDevice(const std::string& kind) { return kind == "ifb" || kind == "dummy" || kind == "nlmon"; }

// The device each tunnel driver makes in every namespace to receive what
// no configured tunnel takes: a fixed name with the driver's kind.
bool IsTunnelFallbackDevice(const std::string& name, const std::string& kind) {
  static const std::pair<const char*, const char*> kFallbacks[] = {
      {"tunl0", "ipip"},   {"gre0", "gre"},       {"gretap0", "gretap"}, {"erspan0", "erspan"}, {"ip_vti0", "vti"},
      {"ip6_vti0", "vti6"}, {"sit0", "sit"},      {"ip6tnl0", "ip6tnl"}, {"ip6gre0", "ip6gre"},
  };
  for (const auto& [fallback_name, fallback_kind] : kFallbacks) {
    if (name == fallback_name && kind == fallback_kind) return true;
  }
  return false;
}

std::optional<uint16_t> IdNumber(KernelFiles& files, const std::string& path) {
  const auto& text = files.Read(path);
  if (!text) return std::nullopt;
  const auto value = ParseNumber(*text);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// USB ids are written as bare hexadecimal digits ("8153").
std::optional<uint16_t> UsbIdNumber(KernelFiles& files, const std::string& path) {
  const auto& text = files.Read(path);
  if (!text) return std::nullopt;
  const auto value = ParseNumber("0x" + std::string(TrimBlanks(FirstLine(*text))));
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

// The bus the device hangs on: walking up from the device, the first PCI
// function ("0000:00:1f.6") or USB device ("1-2", "2-1.4") met. A virtio
// device below a PCI function is on PCI, as Windows sees it too.
// `path` is a buffer for the id files' paths.
void ClassifyDevice(KernelFiles& files, std::string_view device_path, bool with_names, InterfaceFacts& facts,
                    std::string& path) {
  const std::string_view whole = device_path;
  // `end` is where the folder of the name at [start, end) ends.
  for (size_t end = whole.size(); end > 0;) {
    const size_t slash = whole.rfind('/', end - 1);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view part = whole.substr(start, end - start);
    const std::string_view dir = whole.substr(0, end);
    // The folder is written into `path` once, for the first of its files.
    bool dir_written = false;
    const auto at = [&](const char* name) -> const std::string& {
      if (!dir_written) path.assign(dir);
      dir_written = true;
      return path.erase(dir.size()).append(name);
    };
    if (!part.empty() && IsUsbDeviceName(part)) {
      facts.bus = DeviceBus::Usb;
      const auto vendor = UsbIdNumber(files, at("/idVendor"));
      const auto product = UsbIdNumber(files, at("/idProduct"));
      char id[64];
      if (vendor && product) {
        std::snprintf(id, sizeof id, "USB\\VID_%04X&PID_%04X\\", *vendor, *product);
        if (with_names) {
          if (auto name = UsbDeviceName(files, *vendor, *product)) facts.description = std::move(*name);
        }
        facts.instance_id.assign(id).append(part);
      } else {
        facts.instance_id.assign("USB\\").append(part);
      }
      return;
    }
    if (!part.empty() && IsPciAddress(part)) {
      facts.bus = DeviceBus::Pci;
      const auto vendor = IdNumber(files, at("/vendor"));
      const auto device = IdNumber(files, at("/device"));
      const auto sub_vendor = IdNumber(files, at("/subsystem_vendor"));
      const auto sub_device = IdNumber(files, at("/subsystem_device"));
      const auto revision = IdNumber(files, at("/revision"));
      if (with_names && vendor && device) {
        if (auto name = PciDeviceName(files, *vendor, *device)) facts.description = std::move(*name);
      }
      // A virtio device the ids lists do not name is named by its kind:
      // the device folder just below the function.
      if (with_names && facts.description.empty() && end < whole.size()) {
        const size_t below_end = std::min(whole.find('/', end + 1), whole.size());
        if (auto name = VirtioDeviceName(files, std::string(whole.substr(0, below_end)))) facts.description = std::move(*name);
      }
      if (vendor && device && sub_vendor && sub_device && revision) {
        char id[96];
        std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", *vendor, *device,
                      *sub_device, *sub_vendor, *revision & 0xFF);
        facts.instance_id.assign(id).append(part);
      } else {
        facts.instance_id.assign("PCI\\").append(part);
      }
      return;
    }
    if (slash == std::string_view::npos) break;
    end = slash;
  }
  // Another bus (a platform device of a system on a chip, say): the third
  // name of the path ("/sys/devices/platform/..." gives "PLATFORM"), and the
  // device's own.
  facts.bus = DeviceBus::Other;
  std::vector<std::string_view> names;
  for (size_t start = 0; start < whole.size();) {
    size_t end = whole.find('/', start);
    if (end == std::string_view::npos) end = whole.size();
    if (end > start) names.push_back(whole.substr(start, end - start));
    start = end + 1;
  }
  std::string bus(names.size() > 2 ? names[2] : std::string_view("DEVICE"));
  for (char& c : bus) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  facts.instance_id = bus + "\\" + (names.empty() ? std::string() : std::string(names.back()));
}

uint32_t AdapterType(const InterfaceFacts& facts) {
  if (facts.wireless) return 71;  // IF_TYPE_IEEE80211
  if (facts.hardware_type == kArphrdEther) return 6;  // MIB_IF_TYPE_ETHERNET
  if (facts.hardware_type == kArphrdPpp) return 23;   // MIB_IF_TYPE_PPP
  return 1;  // MIB_IF_TYPE_OTHER
}

}  // namespace

std::vector<InterfaceFacts> ReadInterfaces(KernelFiles& files, SystemQueries& queries, bool with_names) {
  std::vector<InterfaceFacts> interfaces;
  // Where each one's device link leads, kept with the reading; empty for a virtual interface.
  std::vector<std::string_view> devices;
  const std::vector<std::string> names = files.List("/sys/class/net");
  interfaces.reserve(names.size());
  devices.reserve(names.size());
  std::string path;  // one buffer for the paths of every interface's files
  const std::string_view net = "/sys/class/net/";
  for (const std::string& name : names) {
    // The interface's folder is written once; each file's name replaces the last one's.
    path.assign(net).append(name);
    const size_t folder_length = path.size();
    const auto at = [&](const char* leaf) -> const std::string& { return path.erase(folder_length).append(leaf); };
    InterfaceFacts facts;
    facts.name = name;
    const auto& ifindex = files.Read(at("/ifindex"));
    const auto index = ifindex ? ParseNumber(*ifindex) : std::nullopt;
    if (!index || *index > UINT32_MAX) continue;  // not an interface (bonding_masters, say)
    facts.ifindex = static_cast<uint32_t>(*index);
    if (const auto& type = files.Read(at("/type"))) {
      if (const auto value = ParseNumber(*type); value && *value <= UINT32_MAX) {
        facts.hardware_type = static_cast<uint32_t>(*value);
      }
    }
    if (name == "lo" || facts.hardware_type == kArphrdLoopback) continue;
    // Windows lists no disabled adapter. Without the flags, the interface stays.
    const auto& flags_text = files.Read(at("/flags"));
    const uint64_t flags = flags_text ? ParseNumber(*flags_text).value_or(kIffUp) : kIffUp;
    if ((flags & kIffUp) == 0) continue;
    const std::optional<LinkFacts> link = queries.Link(name, facts.ifindex);
    // A sysfs mounted in another network namespace shows that one's interfaces.
    if (!link && queries.KnowsTheCallersLinks()) continue;
    if (link && (IsPseudoDevice(link->kind) || IsTunnelFallbackDevice(name, link->kind))) continue;
    // The kernel writes an empty line for an interface without a hardware
    // address (a tunnel). An address that cannot be read, or is not one,
    // leaves the adapter out: listed, its MAC would read as zeros.
    const auto& address = files.Read(at("/address"));
    if (!address) continue;
    if (auto bytes = ParseHardwareAddress(*address)) {
      facts.address = std::move(*bytes);
    } else if (*address != "\n") {
      continue;
    }
    // The hardware's own address: a bond keeps each slave's, the kernel
    // every device's that its driver read from the hardware.
    std::optional<std::vector<uint8_t>> permanent;
    if ((flags & kIffSlave) != 0) {
      if (const auto& slave = files.Read(at("/bonding_slave/perm_hwaddr"))) permanent = ParseHardwareAddress(*slave);
    }
    if (!permanent && link && !link->permanent_address.empty()) permanent = link->permanent_address;
    if (permanent && permanent->size() == facts.address.size()) facts.address = std::move(*permanent);
    facts.wireless = files.Exists(at("/wireless")) || files.Exists(at("/phy80211"));
    std::string_view device_path;
    if (const auto device = files.ResolveKept(at("/device"))) {
      device_path = *device;
      ClassifyDevice(files, device_path, with_names, facts, path);
    }
    // A virtual device, or one the ids lists do not name, shows its interface name.
    if (facts.description.empty()) facts.description = name;
    devices.push_back(device_path);
    interfaces.push_back(std::move(facts));
  }
  // Built-in devices before the USB ones that come and go, wired before
  // wireless, then by the device's place on its bus; virtual ones by name.
  // The order is worked out on the positions, each interface's key made
  // once (the device paths compared from where they start to differ), and
  // the interfaces moved into it in place.
  // Sixteen bytes of heads: a bus's functions ("0000:00:1c.0/0000:02:00.1")
  // mostly differ within them. A place is kept small, since the sort moves
  // places about; the texts are looked up only when the heads agree.
  struct Place {
    uint64_t head[2];  // of the device path past the shared beginning, or of the name
    uint32_t rank;     // virtual, bus, wireless
    size_t at;
  };
  const size_t shared = SharedBeginning(devices, [](std::string_view device) { return device; });
  std::vector<Place> order;
  order.reserve(interfaces.size());
  for (size_t i = 0; i < interfaces.size(); ++i) {
    const InterfaceFacts& facts = interfaces[i];
    const std::string_view device = devices[i];
    const uint32_t bus = facts.bus == DeviceBus::Pci ? 0 : facts.bus == DeviceBus::Usb ? 2 : 1;
    const uint32_t rank = (device.empty() ? 8u : 0u) | bus << 1 | (facts.wireless ? 1u : 0u);
    const std::string_view text = device.empty() ? std::string_view(facts.name) : std::string_view(device);
    const size_t from = device.empty() ? 0 : shared;
    order.push_back({{OrderingHead(text, from), OrderingHead(text, from + 8)}, rank, i});
  }
  std::sort(order.begin(), order.end(), [&](const Place& a, const Place& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (const int c = devices[a.at].compare(devices[b.at]); c != 0) return c < 0;
    return interfaces[a.at].name < interfaces[b.at].name;
  });
  // Place k takes the interface at order[k].at: each cycle of that
  // permutation is followed once, the places it fills marked as their own.
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k].at == k) continue;
    InterfaceFacts first = std::move(interfaces[k]);
    size_t to = k;
    while (order[to].at != k) {
      const size_t from = order[to].at;
      interfaces[to] = std::move(interfaces[from]);
      order[to].at = to;
      to = from;
    }
    interfaces[to] = std::move(first);
    order[to].at = to;
  }
  uint32_t software_number = 0;
  for (InterfaceFacts& facts : interfaces) {
    if (facts.bus == DeviceBus::None) {
      char id[32];
      std::snprintf(id, sizeof id, "ROOT\\NET\\%04u", software_number++);
      facts.instance_id = id;
    }
  }
  return interfaces;
}

void FillNetwork(const std::vector<InterfaceFacts>& interfaces, Machine& machine) {
  RegistryKey& connections = machine.registry.local_machine.Key(kNetworkConnectionsKey);
  RegistryKey& classes = machine.registry.local_machine.Key(kAdapterClassKey);
  machine.network.adapters.reserve(machine.network.adapters.size() + interfaces.size());
  connections.subkeys.reserve(connections.subkeys.size() + interfaces.size());
  classes.subkeys.reserve(classes.subkeys.size() + interfaces.size());
  unsigned number = 0;
  for (const InterfaceFacts& facts : interfaces) {
    AdapterModel adapter;
    adapter.name = AdapterGuidText(facts.name);
    adapter.description = ValidUtf8(std::string_view(facts.description).substr(0, 131));
    const size_t length = std::min<size_t>(facts.address.size(), adapter.address.size());
    std::copy(facts.address.begin(), facts.address.begin() + static_cast<std::ptrdiff_t>(length), adapter.address.begin());
    adapter.address_length = static_cast<uint32_t>(facts.address.size());
    adapter.type = AdapterType(facts);

    RegistryKey& connection = connections.Key(adapter.name).Key("Connection");
    connection.values.reserve(3);
    connection.SetText("Name", facts.name);
    connection.SetText("PnpInstanceID", facts.instance_id);
    if (facts.wireless) {
      connection.SetNumber("MediaSubType", 2);
    } else if (facts.hardware_type == kArphrdEther) {
      connection.SetNumber("MediaSubType", 1);
    }
    // The class subkey's name, as "%04u" writes it: at least four digits.
    char subkey[10];
    size_t start = sizeof subkey;
    for (unsigned rest = number++; start > sizeof subkey - 4 || rest != 0; rest /= 10) {
      subkey[--start] = static_cast<char>('0' + rest % 10);
    }
    RegistryKey& instance = classes.Key(std::string_view(subkey + start, sizeof subkey - start));
    instance.values.reserve(2);
    instance.SetText("NetCfgInstanceId", adapter.name);
    instance.SetNumber("Characteristics", facts.bus != DeviceBus::None ? kNcfPhysical : kNcfVirtual);
    machine.network.adapters.push_back(std::move(adapter));
  }
}

}  // namespace linux_platform::live
