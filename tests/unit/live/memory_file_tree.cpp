#include "memory_file_tree.h"

using linux_platform::live::NodeKind;

namespace {

// "/" or "/a/b": no empty, "." or ".." name between two slashes, none
// after the last one.
bool IsResolvedForm(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  if (path.size() == 1) return true;
  size_t name_start = 1;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const size_t length = i - name_start;
    if (length == 0) return false;
    if (path[name_start] == '.' && (length == 1 || (length == 2 && path[name_start + 1] == '.'))) return false;
    name_start = i + 1;
  }
  return true;
}

// Calls `each` with every name of an absolute path, in order ("/a/b" gives
// "a", "b"); the names between doubled slashes are empty. Stops when
// `each` answers false.
template <typename Each>
bool ForEachName(std::string_view path, Each each) {
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (!each(path.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

MemoryFileTree::MemoryFileTree() : root_(std::make_shared<Node>()) {}
MemoryFileTree::MemoryFileTree(const MemoryFileTree& other)
    : FileTree(other), root_(other.root_), bytes_read_(other.bytes_read_), unresolved_paths_(other.unresolved_paths_) {}
MemoryFileTree::~MemoryFileTree() = default;

MemoryFileTree::Node& MemoryFileTree::Own(std::shared_ptr<Node>& node) {
  if (node.use_count() > 1) node = std::make_shared<Node>(*node);  // shares the children, not itself
  return *node;
}

MemoryFileTree::Node& MemoryFileTree::Put(const std::string& path, NodeKind kind) {
  last_folder_ = nullptr;
  last_node_ = nullptr;
  Node* node = &Own(root_);
  if (path.size() > 1) {
    ForEachName(path, [&](std::string_view name) {
      if (node->kind != NodeKind::Folder) *node = Node{};  // a folder on the way
      auto [it, made] = node->children.try_emplace(std::string(name));
      if (made) {
        it->second = std::make_shared<Node>();
        node->names.push_back(it->first);
      }
      node = &Own(it->second);
      return true;
    });
  }
  if (node->kind != kind || kind != NodeKind::Folder) *node = Node{kind, Content::Plain, {}, {}, {}};
  return *node;
}

const MemoryFileTree::Node* MemoryFileTree::FindFolder(std::string_view path) {
  if (last_folder_ != nullptr && path == last_folder_path_) return last_folder_;
  const Node* node = root_.get();
  if (!path.empty()) {
    const bool found = ForEachName(path, [&](std::string_view name) {
      if (node->kind != NodeKind::Folder) return false;
      const auto it = node->children.find(std::string(name));
      if (it == node->children.end()) return false;
      node = it->second.get();
      return true;
    });
    if (!found || node->kind != NodeKind::Folder) return nullptr;
  }
  last_folder_path_.assign(path);
  last_folder_ = node;
  return node;
}

const MemoryFileTree::Node* MemoryFileTree::Find(const std::string& path) {
  // The live source asks what a path is and then reads it: the second
  // question is the first one's answer (and was judged with it).
  if (last_node_ != nullptr && path == last_path_) return last_node_;
  if (!IsResolvedForm(path)) ++unresolved_paths_;
  if (path.empty() || path[0] != '/') return nullptr;
  if (path.size() == 1) return root_.get();
  const size_t slash = path.rfind('/');
  const Node* folder = FindFolder(std::string_view(path).substr(0, slash));
  if (folder == nullptr) return nullptr;
  const auto it = folder->children.find(path.substr(slash + 1));
  if (it == folder->children.end()) return nullptr;
  last_path_ = path;
  last_node_ = it->second.get();
  return last_node_;
}

void MemoryFileTree::AddFolder(const std::string& path) { Put(path, NodeKind::Folder); }
void MemoryFileTree::AddFile(const std::string& path, std::string contents) { Put(path, NodeKind::File).text = std::move(contents); }
void MemoryFileTree::AddLink(const std::string& path, std::string target) { Put(path, NodeKind::Link).text = std::move(target); }
void MemoryFileTree::AddFailingFile(const std::string& path) { Put(path, NodeKind::File).content = Content::Failing; }
void MemoryFileTree::AddEndlessFile(const std::string& path) { Put(path, NodeKind::File).content = Content::Endless; }
void MemoryFileTree::AddSpecial(const std::string& path) { Put(path, NodeKind::Special); }

NodeKind MemoryFileTree::Kind(const std::string& path) {
  const Node* node = Find(path);
  return node == nullptr ? NodeKind::Missing : node->kind;
}

std::optional<std::string> MemoryFileTree::LinkTarget(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::Link) return std::nullopt;
  return node->text;
}

std::optional<std::string> MemoryFileTree::ReadFile(const std::string& path, size_t limit) {
  last_read_limit_ = limit;
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::File || node->content != Content::Plain) return std::nullopt;
  if (node->text.size() > limit) return std::nullopt;
  bytes_read_ += node->text.size();
  return node->text;
}

std::optional<std::vector<std::string>> MemoryFileTree::Names(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::Folder) return std::nullopt;
  return node->names;
}
