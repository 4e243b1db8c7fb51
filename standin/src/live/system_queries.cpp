/*
 * Answers what the text of the kernel's files does not give: space on a mount point, its device
 * number and the SSID an interface is joined to. A tree that holds /.fixture is answered from
 * recorded texts, with no device number at all. In other trees the space comes from the tree
 * itself, while the other two ask the kernel, and only when the tree is the running system.
 */
#include "live/system_queries.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace standin::live {

SystemQueries::SystemQueries(KernelFiles& files) : files_(files), fixture_(files.Exists("/.fixture")) {}

std::optional<SpaceAnswer> SystemQueries::Space(const std::string& mount_point) {
  if (fixture_) {
    const auto& text = files_.Read("/.fixture/statvfs");
    if (!text) return std::nullopt;
    return FindSpaceAnswer(*text, mount_point);
  }
  return files_.Space(mount_point);
}

std::optional<std::string> SystemQueries::DeviceNumberOf(const std::string& mount_point) {
  if (fixture_ || !files_.IsRunningSystem()) return std::nullopt;
  struct stat info {};
  if (::stat(mount_point.c_str(), &info) != 0) return std::nullopt;
  return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

std::optional<std::vector<uint8_t>> SystemQueries::AssociatedSsid(const std::string& interface_name,
                                                                  uint32_t ifindex) {
  if (fixture_) {
    const auto& bytes = files_.Read("/.fixture/nl80211/" + interface_name + "/ssid");
    // An SSID has at most 32 bytes, so a longer recording counts as no answer.
    if (!bytes || bytes->size() > 32) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }
  // Another system's tree below a root folder has no kernel to ask.
  if (!files_.IsRunningSystem()) return std::nullopt;
  return QueryNl80211Ssid(ifindex);
}

}  // namespace standin::live
