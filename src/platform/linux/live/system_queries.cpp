#include "live/system_queries.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace linux_platform::live {

SystemQueries::SystemQueries(KernelFiles& files) : files_(files), fixture_(files.Exists("/.fixture")) {}

std::optional<SpaceAnswer> SystemQueries::Space(const std::string& mount_point) {
  if (fixture_) {
    const auto& text = files_.Read("/.fixture/statvfs");
    if (!text) return std::nullopt;
    return FindSpaceAnswer(*text, mount_point);
  }
  const std::string on_disk = files_.root() == "/" ? mount_point : files_.root() + mount_point;
  struct statvfs space {};
  if (::statvfs(on_disk.c_str(), &space) != 0) return std::nullopt;
  const uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
  return SpaceAnswer{static_cast<uint64_t>(space.f_blocks) * unit, static_cast<uint64_t>(space.f_bavail) * unit,
                     static_cast<uint64_t>(space.f_bfree) * unit};
}

std::optional<std::string> SystemQueries::DeviceNumberOf(const std::string& mount_point) {
  if (fixture_ || files_.root() != "/") return std::nullopt;
  struct stat info {};
  if (::stat(mount_point.c_str(), &info) != 0) return std::nullopt;
  return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

std::optional<std::vector<uint8_t>> SystemQueries::AssociatedSsid(const std::string& interface_name,
                                                                  uint32_t ifindex) {
  if (fixture_) {
    const auto& bytes = files_.Read("/.fixture/nl80211/" + interface_name + "/ssid");
    if (!bytes || bytes->size() > 32) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }
  // Another system's tree below a root folder has no kernel to ask.
  if (files_.root() != "/") return std::nullopt;
  return QueryNl80211Ssid(ifindex);
}

}  // namespace linux_platform::live
