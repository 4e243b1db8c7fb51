#include "live/kernel_files.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace standin::live {
namespace {

struct ReadCounts {
  std::mutex mutex;
  std::map<std::string, uint64_t> counts;
};

ReadCounts& Counts() {
  static ReadCounts* counts = new ReadCounts();  // never destroyed: calls may come during exit
  return *counts;
}

void CountRead(const std::string& path) {
  ReadCounts& c = Counts();
  std::lock_guard<std::mutex> lock(c.mutex);
  ++c.counts[path];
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

NodeKind KernelFiles::KindOf(const std::string& canonical) {
  const auto it = kinds_.find(canonical);
  if (it != kinds_.end()) return it->second;
  return kinds_.emplace(canonical, tree_->Kind(canonical)).first->second;
}

std::optional<std::string> KernelFiles::Walk(std::string current, const std::string& path, int& links_left) {
  std::vector<std::string> pending;
  PushComponents(path, pending);
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      // The root's parent is the root: nothing above it can be reached.
      current.erase(std::min(current.size(), current.rfind('/')));
      continue;
    }
    std::string next = current + "/" + part;
    const NodeKind kind = KindOf(next);
    if (kind == NodeKind::Link) {
      if (--links_left < 0) return std::nullopt;  // a loop, as ELOOP
      const auto target = tree_->LinkTarget(next);
      if (!target || target->empty()) return std::nullopt;
      if ((*target)[0] == '/') current.clear();  // an absolute link starts again at the tree's root
      PushComponents(*target, pending);
      continue;
    }
    if (kind == NodeKind::Missing) return std::nullopt;
    if (kind != NodeKind::Folder && !pending.empty()) return std::nullopt;  // as ENOTDIR
    current = std::move(next);
  }
  return current.empty() ? std::string("/") : current;
}

std::optional<std::string> KernelFiles::Resolve(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.size() > PATH_MAX) return std::nullopt;
  const auto it = resolved_.find(path);
  if (it != resolved_.end()) return it->second;
  // The folder part is resolved once for all the files asked for in it.
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  std::optional<std::string> resolved;
  if (end <= 1) {
    resolved = "/";
  } else if (const auto folder = slash == 0 ? std::optional<std::string>("/") : Resolve(path.substr(0, slash))) {
    int links_left = kMaxLinks;
    resolved = Walk(*folder == "/" ? std::string() : *folder, path.substr(slash + 1, end - slash - 1), links_left);
  }
  return resolved_.emplace(path, std::move(resolved)).first->second;
}

const std::optional<std::string>& KernelFiles::Read(const std::string& path, size_t limit) {
  auto it = contents_.find(path);
  if (it != contents_.end()) return it->second;
  CountRead(path);
  std::optional<std::string> text;
  const auto canonical = Resolve(path);
  if (canonical && KindOf(*canonical) == NodeKind::File) {
    // One byte more than the limit tells a file that is too long.
    text = tree_->ReadFile(*canonical, limit + 1);
    if (text && text->size() > limit) text.reset();
  }
  return contents_.emplace(path, std::move(text)).first->second;
}

std::vector<std::string> KernelFiles::List(const std::string& path) {
  const auto canonical = Resolve(path);
  if (!canonical || KindOf(*canonical) != NodeKind::Folder) return {};
  std::vector<std::string> names = tree_->Names(*canonical).value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  return names;
}

bool KernelFiles::Exists(const std::string& path) { return Resolve(path).has_value(); }

std::optional<SpaceAnswer> KernelFiles::Space(const std::string& path) {
  const auto canonical = Resolve(path);
  if (!canonical) return std::nullopt;
  return tree_->Space(*canonical);
}

std::map<std::string, uint64_t> FileReadCounts() {
  ReadCounts& c = Counts();
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.counts;
}

void ClearFileReadCounts() {
  ReadCounts& c = Counts();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.counts.clear();
}

}  // namespace standin::live
