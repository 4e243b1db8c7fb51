// A tree of files held in memory, read by the live source through the same
// interface as a folder on disk: the tests build hostile trees with it
// (links out of the root, loops, FIFOs, files whose reads fail or never
// end), the fuzzer builds one per input, and the benchmarks build trees of
// any size without writing them to disk.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "live/file_tree.h"

class MemoryFileTree final : public linux_platform::live::FileTree {
 public:
  MemoryFileTree() = default;
  // A copy holds the same nodes; what the original last found is its own.
  MemoryFileTree(const MemoryFileTree& other)
      : FileTree(other), nodes_(other.nodes_), bytes_read_(other.bytes_read_), unresolved_paths_(other.unresolved_paths_) {}
  MemoryFileTree& operator=(const MemoryFileTree&) = delete;

  // Each Add* makes the missing folders above `path` and replaces what was
  // at `path`.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::string contents);
  void AddLink(const std::string& path, std::string target);
  // A regular file whose every read fails, as a driver's attribute that
  // answers EIO.
  void AddFailingFile(const std::string& path);
  // A regular file that never ends: each read gives as many zero bytes as
  // were asked for.
  void AddEndlessFile(const std::string& path);
  // A FIFO, a device or a socket.
  void AddSpecial(const std::string& path);

  linux_platform::live::NodeKind Kind(const std::string& path) override;
  std::optional<std::string> LinkTarget(const std::string& path) override;
  std::optional<std::string> ReadFile(const std::string& path, size_t room) override;
  std::optional<std::vector<std::string>> Names(const std::string& path) override;
  std::optional<linux_platform::live::SpaceAnswer> Space(const std::string&) override { return std::nullopt; }
  bool IsRunningSystem() const override { return false; }

  // The bytes handed out by ReadFile so far.
  uint64_t bytes_read() const { return bytes_read_; }
  // How many of the paths asked about were not in the form the live source
  // promises a tree ("/" or "/a/b": no "." or ".." component, no doubled
  // or trailing slash): each is a path that was not resolved first.
  uint64_t unresolved_paths() const { return unresolved_paths_; }

 private:
  enum class Content { Plain, Failing, Endless };
  struct Node {
    linux_platform::live::NodeKind kind = linux_platform::live::NodeKind::Missing;
    Content content = Content::Plain;
    std::string text;  // a file's contents or a link's target
    std::vector<std::string> names;  // a folder's entries
  };
  Node& Put(const std::string& path, linux_platform::live::NodeKind kind);
  const Node* Find(const std::string& path);

  std::unordered_map<std::string, Node> nodes_;
  std::string last_path_;             // the last path found, and its node
  const Node* last_node_ = nullptr;   // (a node's place holds until the next Put)
  uint64_t bytes_read_ = 0;
  uint64_t unresolved_paths_ = 0;
};
