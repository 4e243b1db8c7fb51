// What the PCI and USB ids lists call a device: "<vendor> <device>", the
// name that the display adapter and the network adapters are given where
// Windows would show the driver's friendly name.
#include "live/live_snapshot.h"

namespace linux_platform::live {
namespace {

constexpr size_t kIdsFileLimit = 8 * 1024 * 1024;

// The first list of `lists` that the system has decides: a device missing
// from it is not looked for in an older copy elsewhere.
std::optional<std::string> FindInFirstList(KernelFiles& files, std::initializer_list<const char*> lists,
                                           uint16_t vendor, uint16_t device) {
  for (const char* list : lists) {
    const auto& ids = files.Read(list, kIdsFileLimit);
    if (ids) return FindIdsName(*ids, vendor, device);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PciDeviceName(KernelFiles& files, uint16_t vendor, uint16_t device) {
  return FindInFirstList(files, {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}, vendor, device);
}

std::optional<std::string> UsbDeviceName(KernelFiles& files, uint16_t vendor, uint16_t product) {
  return FindInFirstList(files, {"/usr/share/misc/usb.ids", "/usr/share/hwdata/usb.ids", "/var/lib/usbutils/usb.ids"},
                         vendor, product);
}

}  // namespace linux_platform::live
