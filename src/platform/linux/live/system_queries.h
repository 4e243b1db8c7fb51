// What the live source asks the kernel beyond its files: the space of a
// mounted filesystem (statvfs) and the network a wireless interface is
// associated with (nl80211). A fixture tree answers both from files of its
// own, in the folder ".fixture" at its root:
//   .fixture/statvfs               one line a mount point:
//                                  "<mount point> <total> <free to caller> <total free>"
//   .fixture/nl80211/<if>/ssid     the SSID's bytes (no file: not associated)
// Without that folder the kernel is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "live/kernel_files.h"
#include "live/kernel_parsers.h"

namespace linux_platform::live {

class SystemQueries {
 public:
  explicit SystemQueries(KernelFiles& files);
  std::optional<SpaceAnswer> Space(const std::string& mount_point);
  std::optional<std::vector<uint8_t>> AssociatedSsid(const std::string& interface_name, uint32_t ifindex);
  // The block device a mount point lies on ("major:minor"), for sources
  // that name no device node ("/dev/root"); asked of the running kernel
  // only.
  std::optional<std::string> DeviceNumberOf(const std::string& mount_point);

 private:
  KernelFiles& files_;
  bool fixture_ = false;
};

// The SSID of the network that the interface is associated with, asked
// from the kernel's nl80211 family over a generic netlink socket of its
// own; nothing when it is not associated or cannot be asked.
std::optional<std::vector<uint8_t>> QueryNl80211Ssid(uint32_t ifindex);
// The number of a generic netlink family ("nl80211"), as the kernel's
// controller gives it; nothing when the kernel has no such family.
std::optional<uint16_t> GenericNetlinkFamily(const std::string& name);

}  // namespace linux_platform::live
