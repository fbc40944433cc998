/*
 * Keeps a file system in memory as one ordered map, nodes_, from the upper-cased full path to a
 * Node. Folders hold no list of children: a parent is found by cutting the path, a folder's
 * content by scanning the keys under its prefix. A path goes through FullPath (absolute, without
 * dots), then Resolve (links followed), then Find. Nodes are shared with the MemoryFile objects
 * opened on them, so a removed or moved file stays usable while it is open.
 */
#include "common/memory_fs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/text.h"

namespace qs {

// A node is a folder (is_dir), a link (`link` not empty) or otherwise a file.
struct MemoryFileSystem::Node {
  bool is_dir = false;
  Text name;  // the last name as it was made
  std::string bytes;
  int64_t hole = 0;  // zero bytes after `bytes` that are not held (a sparse file)
  int64_t size() const { return static_cast<int64_t>(bytes.size()) + hole; }
  DosTime time = kNoDosTime;
  Text link;  // a link's full target path; empty for a file or folder
};

namespace {

// Windows compares names by case-folding.
std::string Fold(const Text& path) { return WindowsUpperCase(path); }

class MemoryFile final : public File {
 public:
  MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, const DosTime& now) : node_(std::move(node)), now_(now) {}

  using File::Read;
  int64_t Read(void* buf, size_t n, Status*) override {
    const std::string& bytes = node_->bytes;
    const auto size = static_cast<uint64_t>(node_->size());
    if (pos_ >= size) return 0;
    // What lies past `bytes` is read as zeros from the hole. With 3 bytes held, a hole of 5 and a
    // read of 4 at position 2, got is 4, held is 1, and the other 3 bytes are cleared.
    const auto got = static_cast<size_t>(std::min<uint64_t>(n, size - pos_));
    const size_t held = pos_ < bytes.size() ? std::min<size_t>(got, bytes.size() - static_cast<size_t>(pos_)) : 0;
    if (held > 0) std::memcpy(buf, bytes.data() + pos_, held);
    std::memset(static_cast<char*>(buf) + held, 0, got - held);
    pos_ += got;
    return static_cast<int64_t>(got);
  }
  // Fails (writes nothing) where the bytes could not be held.
  Status Write(const void* buf, size_t n) override {
    std::string& bytes = node_->bytes;
    // A write in the middle must not shorten the file, hence the larger of the two ends. Resizing
    // fills a gap with zeros: 3 bytes held and 2 written at position 5 make 7, with zeros at 3 and
    // 4.
    const uint64_t end = std::max<uint64_t>(pos_ + n, static_cast<uint64_t>(node_->size()));
    if (end > bytes.max_size()) return Status(Status::Kind::kDiskFull, Text());
    if (bytes.size() < end) bytes.resize(static_cast<size_t>(end));
    // `end` covers the whole size, so the hole has become real zeros in `bytes`; left set, it
    // would count them twice.
    node_->hole = 0;
    std::memcpy(bytes.data() + pos_, buf, n);
    pos_ += n;
    node_->time = now_;
    return Status();
  }
  Status Seek(int64_t pos) override {
    if (pos < 0) return Status(Status::Kind::kOther, Text());
    pos_ = static_cast<uint64_t>(pos);
    return Status();
  }
  Status SeekEnd() override {
    pos_ = static_cast<uint64_t>(node_->size());
    return Status();
  }
  int64_t Position() override { return static_cast<int64_t>(pos_); }
  int64_t Size() override { return node_->size(); }
  Status SetDosTime(DosTime when) override {
    node_->time = when;
    return Status();
  }
  Status Close() override { return Status(); }

 private:
  std::shared_ptr<MemoryFileSystem::Node> node_;
  // Refers to the file system's `now`, so each write is stamped with the time set at that moment;
  // the file system must outlive the file.
  const DosTime& now_;
  uint64_t pos_ = 0;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The layer's failures carry their kind and path; no system gives a text.
Status Failed(Status::Kind kind, const Text& path) { return Status(kind, path); }
constexpr Status::Kind kNotFound = Status::Kind::kNotFound;

}  // namespace

MemoryFileSystem::MemoryFileSystem(std::string_view drives) {
  for (char d : drives) {
    Text root = Text(1, d) + ":\\";
    auto node = std::make_shared<Node>();
    node->is_dir = true;
    node->name = root;
    nodes_[Fold(root)] = node;
    if (current_.empty()) current_ = Fold(root);
  }
}

// Gives an absolute path with a folded drive letter and the names as the caller spelled them, or
// an empty text for a drive that does not exist. From the current folder "C:\a", "..\b/c" becomes
// "\a\..\b\c" and then "C:\b\c".
Text MemoryFileSystem::FullPath(const Text& path) const {
  Text p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  Text drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = Fold(p.substr(0, 2));
    p = p.substr(2);
    // "C:x" is relative to the current folder when that is on drive C.
    if (!p.starts_with('\\') && current_.compare(0, 2, drive) == 0) p = current_.substr(2) + "\\" + p;
  } else {
    drive = current_.substr(0, 2);
    if (!p.starts_with('\\')) p = current_.substr(2) + "\\" + p;
  }
  std::vector<Text> names;
  size_t pos = 0;
  while (pos <= p.size()) {
    size_t end = p.find('\\', pos);
    if (end == Text::npos) end = p.size();
    Text name = p.substr(pos, end - pos);
    // Dots are settled on the text, before links are followed; at the root ".." has nothing to
    // remove and is ignored.
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    pos = end + 1;
  }
  Text full = drive + "\\";
  for (size_t i = 0; i < names.size(); ++i) full += (i == 0 ? "" : "\\") + names[i];
  if (nodes_.count(Fold(drive + "\\")) == 0) return Text();
  return full;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const Text& full) const {
  if (full.empty()) return nullptr;
  auto it = nodes_.find(Fold(full));
  return it == nodes_.end() ? nullptr : it->second;
}

// Tries each prefix that ends at a separator and, at the first link, puts the target in its place
// and starts again, as the target may hold links too. With "C:\l" pointing at "D:\t", "C:\l\x"
// becomes "D:\t\x".
Text MemoryFileSystem::Resolve(const Text& full, bool follow_last) const {
  if (full.size() <= 3) return full;
  Text path = full;
  // A loop of links ends somewhere: after this many, the path is left as is.
  for (int hops = 0; hops < 40; ++hops) {
    bool replaced = false;
    for (size_t end = 3; end <= path.size(); ++end) {
      if (end < path.size() && path[end] != '\\') continue;
      if (end == path.size() && !follow_last) break;
      auto node = Find(path.substr(0, end));
      // Below a name that does not exist there can be no link. The rest of the path is kept, so
      // that Create can use it for a file still to be made.
      if (node == nullptr) break;
      if (!node->link.empty()) {
        path = node->link + path.substr(end);
        replaced = true;
        break;
      }
    }
    if (!replaced) return path;
  }
  return path;
}

Text MemoryFileSystem::Real(const Text& path, bool follow_last) const {
  Text full = FullPath(path);
  return full.empty() ? full : Resolve(full, follow_last);
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Parent(const Text& full) const {
  if (full.size() <= 3) return nullptr;  // a root has none
  Text dir = full.substr(0, full.find_last_of('\\'));
  if (dir.size() == 2) dir += '\\';
  auto node = Find(dir);
  return node != nullptr && node->is_dir ? node : nullptr;
}

OpenResult MemoryFileSystem::OpenNode(std::shared_ptr<Node> node, bool truncate, const Text& path) {
  if (node == nullptr) return Failed(kNotFound, path);
  if (node->is_dir) return Failed(Status::Kind::kAccessDenied, path);
  if (truncate) {
    node->bytes.clear();
    node->hole = 0;
    node->time = now;
  }
  return std::make_unique<MemoryFile>(std::move(node), now);
}

bool MemoryFileSystem::AddFile(const Text& path, std::string_view bytes, DosTime time) {
  Text full = FullPath(path);
  if (full.empty() || !ForceDirectories(*this, DirPart(full))) return false;
  OpenResult file = Create(full);
  if (!file || !file->Write(bytes.data(), bytes.size())) return false;
  return time == kNoDosTime || file->SetDosTime(time);
}

bool MemoryFileSystem::AddSparseFile(const Text& path, int64_t size, DosTime time) {
  if (size < 0 || !AddFile(path, "", time)) return false;
  // AddFile has just emptied the file, so its size is the hole alone. The zeros take no memory
  // until a write or Contents spells them out.
  Find(Real(path))->hole = size;
  return true;
}

std::optional<std::string> MemoryFileSystem::Contents(const Text& path) const {
  auto node = Find(Real(path));
  if (node == nullptr || node->is_dir) return std::nullopt;
  return node->bytes + std::string(static_cast<size_t>(node->hole), '\0');
}

bool MemoryFileSystem::RemoveTree(const Text& path) {
  Text full = FullPath(path);
  auto node = Find(full);
  if (node == nullptr || full.size() <= 3) return false;
  // The separator keeps neighbours out: removing "C:\A" must spare "C:\AB". Keys with a common
  // prefix lie side by side in the map, so the loop can stop at the first other one.
  const std::string key = Fold(full), below = key + "\\";
  nodes_.erase(key);
  auto it = nodes_.lower_bound(below);
  while (it != nodes_.end() && it->first.starts_with(below)) it = nodes_.erase(it);
  return true;
}

OpenResult MemoryFileSystem::OpenRead(const Text& path, Share) {
  return OpenNode(Find(Real(path)), false, path);
}

OpenResult MemoryFileSystem::Create(const Text& path) {
  Text full = Real(path);
  // An existing node is emptied, not swapped for a new one, so files already open on it see the
  // change.
  if (auto node = Find(full)) return OpenNode(node, true, path);
  if (Parent(full) == nullptr) return Failed(kNotFound, path);
  auto node = std::make_shared<Node>();
  node->name = full.substr(full.find_last_of('\\') + 1);
  nodes_[Fold(full)] = node;
  return OpenNode(node, true, path);
}

OpenResult MemoryFileSystem::OpenWrite(const Text& path) { return OpenNode(Find(Real(path)), false, path); }

bool MemoryFileSystem::FileExists(const Text& path) {
  auto node = Find(Real(path));
  return node != nullptr && !node->is_dir;
}

bool MemoryFileSystem::DirExists(const Text& path) {
  auto node = Find(Real(path));
  return node != nullptr && node->is_dir;
}

bool MemoryFileSystem::IsLink(const Text& path) {
  auto node = Find(Real(path, false));
  return node != nullptr && !node->link.empty();
}

bool MemoryFileSystem::AddLink(const Text& path, const Text& target) {
  Text full = Real(path, false);
  if (Find(full) != nullptr || Parent(full) == nullptr || target.empty()) return false;
  auto node = std::make_shared<Node>();
  node->name = full.substr(full.find_last_of('\\') + 1);
  // Made absolute now, so a later change of the current folder does not move the target, which
  // need not exist.
  node->link = FullPath(target);
  nodes_[Fold(full)] = node;
  return true;
}

DosTime MemoryFileSystem::FileAge(const Text& path) {
  auto node = Find(Real(path));
  return node != nullptr && !node->is_dir ? node->time : kNoDosTime;
}

Status MemoryFileSystem::CreateDir(const Text& path) {
  // The last name is not followed, so even a link to nothing counts as existing.
  Text full = Real(path, false);
  if (Find(full) != nullptr) return Failed(Status::Kind::kExists, path);
  if (Parent(full) == nullptr) return Failed(kNotFound, path);
  auto node = std::make_shared<Node>();
  node->is_dir = true;
  node->name = full.substr(full.find_last_of('\\') + 1);
  nodes_[Fold(full)] = node;
  return Status();
}

Status MemoryFileSystem::RemoveFile(const Text& path) {
  // With changes_through_links set, the file that a link points at is removed; otherwise the
  // link's own node.
  Text full = Real(path, changes_through_links);
  auto node = Find(full);
  if (node == nullptr) return Failed(kNotFound, path);
  if (node->is_dir) return Failed(Status::Kind::kAccessDenied, path);  // a link goes itself
  nodes_.erase(Fold(full));
  return Status();
}

Status MemoryFileSystem::RemoveDir(const Text& path) {
  Text full = Real(path, changes_through_links);
  auto node = Find(full);
  // Asked before is_dir, as a link's own node is never marked as a folder.
  if (node != nullptr && !node->link.empty()) {  // the link itself, never what it points at
    nodes_.erase(Fold(full));
    return Status();
  }
  if (node == nullptr) return Failed(kNotFound, path);
  if (!node->is_dir || Parent(full) == nullptr) return Failed(Status::Kind::kOther, path);
  if (!List(full).empty()) return Failed(Status::Kind::kNotEmpty, path);
  nodes_.erase(Fold(full));
  return Status();
}

Status MemoryFileSystem::ReplaceFile(const Text& from, const Text& to) {
  // A link is moved, or replaced, as itself.
  Text source = Real(from, changes_through_links), target = Real(to, false);
  auto node = Find(source);
  if (node == nullptr || Parent(target) == nullptr) return Failed(kNotFound, to);
  if (node->is_dir) return Failed(Status::Kind::kAccessDenied, to);
  if (auto old = Find(target); old != nullptr && old->is_dir) return Failed(Status::Kind::kAccessDenied, to);
  if (Fold(source) == Fold(target)) return Status();
  // The same node gets a new key, so files open on it follow the move, while a node it replaces
  // lives on for those that have it open.
  nodes_.erase(Fold(source));
  node->name = target.substr(target.find_last_of('\\') + 1);
  nodes_[Fold(target)] = node;
  return Status();
}

std::vector<DirEntry> MemoryFileSystem::List(const Text& dir) {
  std::vector<DirEntry> out;
  Text full = Real(dir);
  auto node = Find(full);
  if (node == nullptr || !node->is_dir) return out;
  std::string prefix = Fold(full);
  if (!IsSeparator(prefix.back())) prefix += '\\';
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix); ++it) {
    // The range also holds what lies in subfolders: under the prefix "C:\A\", the key "C:\A\B\X"
    // has one more separator and is skipped.
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;  // deeper down
    const Node& entry = *it->second;
    bool is_dir = entry.is_dir;
    if (!entry.link.empty()) {  // as Windows lists a link: a folder when it points at one
      auto to = Find(Resolve(entry.link, true));
      is_dir = to != nullptr && to->is_dir;
    }
    out.push_back({entry.name, is_dir});
  }
  return out;
}

Status MemoryFileSystem::SetCurrentDir(const Text& path) {
  Text full = Real(path);
  if (!DirExists(full)) return Failed(kNotFound, path);
  // Stored with its links already followed, so relative paths keep meaning the same folder when
  // such a link is removed later.
  current_ = full;
  return Status();
}

}  // namespace qs
