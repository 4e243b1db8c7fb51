#include "live/kernel_files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "harness_hook.h"
#include "live/ordering_head.h"

namespace linux_platform::live {
namespace {

// A harness counts the reads, for the tests and benchmarks that check that
// a call reads no file twice; the product keeps no count.
void CountRead(const std::string& path) {
  if (const HarnessHook* hook = AttachedHarness()) hook->file_read(path);
}

// Where the last slash among the first `end` bytes of `text` is, or npos:
// the C library's search, which takes the bytes a word or more at a time.
size_t LastSlash(std::string_view text, size_t end) {
  const void* slash = end == 0 ? nullptr : memrchr(text.data(), '/', end);
  return slash == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(slash) - text.data());
}

// The names of a path's components, last first (the order Walk takes them
// from the back), without the empty ones that doubled slashes make. They
// point into `path`, which outlives the walk.
void PushComponents(std::string_view path, std::vector<std::string_view>& pending) {
  size_t end = path.size();
  while (end > 0) {
    const size_t slash = LastSlash(path, end);
    const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    if (end > start) pending.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

KernelFiles::KernelFiles(std::shared_ptr<FileTree> tree)
    : tree_(std::move(tree)) {
  walk_targets_.reserve(kMaxLinks + 1);
  walk_pending_.reserve(32);
  // Room for a sysfs path or file from the start, made once: grown from
  // nothing, each buffer would be made anew three or four times.
  for (std::string* buffer : {&found_, &walk_path_, &link_target_, &read_buffer_}) buffer->reserve(kFirstBufferRoom);
}

NodeKind KernelFiles::KindOnTheWay(const std::string& canonical) {
  if (canonical.size() > kKindSeenRoom) return tree_->Kind(canonical);
  // An empty entry has length 0, which no canonical path has; the search
  // keeps the least recently used entry, which a new path replaces.
  KindSeen* oldest = &kinds_seen_[0];
  for (KindSeen& seen : kinds_seen_) {
    if (seen.length == canonical.size() &&
        std::memcmp(seen.path.data(), canonical.data(), canonical.size()) == 0) {
      seen.used = ++kind_clock_;
      return seen.kind;
    }
    if (seen.used < oldest->used) oldest = &seen;
  }
  std::copy(canonical.begin(), canonical.end(), oldest->path.begin());
  oldest->length = canonical.size();
  oldest->kind = tree_->Kind(canonical);
  oldest->used = ++kind_clock_;
  return oldest->kind;
}

std::optional<NodeKind> KernelFiles::Walk(std::string_view from, std::string_view path, int links_left) {
  std::string& current = walk_path_;
  current.assign(from);
  walk_pending_.clear();
  size_t targets = 0;  // the targets' buffers stay for the next walks
  PushComponents(path, walk_pending_);
  NodeKind kind = NodeKind::Folder;
  while (!walk_pending_.empty()) {
    const std::string_view part = walk_pending_.back();
    walk_pending_.pop_back();
    if (IsDotOrDotDot(part)) {
      // The root's parent is the root: nothing above it can be reached.
      if (part.size() == 2) current.erase(std::min(current.size(), LastSlash(current, current.size())));
      kind = NodeKind::Folder;
      continue;
    }
    const size_t folder_length = current.size();
    current.push_back('/');
    current.append(part);
    // The folders on the way are shared by many paths; the last name is
    // asked about once.
    kind = walk_pending_.empty() ? tree_->Kind(current) : KindOnTheWay(current);
    if (kind == NodeKind::Link) {
      if (--links_left < 0) return std::nullopt;  // a loop, as ELOOP
      // Room for every link a walk may follow was made at the start, so
      // the targets' texts stay where the pending names point.
      if (targets == walk_targets_.size()) walk_targets_.emplace_back();
      std::string& target = walk_targets_[targets];
      if (!tree_->LinkTarget(current, target) || target.empty()) return std::nullopt;
      ++targets;
      // A link to an absolute path starts again at the tree's root.
      current.resize(target[0] == '/' ? 0 : folder_length);
      PushComponents(target, walk_pending_);
      kind = NodeKind::Folder;
      continue;
    }
    if (kind == NodeKind::Missing) return std::nullopt;
    if (kind != NodeKind::Folder && !walk_pending_.empty()) return std::nullopt;  // as ENOTDIR
  }
  if (current.empty()) current = "/";
  found_.swap(current);
  return kind;
}

std::string_view KernelFiles::Keep(std::string_view text) {
  char* chars = static_cast<char*>(arena_.allocate(std::max<size_t>(text.size(), 1), 1));
  std::copy(text.begin(), text.end(), chars);
  return {chars, text.size()};
}

KernelFiles::FolderMemo& KernelFiles::MemoOf(std::string_view folder) {
  if (last_folder_ != nullptr && folder == last_folder_->path) return *last_folder_;
  FolderMemo* found = folders_.Find(folder);
  if (found == nullptr) {
    found = new (arena_.allocate(sizeof(FolderMemo), alignof(FolderMemo))) FolderMemo();
    found->path = Keep(folder);
    folders_.Add(found);
  }
  last_folder_ = found;
  return *found;
}

KernelFiles::FileMemo* KernelFiles::FileIn(const FolderMemo& folder, std::string_view name) const {
  if (folder.index != nullptr) return folder.index->Find(name);
  for (FileMemo* file = folder.files; file != nullptr; file = file->next) {
    if (file->name == name) return file;
  }
  return nullptr;
}

KernelFiles::FileMemo& KernelFiles::AddFile(FolderMemo& folder, std::string_view name) {
  FileMemo* file = new (arena_.allocate(sizeof(FileMemo), alignof(FileMemo))) FileMemo();
  file->name = Keep(name);
  file->next = folder.files;
  folder.files = file;
  if (++folder.file_count == kIndexedFiles) {
    folder.index = new (arena_.allocate(sizeof(FileIndex), alignof(FileIndex))) FileIndex(&arena_);
    folder.index->Reserve(2 * kIndexedFiles);
    for (FileMemo* each = folder.files; each != nullptr; each = each->next) folder.index->Add(each);
  } else if (folder.index != nullptr) {
    folder.index->Add(file);
  }
  return *file;
}

const std::optional<std::string_view>& KernelFiles::Folder(std::string_view path) { return Canonical(MemoOf(path)); }

const std::optional<std::string_view>& KernelFiles::Canonical(FolderMemo& memo) {
  if (!memo.resolved) {
    memo.resolved = true;
    // Resolving asks about the folders above, which moves the last folder
    // kept, never a memo; it comes back here, where the next question is.
    // A path free of links is where it leads: the memo's own characters serve.
    if (Find(memo.path) == NodeKind::Folder) memo.canonical = found_ == memo.path ? memo.path : Keep(found_);
    last_folder_ = &memo;
  }
  return memo.canonical;
}

std::optional<NodeKind> KernelFiles::Find(std::string_view path) {
  if (path.empty() || path[0] != '/' || path.size() > PATH_MAX) return std::nullopt;
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  if (end <= 1) {
    found_ = "/";
    return NodeKind::Folder;
  }
  const size_t slash = LastSlash(path, end);
  std::string_view from;
  if (slash > 0) {
    const std::optional<std::string_view>& folder = Folder(path.substr(0, slash));
    if (!folder) return std::nullopt;
    if (folder->size() > 1) from = *folder;  // the root is ""
  }
  return FindIn(from, path.substr(slash + 1, end - slash - 1));
}

std::optional<NodeKind> KernelFiles::FindIn(std::string_view from, std::string_view name) {
  if (IsDotOrDotDot(name)) return Walk(from, name, kMaxLinks);
  // Most names are a file or folder in a folder already resolved, mostly
  // the one of the last name found, whose path found_ still begins with.
  if (found_.size() <= from.size() || found_[from.size()] != '/' ||
      std::string_view(found_).substr(0, from.size()) != from) {
    found_.assign(from);
    found_.push_back('/');
  }
  found_.erase(from.size() + 1).append(name);
  const NodeKind kind = tree_->Kind(found_);
  if (kind == NodeKind::Missing) return std::nullopt;
  if (kind != NodeKind::Link) return kind;
  // A link: the walk starts from where it leads.
  if (!tree_->LinkTarget(found_, link_target_) || link_target_.empty()) return std::nullopt;
  return Walk(link_target_[0] == '/' ? std::string_view() : from, link_target_, kMaxLinks - 1);
}

std::optional<std::string> KernelFiles::Resolve(const std::string& path) {
  const auto kept = ResolveKept(path);
  if (!kept) return std::nullopt;
  return std::string(*kept);
}

std::optional<std::string_view> KernelFiles::ResolveKept(const std::string& path) {
  const std::optional<NodeKind> kind = Find(path);
  if (!kind) return std::nullopt;
  // A folder resolved to is mostly read in next (a device's ids): where it
  // leads is known now, its own path, and needs no walk of its own.
  if (*kind == NodeKind::Folder && found_.size() > 1 && found_.size() <= PATH_MAX) {
    FolderMemo& memo = MemoOf(found_);
    if (!memo.resolved) {
      memo.resolved = true;
      memo.canonical = memo.path;
    }
    if (memo.canonical && *memo.canonical == found_) return *memo.canonical;
  }
  return Keep(found_);
}

const std::optional<KernelFiles::Text>& KernelFiles::Read(const std::string& path, size_t limit) {
  // Kept by folder and name, the path split at its last slash. A reference
  // into a memo stays valid while Find fills the other memos. A path
  // without a slash leads nowhere; its memo is one no absolute path's
  // folder can be.
  const size_t slash = LastSlash(path, path.size());
  const std::string_view folder = slash == std::string::npos ? std::string_view(".") : std::string_view(path).substr(0, slash);
  FolderMemo& memo = MemoOf(folder);
  const std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  if (const FileMemo* known = FileIn(memo, name)) return known->text;
  FileMemo& file = AddFile(memo, name);
  CountRead(path);
  bool readable = false;
  if (!tree_->ReadResolvingInside(path, limit, read_buffer_, readable)) {
    readable = FindToRead(path, slash, memo) == NodeKind::File && tree_->ReadFile(found_, limit, read_buffer_);
  }
  // A longer one is none, whatever the tree.
  if (readable && read_buffer_.size() <= limit) file.text = Keep(read_buffer_);
  return file.text;
}

std::optional<NodeKind> KernelFiles::FindToRead(const std::string& path, size_t slash, FolderMemo& memo) {
  // A file's name in a folder: the folder's memo is at hand, and the
  // folder is resolved through it as Find would (the root's files need
  // none). Any other path is found as it stands.
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (slash == std::string::npos || path[0] != '/' || path.size() > PATH_MAX || name.empty()) return Find(path);
  std::string_view from;
  if (slash > 0) {
    const std::optional<std::string_view>& folder = Canonical(memo);
    if (!folder) return std::nullopt;
    if (folder->size() > 1) from = *folder;
  }
  return FindIn(from, name);
}

std::vector<std::string> KernelFiles::List(const std::string& path) {
  if (Find(path) != NodeKind::Folder) return {};
  std::vector<std::string> names = tree_->Names(found_).value_or(std::vector<std::string>{});
  SortNames(names);
  // Each entry of a folder listed is mostly asked about next, and where it
  // leads too (an interface's folder and its device's): room for both now
  // spares the folders' table growing step by step over a long listing.
  folders_.Reserve(folders_.size() + 2 * names.size());
  return names;
}

bool KernelFiles::Exists(const std::string& path) { return Find(path).has_value(); }

std::optional<SpaceAnswer> KernelFiles::Space(const std::string& path) {
  const auto canonical = Resolve(path);
  if (!canonical) return std::nullopt;
  return tree_->Space(*canonical);
}

}  // namespace linux_platform::live
