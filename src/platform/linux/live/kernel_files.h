// The kernel's files below a root folder ("/" on the running system, a
// fixture tree in tests), read through a FileTree. One KernelFiles serves
// one snapshot of the machine: each file is read at most once, and every
// later question about it is answered from what that read gave.
//
// Paths are resolved inside the tree as the kernel resolves them for a
// process whose root is the tree (chroot): ".." of the root is the root, a
// link to an absolute path starts again at the tree's root, and nothing
// outside the tree can be named. A fact that cannot be read whole (a
// missing file, a folder, a FIFO or device, a read error, a file longer
// than its limit) is absent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/file_tree.h"
#include "live/name_table.h"

namespace linux_platform::live {

class KernelFiles {
 public:
  explicit KernelFiles(std::shared_ptr<FileTree> tree);

  // A file's contents, kept with the snapshot's other memos: a view of
  // their copy in the reading's arena.
  using Text = std::string_view;

  // `path` is absolute as seen on the machine ("/sys/block/vda/serial").
  // The contents, or nothing when the file cannot be read whole: files of
  // sysfs and proc are small, and one longer than `limit` bytes is none of
  // theirs (an endless file among them). The reference holds while the
  // KernelFiles lives.
  const std::optional<Text>& Read(const std::string& path, size_t limit = kSmallFileLimit);
  // Where `path` leads once every link on its way is followed, as a path
  // on the machine free of links, "." and ".."; nothing when it leads
  // nowhere or round a loop of links.
  std::optional<std::string> Resolve(const std::string& path);
  // The same, kept with the reading's memos: the view holds while the
  // KernelFiles lives.
  std::optional<std::string_view> ResolveKept(const std::string& path);
  // The entries of a folder, sorted by name; none when it cannot be read.
  std::vector<std::string> List(const std::string& path);
  bool Exists(const std::string& path);
  // What statvfs says of the filesystem `path` lies on.
  std::optional<SpaceAnswer> Space(const std::string& path);
  bool IsRunningSystem() const { return tree_->IsRunningSystem(); }

  static constexpr size_t kSmallFileLimit = 64 * 1024;
  // Links followed in one resolution before it counts as a loop (the
  // kernel's own bound).
  static constexpr int kMaxLinks = 40;

 private:
  // What is known of one folder path as asked for: where it leads, once
  // asked, and the contents of the files read in it, by name. Reads come
  // folder by folder (an interface's files, then its device's), so the
  // folder of the last question is kept and most questions cost one
  // look-up among a few names: a folder's files are a list, searched name
  // by name, and only a folder of many files read (/run/udev/data, one a
  // disk) gets an index by name.
  //
  // Everything the memos hold (their tables, names, contents and
  // canonical paths) lives in one arena that goes in one piece with the
  // snapshot: nothing is taken apart piece by piece. A machine of 100,000
  // interfaces leaves a million names, paths and contents, each of which
  // would otherwise be visited again to be freed on its own.
  struct FileMemo {
    FileMemo* next = nullptr;  // the file of its folder read before it
    std::string_view name;     // its characters in the arena
    std::optional<Text> text;  // its characters in the arena
  };
  using FileIndex = NameTable<FileMemo, &FileMemo::name>;
  static constexpr size_t kIndexedFiles = 16;  // a folder's files read, from which it gets an index
  struct FolderMemo {
    std::string_view path;  // as asked for; its characters in the arena
    bool resolved = false;
    std::optional<std::string_view> canonical;  // in the arena
    FileMemo* files = nullptr;                  // the last read first
    size_t file_count = 0;
    FileIndex* index = nullptr;  // made in the arena once file_count reaches kIndexedFiles
  };
  // A copy of `text` in the arena.
  std::string_view Keep(std::string_view text);
  FileMemo* FileIn(const FolderMemo& folder, std::string_view name) const;
  FileMemo& AddFile(FolderMemo& folder, std::string_view name);
  FolderMemo& MemoOf(std::string_view folder);
  // What `path` names, with its canonical path left in found_; its folder
  // part is resolved once for every name asked for in that folder.
  std::optional<NodeKind> Find(std::string_view path);
  // The last step of a path: the name (not empty) in the canonical folder
  // `from` ("" for the root), with its canonical path left in found_.
  std::optional<NodeKind> FindIn(std::string_view from, std::string_view name);
  // Find for a path that Read split at `slash`, its folder's memo given.
  std::optional<NodeKind> FindToRead(const std::string& path, size_t slash, FolderMemo& memo);
  const std::optional<std::string_view>& Folder(std::string_view path);
  // Where the folder of `memo` leads: resolved once.
  const std::optional<std::string_view>& Canonical(FolderMemo& memo);
  // `path` walked down from the canonical folder `from` ("" for the root),
  // following at most `links_left` more links. `from` and `path` must not
  // point into found_ or the walk's own buffers.
  std::optional<NodeKind> Walk(std::string_view from, std::string_view path, int links_left);
  NodeKind KindOnTheWay(const std::string& canonical);

  // First made, last gone. A reading of a small machine fits in its first
  // few blocks.
  static constexpr size_t kFirstArenaBlock = 16 * 1024;
  std::pmr::monotonic_buffer_resource arena_{kFirstArenaBlock};
  std::shared_ptr<FileTree> tree_;
  // By the folder path asked for; each memo made in the arena and never
  // destroyed (see above).
  NameTable<FolderMemo, &FolderMemo::path> folders_{&arena_};
  FolderMemo* last_folder_ = nullptr;
  static constexpr size_t kFirstBufferRoom = 256;
  std::string found_;  // the canonical path Find found, kept to spare an allocation a file
  std::string link_target_;  // the target of the link Find met last
  std::string read_buffer_;  // a file's contents as the tree reads them, before the memo keeps them
  // A walk's path so far, the names still to walk and the targets of the
  // links met, which those names point into: kept from walk to walk.
  std::string walk_path_;
  std::vector<std::string_view> walk_pending_;
  std::vector<std::string> walk_targets_;
  // The kinds of the last eight names met on the way to others, by canonical
  // path, the least recently used one replaced: the folders that many
  // paths share (/sys/devices/pci0000:00) stay, and a machine of many
  // devices does not grow a kind per folder. The paths are kept in place,
  // so that a reading makes no allocation for them; a longer one is asked
  // about every time.
  static constexpr size_t kKindSeenRoom = 128;  // a sysfs device path mostly fits
  struct KindSeen {
    std::array<char, kKindSeenRoom> path;
    size_t length = 0;
    NodeKind kind = NodeKind::Missing;
    uint64_t used = 0;  // 0: empty
  };
  std::array<KindSeen, 8> kinds_seen_{};
  uint64_t kind_clock_ = 0;
};

}  // namespace linux_platform::live
