/*
 * Answers from the files below /.fixture when that folder existed at construction, and otherwise
 * from the kernel. Device numbers, the link dump and nl80211 also need files_ to be the running
 * system. Link() goes through KnowsTheCallersLinks(), which fetches and parses the dump on first
 * use.
 */
#include "live/system_queries.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace linux_platform::live {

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
  // A device with major 8 and minor 1 gives "8:1".
  return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

bool SystemQueries::KnowsTheCallersLinks() {
  if (fixture_ || !files_.IsRunningSystem()) return false;
  // A failed dump is stored as an empty list, so the kernel is not asked again; dump_answered_
  // tells that failure from a real answer.
  if (!links_) {
    const auto dump = QueryLinkDump();
    dump_answered_ = dump.has_value();
    links_ = dump ? ParseLinkDump(*dump) : std::vector<LinkFacts>{};
  }
  return dump_answered_;
}

std::optional<LinkFacts> SystemQueries::Link(const std::string& interface_name, uint32_t ifindex) {
  if (fixture_) {
    LinkFacts link;
    link.ifindex = ifindex;
    link.name = interface_name;
    fixture_path_.assign("/.fixture/rtnetlink/").append(interface_name);
    const size_t folder = fixture_path_.size();
    if (const auto& kind = files_.Read(fixture_path_.append("/kind"))) link.kind = TrimmedValue(*kind).value_or("");
    // Cuts "/kind" off again, so that "/permaddr" is appended to the interface's folder.
    fixture_path_.resize(folder);
    if (const auto& address = files_.Read(fixture_path_.append("/permaddr"))) {
      link.permanent_address = ParseHardwareAddress(*address).value_or(std::vector<uint8_t>{});
    }
    return link;
  }
  if (!KnowsTheCallersLinks()) return std::nullopt;
  for (const LinkFacts& link : *links_) {
    // Both must match: another network namespace can use the same index or name for a different
    // interface.
    if (link.ifindex == ifindex && link.name == interface_name) return link;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> SystemQueries::AssociatedSsid(const std::string& interface_name,
                                                                  uint32_t ifindex) {
  if (fixture_) {
    const auto& bytes = files_.Read(fixture_path_.assign("/.fixture/nl80211/").append(interface_name).append("/ssid"));
    // An SSID has at most 32 bytes; an empty file still gives an empty SSID, not nullopt.
    if (!bytes || bytes->size() > 32) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  }
  // Another system's tree below a root folder has no kernel to ask.
  if (!files_.IsRunningSystem()) return std::nullopt;
  return QueryNl80211Ssid(ifindex);
}

}  // namespace linux_platform::live
