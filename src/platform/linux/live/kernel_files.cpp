#include "live/kernel_files.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "harness_hook.h"

namespace linux_platform::live {
namespace {

// A harness counts the reads, for the tests and benchmarks that check that
// a call reads no file twice; the product keeps no count.
void CountRead(const std::string& path) {
  if (const HarnessHook* hook = AttachedHarness()) hook->file_read(path);
}

// The names of a path's components, last first (the order Walk takes them
// from the back), without the empty ones that doubled slashes make.
void PushComponents(const std::string& path, std::vector<std::string>& pending) {
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = path.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) pending.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    end = slash;
  }
}

}  // namespace

KernelFiles::KernelFiles(std::shared_ptr<FileTree> tree) : tree_(std::move(tree)) {}

NodeKind KernelFiles::KindOnTheWay(const std::string& canonical) {
  const auto it = kinds_.find(canonical);
  if (it != kinds_.end()) return it->second;
  return kinds_.emplace(canonical, tree_->Kind(canonical)).first->second;
}

std::optional<KernelFiles::Found> KernelFiles::Walk(std::string current, const std::string& path) {
  std::vector<std::string> pending;
  PushComponents(path, pending);
  int links_left = kMaxLinks;
  NodeKind kind = NodeKind::Folder;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "." || part == "..") {
      // The root's parent is the root: nothing above it can be reached.
      if (part == "..") current.erase(std::min(current.size(), current.rfind('/')));
      kind = NodeKind::Folder;
      continue;
    }
    std::string next = current + "/" + part;
    // The folders on the way are shared by many paths; the last name is
    // asked about once.
    kind = pending.empty() ? tree_->Kind(next) : KindOnTheWay(next);
    if (kind == NodeKind::Link) {
      if (--links_left < 0) return std::nullopt;  // a loop, as ELOOP
      const auto target = tree_->LinkTarget(next);
      if (!target || target->empty()) return std::nullopt;
      if ((*target)[0] == '/') current.clear();  // an absolute link starts again at the tree's root
      PushComponents(*target, pending);
      kind = NodeKind::Folder;
      continue;
    }
    if (kind == NodeKind::Missing) return std::nullopt;
    if (kind != NodeKind::Folder && !pending.empty()) return std::nullopt;  // as ENOTDIR
    current = std::move(next);
  }
  return Found{current.empty() ? std::string("/") : current, kind};
}

const std::optional<std::string>& KernelFiles::Folder(const std::string& path) {
  const auto it = folders_.find(path);
  if (it != folders_.end()) return it->second;
  std::string key = path;  // `path` may be folder_key_, which Find reuses
  std::optional<std::string> folder;
  if (auto found = Find(key); found && found->kind == NodeKind::Folder) folder = std::move(found->path);
  return folders_.emplace(std::move(key), std::move(folder)).first->second;
}

std::optional<KernelFiles::Found> KernelFiles::Find(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.size() > PATH_MAX) return std::nullopt;
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  if (end <= 1) return Found{"/", NodeKind::Folder};
  const size_t slash = path.rfind('/', end - 1);
  std::string from;
  if (slash > 0) {
    folder_key_.assign(path, 0, slash);
    const std::optional<std::string>& folder = Folder(folder_key_);
    if (!folder) return std::nullopt;
    if (*folder != "/") from = *folder;
  }
  const std::string_view name(path.data() + slash + 1, end - slash - 1);
  if (name != "." && name != "..") {
    // Most names are a file or folder in a folder already resolved.
    std::string next = std::move(from);
    next.append("/").append(name);
    const NodeKind kind = tree_->Kind(next);
    if (kind == NodeKind::Missing) return std::nullopt;
    if (kind != NodeKind::Link) return Found{std::move(next), kind};
    from = next.substr(0, next.size() - name.size() - 1);
  }
  return Walk(std::move(from), std::string(name));
}

std::optional<std::string> KernelFiles::Resolve(const std::string& path) {
  auto found = Find(path);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

const std::optional<std::string>& KernelFiles::Read(const std::string& path, size_t limit) {
  // One look-up for both the answer kept and the place for a new one (a
  // reference into the map stays valid while Find fills the other maps).
  const auto [it, first_read] = contents_.try_emplace(path);
  if (!first_read) return it->second;
  CountRead(path);
  // One byte more than the limit tells a file that is too long.
  std::optional<std::string> text;
  if (!tree_->ReadResolvingInside(path, limit + 1, text)) {
    if (const auto found = Find(path); found && found->kind == NodeKind::File) text = tree_->ReadFile(found->path, limit + 1);
  }
  if (text && text->size() > limit) text.reset();
  it->second = std::move(text);
  return it->second;
}

std::vector<std::string> KernelFiles::List(const std::string& path) {
  const auto found = Find(path);
  if (!found || found->kind != NodeKind::Folder) return {};
  std::vector<std::string> names = tree_->Names(found->path).value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  return names;
}

bool KernelFiles::Exists(const std::string& path) { return Find(path).has_value(); }

std::optional<SpaceAnswer> KernelFiles::Space(const std::string& path) {
  const auto canonical = Resolve(path);
  if (!canonical) return std::nullopt;
  return tree_->Space(*canonical);
}

}  // namespace linux_platform::live
