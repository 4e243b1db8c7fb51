// The files the live source reads, below a root folder: the running
// system's (a folder on disk, "/" by default), or a tree held in memory by
// the tests and the fuzzer. The live source reads only through this
// interface. Every path it hands a tree is absolute within the tree and
// already free of links, "." and "..": KernelFiles resolves them first.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "live/kernel_parsers.h"

namespace linux_platform::live {

// What a name is, without following it if it is a link. `Special` is a
// FIFO, a device, a socket: nothing the live source may read.
enum class NodeKind { Missing, Folder, File, Link, Special };

class FileTree {
 public:
  virtual ~FileTree() = default;
  virtual NodeKind Kind(const std::string& path) = 0;
  // A link's target as written, into `target`; false when `path` is no link.
  // (The answers go into the caller's buffers, which one reading reuses
  // for all its files and links.)
  virtual bool LinkTarget(const std::string& path, std::string& target) = 0;
  // A regular file's contents, into `text`, when it holds at most `limit`
  // bytes. False when it cannot be opened, a read fails (EIO), or it holds
  // more (a file that never ends among them): a tree reads no more than
  // limit + 1 bytes to tell. `text` is left unspecified then.
  virtual bool ReadFile(const std::string& path, size_t limit, std::string& text) = 0;
  // Reads `path` as it stands (links, "." and ".." in it), resolving it
  // inside the tree as chroot would, when the tree can do that itself:
  // true, with `readable` and `text` as ReadFile gives them. False when it
  // cannot, and KernelFiles resolves the path first.
  virtual bool ReadResolvingInside(const std::string& path, size_t limit, std::string& text, bool& readable) {
    (void)path, (void)limit, (void)text, (void)readable;
    return false;
  }
  // A folder's entry names in any order, or nothing.
  virtual std::optional<std::vector<std::string>> Names(const std::string& path) = 0;
  // What statvfs says of the filesystem a path lies on.
  virtual std::optional<SpaceAnswer> Space(const std::string& path) = 0;
  // True for the running system's own root, whose kernel can be asked
  // about what files do not say (nl80211, device numbers). Another
  // system's tree below a folder has no kernel to ask.
  virtual bool IsRunningSystem() const = 0;
};

// The tree below the folder `root` on disk, however the folder is spelled
// ("/", "/.", "/sys/..", a link to "/", "/srv/tree/"): one folder, one
// tree. A root that cannot be opened gives a tree in which nothing exists.
std::shared_ptr<FileTree> OpenDiskTree(const std::string& root);

}  // namespace linux_platform::live
