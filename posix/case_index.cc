#include "posix/case_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace qs {

namespace {

// The changes of a folder's entries that the index follows, and the end of the
// folder itself (removed, or its file system unmounted: IN_IGNORED follows).
constexpr uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_UNMOUNT | IN_ONLYDIR;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

}  // namespace

std::string FoldCase(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = Lower(c);
  return out;
}

CaseIndex::CaseIndex(Mode mode) {
  if (mode == Mode::kFollowChanges) notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

CaseIndex::~CaseIndex() {
  if (notices_ >= 0) ::close(notices_);
}

bool CaseIndex::FollowsChanges() const {
  std::lock_guard<std::mutex> lock(mu_);
  return notices_ >= 0;
}

long CaseIndex::folder_reads() const {
  std::lock_guard<std::mutex> lock(mu_);
  return folder_reads_;
}

std::string CaseIndex::Find(const std::string& dir, const std::string& name, const struct stat* dir_stat) {
  std::lock_guard<std::mutex> lock(mu_);
  struct stat st {};
  if (dir_stat != nullptr) {
    st = *dir_stat;
  } else if (::stat(dir.c_str(), &st) != 0) {
    return std::string();
  }
  if (!S_ISDIR(st.st_mode)) return std::string();
  const Identity id{st.st_dev, st.st_ino};

  // Every change reported so far lands in the index before it answers.
  Drain();
  if (notices_ < 0) return ScanOnce(dir, name);
  int wd;
  auto known = watch_of_.find(id);
  if (known != watch_of_.end()) {
    wd = known->second;
  } else {
    // Watch first, then read: a change made while the folder is read is
    // reported afterwards and applied on top of what was read.
    wd = ::inotify_add_watch(notices_, dir.c_str(), kWatched);
    // Out of watches, or the path names another folder by now: read it plainly.
    if (wd < 0 || by_watch_.count(wd) != 0) return ScanOnce(dir, name);
    if (!Read(dir, id, by_watch_[wd])) {
      ::inotify_rm_watch(notices_, wd);
      by_watch_.erase(wd);
      return ScanOnce(dir, name);
    }
    watch_of_[id] = wd;
    Drain();
  }
  auto folder = by_watch_.find(wd);
  if (folder == by_watch_.end()) return ScanOnce(dir, name);  // gone, or notices lost meanwhile
  auto it = folder->second.names.find(FoldCase(name));
  if (it == folder->second.names.end()) return std::string();
  const std::vector<std::string>& spellings = it->second;
  return std::find(spellings.begin(), spellings.end(), name) != spellings.end() ? name : spellings.front();
}

// Reads the folder's names into `folder`. False when the folder cannot be read
// or is no longer the one identified (replaced meanwhile).
bool CaseIndex::Read(const std::string& dir, const Identity& id, Folder& folder) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return false;
  ++folder_reads_;
  struct stat st {};
  if (::fstat(::dirfd(d), &st) != 0 || Identity{st.st_dev, st.st_ino} != id) {
    ::closedir(d);
    return false;
  }
  folder.id = id;
  folder.names.clear();
  while (struct dirent* e = ::readdir(d)) {
    if (IsDotOrDotDot(e->d_name)) continue;
    std::string n = e->d_name;
    folder.names[FoldCase(n)].push_back(std::move(n));
  }
  ::closedir(d);
  return true;
}

std::string CaseIndex::ScanOnce(const std::string& dir, const std::string& name) {
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    ++folder_reads_;
    while (struct dirent* e = ::readdir(d)) {
      if (IsDotOrDotDot(e->d_name) || !SameIgnoringCase(e->d_name, name)) continue;
      if (found.empty() || name == e->d_name) found = e->d_name;
      if (found == name) break;
    }
    ::closedir(d);
  }
  return found;
}

void CaseIndex::Drain() {
  alignas(struct inotify_event) char buf[16384];
  while (notices_ >= 0) {
    ssize_t n = ::read(notices_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more reported
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
      if (ev->mask & IN_Q_OVERFLOW) {
        ForgetAll();
        n = 0;
        break;
      }
      Apply(ev->wd, ev->mask, ev->len > 0 ? std::string(ev->name) : std::string());
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
    }
    // A read that left room for another notice took every one reported
    // before it: no second read to learn that nothing is left.
    if (n > 0 && static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buf) return;
  }
}

// Changes were lost (among them, perhaps, the end of a folder whose inode
// now belongs to another): every index and watch is dropped, and folders are
// read again as they are looked into.
void CaseIndex::ForgetAll() {
  ::close(notices_);
  notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  by_watch_.clear();
  watch_of_.clear();
}

void CaseIndex::Apply(int wd, uint32_t mask, const std::string& name) {
  auto it = by_watch_.find(wd);
  if (it == by_watch_.end()) return;
  Folder& folder = it->second;
  if (mask & IN_IGNORED) {  // the folder is gone (or its watch was taken off)
    watch_of_.erase(folder.id);
    by_watch_.erase(it);
    return;
  }
  if (name.empty()) return;
  std::vector<std::string>& spellings = folder.names[FoldCase(name)];
  auto same = std::find(spellings.begin(), spellings.end(), name);
  if (mask & (IN_CREATE | IN_MOVED_TO)) {
    if (same == spellings.end()) spellings.push_back(name);
  } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
    if (same != spellings.end()) spellings.erase(same);
    if (spellings.empty()) folder.names.erase(FoldCase(name));
  }
}

}  // namespace qs
