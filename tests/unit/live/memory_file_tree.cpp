#include "memory_file_tree.h"

#include <algorithm>
#include <string_view>

using linux_platform::live::NodeKind;

namespace {

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

bool IsResolvedForm(const std::string& path) {
  if (path == "/") return true;
  if (path.empty() || path[0] != '/' || path.back() == '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

MemoryFileTree::Node& MemoryFileTree::Put(const std::string& path, NodeKind kind) {
  last_node_ = nullptr;
  if (nodes_.empty()) nodes_["/"].kind = NodeKind::Folder;
  if (path != "/" && nodes_.find(path) == nodes_.end()) {
    const std::string parent = ParentOf(path);
    if (nodes_.find(parent) == nodes_.end()) Put(parent, NodeKind::Folder);
    nodes_[parent].names.push_back(path.substr(path.rfind('/') + 1));
  }
  Node& node = nodes_[path];
  if (node.kind != kind || kind != NodeKind::Folder) node = Node{kind, Content::Plain, {}, node.names};
  if (kind != NodeKind::Folder) node.names.clear();
  return node;
}

const MemoryFileTree::Node* MemoryFileTree::Find(const std::string& path) {
  if (!IsResolvedForm(path)) ++unresolved_paths_;
  // The live source asks what a path is and then reads it: the second
  // question is answered without hashing the path again.
  if (last_node_ != nullptr && last_path_ == path) return last_node_;
  const auto it = nodes_.find(path);
  if (it == nodes_.end()) return nullptr;
  last_path_ = path;
  last_node_ = &it->second;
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

std::optional<std::string> MemoryFileTree::ReadFile(const std::string& path, size_t room) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::File || node->content == Content::Failing) return std::nullopt;
  std::string text = node->content == Content::Endless ? std::string(room, '\0') : node->text.substr(0, room);
  bytes_read_ += text.size();
  return text;
}

std::optional<std::vector<std::string>> MemoryFileTree::Names(const std::string& path) {
  const Node* node = Find(path);
  if (node == nullptr || node->kind != NodeKind::Folder) return std::nullopt;
  return node->names;
}
