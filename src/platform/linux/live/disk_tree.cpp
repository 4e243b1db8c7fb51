// The tree below a folder on disk. Every open goes through openat2 with
// RESOLVE_IN_ROOT from the root's descriptor: a file is read with the
// kernel resolving its path inside the root, and what KernelFiles has
// resolved itself is opened refusing links, so that even a link put in
// place after it resolved the path cannot lead out of the root. Kernels
// without openat2 (before 5.6) get openat with O_NOFOLLOW on paths that
// KernelFiles resolved. Nothing opened here blocks: files are opened O_NONBLOCK and
// read only when they are regular files.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "live/file_tree.h"

namespace linux_platform::live {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the kernel has openat2; cleared at the first ENOSYS.
std::atomic<bool> have_openat2{true};

// The root's canonical spelling, or nothing when it does not exist.
std::optional<std::string> CanonicalRoot(const std::string& root) {
  char* resolved = ::realpath(root.empty() ? "/" : root.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string text = resolved;
  std::free(resolved);
  return text;
}

class DiskTree final : public FileTree {
 public:
  explicit DiskTree(const std::optional<std::string>& canonical_root)
      : root_(canonical_root ? ::open(canonical_root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1),
        running_system_(canonical_root && *canonical_root == "/") {}

  NodeKind Kind(const std::string& path) override {
    struct stat info {};
    if (!root_.valid() || ::fstatat(root_.get(), Relative(path), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return NodeKind::Missing;
    }
    if (S_ISDIR(info.st_mode)) return NodeKind::Folder;
    if (S_ISREG(info.st_mode)) return NodeKind::File;
    if (S_ISLNK(info.st_mode)) return NodeKind::Link;
    return NodeKind::Special;
  }

  bool LinkTarget(const std::string& path, std::string& target) override {
    if (!root_.valid()) return false;
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(root_.get(), Relative(path), text, sizeof text);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof text) return false;
    target.assign(text, static_cast<size_t>(n));
    return true;
  }

  bool ReadFile(const std::string& path, size_t limit, std::string& text) override {
    return ReadOpened(Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK), limit, text);
  }

  // The kernel resolves the path below the root in the one call that
  // opens it, links and ".." included, as it would for a process whose
  // root the folder is: a file costs one open instead of one question a
  // component.
  bool ReadResolvingInside(const std::string& path, size_t limit, std::string& text, bool& readable) override {
    if (!root_.valid() || !have_openat2.load(std::memory_order_relaxed)) return false;
    open_how how{};
    how.flags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    const long fd = OpenAt2(Relative(path), how);
    if (fd < 0 && errno == ENOSYS) have_openat2.store(false, std::memory_order_relaxed);
    // Without the call, or when renames elsewhere keep refusing it, the
    // path is resolved here name by name (never through "..").
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EAGAIN)) return false;
    readable = ReadOpened(static_cast<int>(fd), limit, text);
    return true;
  }

  // A regular file's contents from its descriptor, which it closes: one
  // byte more than the limit tells a file that is too long.
  static bool ReadOpened(int opened, size_t limit, std::string& text) {
    Descriptor fd(opened);
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    text.clear();
    char chunk[4096];
    while (text.size() <= limit) {
      const ssize_t n = ::read(fd.get(), chunk, std::min(sizeof chunk, limit + 1 - text.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;  // an attribute the driver refuses to give (EIO, EINVAL)
      if (n == 0) return true;
      text.append(chunk, static_cast<size_t>(n));
    }
    return false;
  }

  std::optional<std::vector<std::string>> Names(const std::string& path) override {
    Descriptor fd(Open(path, O_RDONLY | O_DIRECTORY));
    if (!fd.valid()) return std::nullopt;
    DIR* folder = ::fdopendir(fd.get());
    if (folder == nullptr) return std::nullopt;
    fd.release();  // closedir closes it
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    }
    ::closedir(folder);
    return names;
  }

  std::optional<SpaceAnswer> Space(const std::string& path) override {
    Descriptor fd(Open(path, O_PATH));
    struct statvfs space {};
    if (!fd.valid() || ::fstatvfs(fd.get(), &space) != 0) return std::nullopt;
    const uint64_t unit = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    return SpaceAnswer{static_cast<uint64_t>(space.f_blocks) * unit, static_cast<uint64_t>(space.f_bavail) * unit,
                       static_cast<uint64_t>(space.f_bfree) * unit};
  }

  bool IsRunningSystem() const override { return running_system_; }

 private:
  // openat2 below the root. A lookup kept inside a root that meets ".."
  // while a file is renamed anywhere on the system, or a mount changes, is
  // refused with EAGAIN (the kernel cannot tell that ".." stayed inside),
  // and a busy machine renames all the time: asked again, it is mostly
  // answered. The errno of the last try is left for the caller.
  long OpenAt2(const char* relative, open_how& how) const {
    constexpr int kTries = 8;
    long fd = -1;
    for (int attempt = 0; attempt < kTries; ++attempt) {
      fd = ::syscall(SYS_openat2, root_.get(), relative, &how, sizeof how);
      if (fd >= 0 || errno != EAGAIN) break;
    }
    return fd;
  }

  // "/sys/block" is "sys/block" from the root's descriptor, "/" is ".".
  static const char* Relative(const std::string& path) {
    const char* relative = path.c_str() + (path.empty() || path[0] != '/' ? 0 : 1);
    return *relative == '\0' ? "." : relative;
  }

  int Open(const std::string& path, int flags) {
    if (!root_.valid()) return -1;
    flags |= O_CLOEXEC | O_NOFOLLOW;
    if (have_openat2.load(std::memory_order_relaxed)) {
      open_how how{};
      how.flags = static_cast<uint64_t>(flags);
      how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
      const long fd = OpenAt2(Relative(path), how);
      if (fd >= 0) return static_cast<int>(fd);
      // A kernel without the call says ENOSYS; a container's seccomp
      // filter that does not know it may say EPERM instead.
      if (errno == ENOSYS) {
        have_openat2.store(false, std::memory_order_relaxed);
      } else if (errno != EPERM) {
        return -1;
      }
    }
    return ::openat(root_.get(), Relative(path), flags);
  }

  Descriptor root_;
  bool running_system_ = false;
};

}  // namespace

std::shared_ptr<FileTree> OpenDiskTree(const std::string& root) {
  return std::make_shared<DiskTree>(CanonicalRoot(root));
}

}  // namespace linux_platform::live
