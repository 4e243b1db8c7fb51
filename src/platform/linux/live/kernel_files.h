// The kernel's files below a root folder ("/" on the running system, a
// fixture tree in tests). One KernelFiles serves one snapshot of the
// machine: each file is read at most once, and every later question about
// it is answered from what that read gave.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace linux_platform::live {

class KernelFiles {
 public:
  explicit KernelFiles(std::string root);

  const std::string& root() const { return root_; }
  // `path` is absolute as seen on the machine ("/sys/block/vda/serial").
  // The contents, or nothing when the file cannot be read. Files of sysfs
  // and proc are small; a longer file is cut at `limit` bytes.
  const std::optional<std::string>& Read(const std::string& path, size_t limit = kSmallFileLimit);
  // Where a symbolic link (and every link on its way) leads, as a path on
  // the machine, with "." and ".." resolved; nothing when it leads outside
  // the root or nowhere.
  std::optional<std::string> Resolve(const std::string& path);
  // The entries of a folder, sorted by name; none when it cannot be read.
  std::vector<std::string> List(const std::string& path);
  bool Exists(const std::string& path);

  static constexpr size_t kSmallFileLimit = 64 * 1024;

 private:
  std::string OnDisk(const std::string& path) const;

  std::string root_;
  std::map<std::string, std::optional<std::string>> contents_;
};

}  // namespace linux_platform::live
