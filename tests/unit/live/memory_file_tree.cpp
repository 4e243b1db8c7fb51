#include "memory_file_tree.h"

#include <algorithm>
#include <cstring>

#include "live/text_hash.h"

using linux_platform::live::NodeKind;

namespace {

// A folder is searched entry by entry up to this many entries, and by the
// hash of the name from then on.
constexpr size_t kHashedFrom = 16;
constexpr size_t kNone = static_cast<size_t>(-1);

// A name that may stand between two slashes of a resolved path: not empty,
// "." or "..".
bool IsResolvedName(std::string_view name) {
  if (name.empty() || name[0] != '.') return !name.empty();
  return name.size() > 2 || (name.size() == 2 && name[1] != '.');
}

// Calls `each` with every name of an absolute path, in order ("/a/b" gives
// "a", "b"); the names between doubled slashes are empty.
template <typename Each>
void ForEachName(std::string_view path, Each each) {
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    each(path.substr(start, end - start));
    start = end + 1;
  }
}

size_t HashOf(std::string_view name) { return linux_platform::live::TextHash(name); }

// How many bytes `a` and `b` begin with alike, eight at a time. Not
// through memcmp: under the fuzzer every memcmp is traced as a comparison
// the input might be steered to, and the tree's own look-ups are none of
// the live source's.
size_t CommonLength(std::string_view a, std::string_view b) {
  const size_t most = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= most; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    // The first byte that differs is the lowest set one of x ^ y (the
    // words are read little-endian).
    if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
  }
  if (i == most) return i;
  if (most >= 8) {
    // The last eight bytes, some of them compared already.
    uint64_t x, y;
    std::memcpy(&x, a.data() + most - 8, 8);
    std::memcpy(&y, b.data() + most - 8, 8);
    return x == y ? most : most - 8 + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;
  }
  while (i < most && a[i] == b[i]) ++i;
  return i;
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "CommonLength reads words little-endian");

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CommonLength(a, b) == a.size(); }

// The same, for paths: two paths of a tree mostly begin alike and differ
// in their last names, so they are compared from the end.
bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = a.size();
  for (; i >= 8; i -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i - 8, 8);
    std::memcpy(&y, b.data() + i - 8, 8);
    if (x != y) return false;
  }
  while (i > 0 && a[i - 1] == b[i - 1]) --i;
  return i == 0;
}

}  // namespace

MemoryFileTree::MemoryFileTree() : root_(std::make_shared<Node>()) {}
MemoryFileTree::MemoryFileTree(const MemoryFileTree& other)
    : FileTree(other), root_(other.root_), bytes_read_(other.bytes_read_), unresolved_paths_(other.unresolved_paths_) {}
MemoryFileTree& MemoryFileTree::operator=(const MemoryFileTree& other) {
  if (this == &other) return *this;
  ForgetWalks();
  root_ = other.root_;
  bytes_read_ = other.bytes_read_;
  last_read_limit_ = 0;  // as in a new copy: no read yet
  unresolved_paths_ = other.unresolved_paths_;
  return *this;
}
MemoryFileTree::~MemoryFileTree() = default;

size_t MemoryFileTree::IndexOf(const Node& folder, std::string_view name) {
  if (folder.slots.empty()) {
    for (size_t i = 0; i < folder.entries.size(); ++i) {
      if (SameText(folder.entries[i].name, name)) return i;
    }
    return kNone;
  }
  const size_t hash = HashOf(name);
  const size_t mask = folder.slots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t number = folder.slots[slot];
    if (number == 0) return kNone;
    const Entry& entry = folder.entries[number - 1];
    if (entry.hash == hash && SameText(entry.name, name)) return number - 1;
  }
}

void MemoryFileTree::PlaceInSlots(Node& folder, uint32_t number) {
  const size_t mask = folder.slots.size() - 1;
  size_t slot = folder.entries[number - 1].hash & mask;
  while (folder.slots[slot] != 0) slot = (slot + 1) & mask;
  folder.slots[slot] = number;
}

MemoryFileTree::Entry& MemoryFileTree::Insert(Node& folder, std::string_view name) {
  if (folder.entries.empty()) folder.entries.reserve(4);
  folder.entries.push_back(Entry{std::string(name), HashOf(name), nullptr});
  const auto count = static_cast<uint32_t>(folder.entries.size());
  if (count >= kHashedFrom) {
    if (folder.slots.size() < 2 * size_t{count}) {
      // At most half the slots taken, so that a search ends soon.
      size_t size = 4 * kHashedFrom;
      while (size < 4 * size_t{count}) size *= 2;
      folder.slots.assign(size, 0);
      for (uint32_t number = 1; number <= count; ++number) PlaceInSlots(folder, number);
    } else {
      PlaceInSlots(folder, count);
    }
  }
  return folder.entries.back();
}

MemoryFileTree::Node& MemoryFileTree::Own(std::shared_ptr<Node>& node) {
  if (node.use_count() > 1) {
    // Shares the children, not itself; with room for a few more entries,
    // since a folder is copied to be changed.
    auto own = std::make_shared<Node>(Node{node->kind, node->content, node->text, {}, node->slots});
    own->entries.reserve(node->entries.size() + 4);
    own->entries.assign(node->entries.begin(), node->entries.end());
    node = std::move(own);
  }
  return *node;
}

void MemoryFileTree::ForgetWalks() {
  walk_.clear();
  last_node_ = nullptr;
}

void MemoryFileTree::Put(const std::string& path, std::shared_ptr<Node> leaf, bool keeps_a_folder) {
  ForgetWalks();
  keeps_a_folder = keeps_a_folder && leaf->kind == NodeKind::Folder;
  if (path.size() <= 1) {
    if (!keeps_a_folder || root_->kind != NodeKind::Folder) root_ = std::move(leaf);
    return;
  }
  // Anything other than a folder on the way becomes an empty folder, and
  // a folder another tree shares is copied; the entry of the last name is
  // replaced whole, unless it stays the folder it is.
  if (root_->kind != NodeKind::Folder) root_ = std::make_shared<Node>();
  Node* folder = &Own(root_);
  Entry* last = nullptr;
  ForEachName(path, [&](std::string_view name) {
    if (last != nullptr) {
      if (last->node == nullptr || last->node->kind != NodeKind::Folder) last->node = std::make_shared<Node>();
      folder = &Own(last->node);
    }
    const size_t index = IndexOf(*folder, name);
    last = index == kNone ? &Insert(*folder, name) : &folder->entries[index];
  });
  if (last->node != nullptr && keeps_a_folder && last->node->kind == NodeKind::Folder) return;
  last->node = std::move(leaf);
}

const MemoryFileTree::Node* MemoryFileTree::FindFolder(std::string_view path, bool& resolved) {
  if (walk_.empty()) {
    walk_path_.clear();
    walk_.push_back(root_.get());
    walk_ends_.assign(1, 0);
  }
  // The deepest folder of the last walk that `path` passes through: its
  // names are those `path` begins with, up to a slash or its end.
  const size_t common = CommonLength(path, walk_path_);
  size_t depth = walk_.size() - 1;
  while (walk_ends_[depth] > common || (walk_ends_[depth] < path.size() && path[walk_ends_[depth]] != '/')) --depth;
  // A folder on the way of the last walk (the live source asks about each
  // folder on the way to a path) leaves the walk as it is.
  if (walk_ends_[depth] == path.size()) return walk_[depth];
  walk_.resize(depth + 1);
  walk_ends_.resize(depth + 1);
  walk_path_.resize(walk_ends_[depth]);

  const Node* node = walk_[depth];
  bool extending = true;  // every name so far is resolved and found
  for (size_t start = walk_ends_[depth] + 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (!IsResolvedName(name)) {
      resolved = false;
      extending = false;
    }
    if (node != nullptr) {
      const size_t index = IndexOf(*node, name);
      node = index == kNone ? nullptr : node->entries[index].node.get();
      if (node != nullptr && node->kind != NodeKind::Folder) node = nullptr;
    }
    if (node == nullptr) {
      if (!resolved) break;  // nothing more to learn from the rest
    } else if (extending) {
      walk_path_.append(path.data() + start - 1, end - start + 1);
      walk_ends_.push_back(walk_path_.size());
      walk_.push_back(node);
    }
    start = end + 1;
  }
  return node;
}

const MemoryFileTree::Node* MemoryFileTree::Find(const std::string& path) {
  // The live source asks what a path is and then reads it: the second
  // question is the first one's answer (and was judged with it).
  if (last_node_ != nullptr && SamePath(path, last_path_)) return last_node_;
  if (path.empty() || path[0] != '/') {
    ++unresolved_paths_;
    return nullptr;
  }
  if (path.size() == 1) return root_.get();
  const size_t slash = static_cast<const char*>(memrchr(path.data(), '/', path.size())) - path.data();
  const std::string_view name = std::string_view(path).substr(slash + 1);
  bool resolved = IsResolvedName(name);
  const Node* folder = FindFolder(std::string_view(path).substr(0, slash), resolved);
  if (!resolved) ++unresolved_paths_;
  if (folder == nullptr) return nullptr;
  const size_t index = IndexOf(*folder, name);
  if (index == kNone) return nullptr;
  const Node* node = folder->entries[index].node.get();
  // Only a file or a link is asked about again at once (read, or followed).
  if (node->kind == NodeKind::File || node->kind == NodeKind::Link) {
    last_path_ = path;
    last_node_ = node;
  }
  return node;
}

void MemoryFileTree::AddFolder(const std::string& path) { Put(path, std::make_shared<Node>(), true); }
void MemoryFileTree::AddFile(const std::string& path, std::string contents) {
  Put(path, std::make_shared<Node>(Node{NodeKind::File, Content::Plain, std::move(contents), {}, {}}));
}
void MemoryFileTree::AddLink(const std::string& path, std::string target) {
  Put(path, std::make_shared<Node>(Node{NodeKind::Link, Content::Plain, std::move(target), {}, {}}));
}
void MemoryFileTree::AddFailingFile(const std::string& path) {
  Put(path, std::make_shared<Node>(Node{NodeKind::File, Content::Failing, {}, {}, {}}));
}
void MemoryFileTree::AddEndlessFile(const std::string& path) {
  Put(path, std::make_shared<Node>(Node{NodeKind::File, Content::Endless, {}, {}, {}}));
}
void MemoryFileTree::AddSpecial(const std::string& path) {
  Put(path, std::make_shared<Node>(Node{NodeKind::Special, Content::Plain, {}, {}, {}}));
}

void MemoryFileTree::AddCopy(const std::string& path, const MemoryFileTree& from, const std::string& from_path) {
  // Walked name by name from the other tree's root: its own walks stay as they are.
  const std::shared_ptr<Node>* node = &from.root_;
  bool found = true;
  ForEachName(from_path.size() <= 1 ? std::string_view() : std::string_view(from_path), [&](std::string_view name) {
    if (!found || (*node)->kind != NodeKind::Folder) {
      found = false;
      return;
    }
    const size_t index = IndexOf(**node, name);
    if (index == kNone) {
      found = false;
    } else {
      node = &(*node)->entries[index].node;
    }
  });
  if (found) Put(path, *node);
}

NodeKind MemoryFileTree::Kind(const std::string& path) {
  const Node* node = Find(path);
  return node == nullptr ? NodeKind::Missing : node->kind;
}

bool MemoryFileTree::LinkTarget(const std::string& path, std::string& target) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::Link) return false;
  target.assign(node->text);
  return true;
}

bool MemoryFileTree::ReadFile(const std::string& path, size_t limit, std::string& text) {
  last_read_limit_ = limit;
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::File || node->content != Content::Plain) return false;
  if (node->text.size() > limit) return false;
  bytes_read_ += node->text.size();
  text.assign(node->text);
  return true;
}

std::optional<std::string> MemoryFileTree::LinkTarget(const std::string& path) {
  std::string target;
  if (!LinkTarget(path, target)) return std::nullopt;
  return target;
}

std::optional<std::string> MemoryFileTree::ReadFile(const std::string& path, size_t limit) {
  std::string text;
  if (!ReadFile(path, limit, text)) return std::nullopt;
  return text;
}

std::optional<std::vector<std::string>> MemoryFileTree::Names(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::Folder) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(node->entries.size());
  for (const Entry& entry : node->entries) names.push_back(entry.name);
  return names;
}

bool MemoryFileTree::ReadFollowingLinks(std::string_view path, size_t limit, int most_links, std::string& text) {
  // The folders from the root down to where the walk is, and the names
  // still to walk, last first; a link's target goes in front of the rest.
  std::vector<const Node*>& folders = follow_folders_;
  std::vector<std::string_view>& pending = follow_pending_;
  folders.assign(1, root_.get());
  pending.clear();
  const auto push_names = [&pending](std::string_view names) {
    for (size_t end = names.size(); end > 0;) {
      const size_t slash = names.rfind('/', end - 1);
      const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
      if (end > start) pending.push_back(names.substr(start, end - start));
      if (slash == std::string_view::npos) break;
      end = slash;
    }
  };
  push_names(path);
  const Node* node = root_.get();
  while (!pending.empty()) {
    const std::string_view name = pending.back();
    pending.pop_back();
    if (node->kind != NodeKind::Folder) return false;  // a name below a file
    if (name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) folders.pop_back();
      node = folders.back();
      continue;
    }
    const size_t index = IndexOf(*node, name);
    if (index == kNone) return false;
    const Node* next = node->entries[index].node.get();
    if (next->kind == NodeKind::Link) {
      if (--most_links < 0 || next->text.empty()) return false;
      if (next->text[0] == '/') folders.resize(1);
      node = folders.back();
      push_names(next->text);  // the target's text lives as long as the tree
      continue;
    }
    if (next->kind == NodeKind::Folder) folders.push_back(next);
    node = next;
  }
  if (node->kind != NodeKind::File || node->content != Content::Plain || node->text.size() > limit) return false;
  text.assign(node->text);
  return true;
}

std::optional<std::string> MemoryFileTree::ReadFollowingLinks(std::string_view path, size_t limit, int most_links) {
  std::string text;
  if (!ReadFollowingLinks(path, limit, most_links, text)) return std::nullopt;
  return text;
}
