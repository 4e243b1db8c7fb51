// What the live source asks the kernel beyond its files: the space of a
// mounted filesystem (statvfs) and the network a wireless interface is
// associated with (nl80211), and what rtnetlink knows of each interface.
// A fixture tree answers them from files of its own, in the folder
// ".fixture" at its root:
//   .fixture/statvfs               one line a mount point:
//                                  "<mount point> <total> <free to caller> <total free>"
//   .fixture/nl80211/<if>/ssid     the SSID's bytes (no file: not associated)
//   .fixture/rtnetlink/<if>/kind   the link kind ("veth", "ifb"; no file: a device's own)
//   .fixture/rtnetlink/<if>/permaddr  the permanent address as `ip link` shows it
//                                  ("8c:c6:81:aa:bb:cc"; no file: none)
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
  // What rtnetlink says of the interface; nothing when it cannot be asked
  // (a tree of another system without a ".fixture" folder) or when the
  // caller's network namespace has no such interface (a sysfs mounted in
  // another namespace shows that one's).
  std::optional<LinkFacts> Link(const std::string& interface_name, uint32_t ifindex);
  // Whether the running kernel gave its list of interfaces (then an
  // interface that Link() does not know is not the caller's).
  bool KnowsTheCallersLinks();

 private:
  KernelFiles& files_;
  bool fixture_ = false;
  std::optional<std::vector<LinkFacts>> links_;  // the running kernel's dump, asked once
  bool dump_answered_ = false;
  std::string fixture_path_;  // a fixture file's path, built in one buffer for all of them
};

// The SSID of the network that the interface is associated with, asked
// from the kernel's nl80211 family over a generic netlink socket of its
// own; nothing when it is not associated or cannot be asked.
std::optional<std::vector<uint8_t>> QueryNl80211Ssid(uint32_t ifindex);
// The kernel's RTM_GETLINK dump, its messages back to back (ParseLinkDump
// reads them); nothing when it cannot be asked.
std::optional<std::string> QueryLinkDump();
// The number of a generic netlink family ("nl80211"), as the kernel's
// controller gives it; nothing when the kernel has no such family.
std::optional<uint16_t> GenericNetlinkFamily(const std::string& name);

}  // namespace linux_platform::live
