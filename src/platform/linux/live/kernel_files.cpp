#include "live/kernel_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "harness_hook.h"

namespace linux_platform::live {
namespace {

namespace fs = std::filesystem;

// A harness counts the reads, for the tests and benchmarks that check that
// a call reads no file twice; the product keeps no count.
void CountRead(const std::string& path) {
  if (const HarnessHook* hook = AttachedHarness()) hook->file_read(path);
}

std::optional<std::string> ReadWhole(const std::string& on_disk, size_t limit) {
  const int fd = ::open(on_disk.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text;
  char chunk[4096];
  bool ok = true;
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - text.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;  // a folder, or an attribute the driver refuses to give
      break;
    }
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return text;
}

}  // namespace

KernelFiles::KernelFiles(std::string root) : root_(std::move(root)) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (root_.empty()) root_ = "/";
}

std::string KernelFiles::OnDisk(const std::string& path) const { return root_ == "/" ? path : root_ + path; }

const std::optional<std::string>& KernelFiles::Read(const std::string& path, size_t limit) {
  auto it = contents_.find(path);
  if (it != contents_.end()) return it->second;
  CountRead(path);
  return contents_.emplace(path, ReadWhole(OnDisk(path), limit)).first->second;
}

std::optional<std::string> KernelFiles::Resolve(const std::string& path) {
  std::error_code error;
  const fs::path resolved = fs::canonical(OnDisk(path), error);
  if (error) return std::nullopt;
  const std::string text = resolved.string();
  if (root_ == "/") return text;
  const std::string canonical_root = fs::canonical(root_, error).string();
  if (error) return std::nullopt;
  if (text == canonical_root) return std::string("/");
  if (text.compare(0, canonical_root.size() + 1, canonical_root + "/") != 0) return std::nullopt;
  return text.substr(canonical_root.size());
}

std::vector<std::string> KernelFiles::List(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(OnDisk(path), error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool KernelFiles::Exists(const std::string& path) {
  std::error_code error;
  return fs::exists(OnDisk(path), error);
}

}  // namespace linux_platform::live
