// A tree of files held in memory, read by the live source through the same
// interface as a folder on disk: the tests build hostile trees with it
// (links out of the root, loops, FIFOs, files whose reads fail or never
// end), the fuzzer builds one per input, and the benchmarks build trees of
// any size without writing them to disk.
//
// It is held as folders of nodes, as a filesystem holds it. A path is
// found name by name, resuming from the deepest folder it shares with the
// last path found, because the live source asks about paths near the last
// one (an interface's ifindex, type, flags and address, then its device's
// files). A copy shares every node with the original until one of them
// changes it: then the folders from the root down to the change are
// copied, each one a list of names and shared nodes (the fuzzer copies one
// machine for every input and changes a few paths of it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "live/file_tree.h"

class MemoryFileTree final : public linux_platform::live::FileTree {
 public:
  MemoryFileTree();
  // A copy holds the same nodes; what the original last found is its own.
  MemoryFileTree(const MemoryFileTree& other);
  // The same nodes as `other` from now on, with its counts, in this tree's
  // own buffers: the fuzzer reshapes one tree for every input.
  MemoryFileTree& operator=(const MemoryFileTree& other);
  ~MemoryFileTree() override;

  // Each Add* makes the missing folders above `path` and replaces what was
  // at `path` (a folder replaced by anything else loses what it held).
  // Anything other than a folder on the way becomes a folder.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::string contents);
  void AddLink(const std::string& path, std::string target);
  // A regular file whose every read fails, as a driver's attribute that
  // answers EIO.
  void AddFailingFile(const std::string& path);
  // A regular file that never ends: longer than any limit, so that no read
  // gives it (a tree on disk would read one byte past the limit to tell).
  void AddEndlessFile(const std::string& path);
  // A FIFO, a device or a socket.
  void AddSpecial(const std::string& path);
  // What `from` holds at `from_path` (a folder with everything in it), put
  // at `path` as the other Add*s put theirs; both trees share it until one
  // of them changes it. Nothing happens when `from` holds nothing there.
  void AddCopy(const std::string& path, const MemoryFileTree& from, const std::string& from_path);

  linux_platform::live::NodeKind Kind(const std::string& path) override;
  bool LinkTarget(const std::string& path, std::string& target) override;
  bool ReadFile(const std::string& path, size_t limit, std::string& text) override;
  // The same answers as values, for the tests.
  std::optional<std::string> LinkTarget(const std::string& path);
  std::optional<std::string> ReadFile(const std::string& path, size_t limit);
  std::optional<std::vector<std::string>> Names(const std::string& path) override;
  // The contents of the file `path` leads to, into `text`, resolved here
  // node by node as chroot resolves it (".." of the root is the root, a
  // link to an absolute path starts again at the root), following at most
  // `most_links` links on the way: a resolution of its own, for the checks
  // that compare the live source's with another. False when it leads
  // nowhere, to no regular file, or to one longer than `limit` or whose
  // reads fail. It counts neither as a read nor as a question.
  bool ReadFollowingLinks(std::string_view path, size_t limit, int most_links, std::string& text);
  std::optional<std::string> ReadFollowingLinks(std::string_view path, size_t limit, int most_links);
  std::optional<linux_platform::live::SpaceAnswer> Space(const std::string&) override { return std::nullopt; }
  bool IsRunningSystem() const override { return false; }

  // The bytes handed out by ReadFile so far, and the limit of its last read.
  uint64_t bytes_read() const { return bytes_read_; }
  size_t last_read_limit() const { return last_read_limit_; }
  // How many of the paths asked about were not in the form the live source
  // promises a tree ("/" or "/a/b": no "." or ".." component, no doubled
  // or trailing slash): each is a path that was not resolved first.
  uint64_t unresolved_paths() const { return unresolved_paths_; }

 private:
  enum class Content { Plain, Failing, Endless };
  struct Node;
  struct Entry {
    std::string name;
    size_t hash;  // of the name: its slot in a hashed folder, compared before the name
    std::shared_ptr<Node> node;
  };
  struct Node {
    linux_platform::live::NodeKind kind = linux_platform::live::NodeKind::Folder;
    Content content = Content::Plain;
    std::string text;             // a file's contents or a link's target
    std::vector<Entry> entries;   // a folder's entries, in the order they were made
    // For a folder of many entries (a machine's interfaces), its entries by
    // the hash of their names: open addressing, each slot an entry's
    // number plus one, 0 for a free slot. Empty for a small folder, which
    // is searched entry by entry.
    std::vector<uint32_t> slots;
  };
  // The number of `folder`'s entry called `name`, or -1 cast to size_t.
  static size_t IndexOf(const Node& folder, std::string_view name);
  // A new entry, its node still to be made.
  static Entry& Insert(Node& folder, std::string_view name);
  // Gives the entry numbered `number` (from 1) the first free slot from its hash on.
  static void PlaceInSlots(Node& folder, uint32_t number);
  // The node `node` points to, made this tree's own first if another tree
  // shares it.
  static Node& Own(std::shared_ptr<Node>& node);
  // Puts `leaf` at `path`, as each Add* promises; a folder put where a
  // folder is leaves that one as it is when `keeps_a_folder`.
  void Put(const std::string& path, std::shared_ptr<Node> leaf, bool keeps_a_folder = false);
  // The folder `path` names ("" for the root), walked name by name from
  // the deepest folder of the last walk that it shares; nothing when a
  // name on the way is missing or not a folder. `resolved` is cleared when
  // a name of `path` is empty, "." or "..".
  const Node* FindFolder(std::string_view path, bool& resolved);
  const Node* Find(const std::string& path);
  // Forgets the last walk and the last path found, whose nodes a Put may replace.
  void ForgetWalks();

  std::shared_ptr<Node> root_;
  // The last walk, which holds until the next Put: walk_path_ is a folder
  // path free of empty, "." and ".." names, walk_[k] the folder its first
  // k names lead to (walk_[0] the root) and walk_ends_[k] where those k
  // names end in walk_path_.
  std::string walk_path_;
  std::vector<const Node*> walk_;
  std::vector<size_t> walk_ends_;
  std::string last_path_;                 // the last file or link found: the live source
  const Node* last_node_ = nullptr;       // asks what it is, then reads or follows it
  uint64_t bytes_read_ = 0;
  size_t last_read_limit_ = 0;
  uint64_t unresolved_paths_ = 0;
  // ReadFollowingLinks' folders from the root down and names still to
  // walk, kept from one call to the next.
  std::vector<const Node*> follow_folders_;
  std::vector<std::string_view> follow_pending_;
};
