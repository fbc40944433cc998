// POSIX file layer: the core's Windows paths on the local file system.
//
// "\\" turns into "/" and Windows-1252 names into UTF-8; a name that does not
// exist as written is matched ignoring ASCII case. Paths without a drive are
// used as they stand (relative to the current folder, or absolute POSIX
// paths); the layer knows no drive letter, so every operation on "X:..."
// fails.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <climits>
#include <ctime>
#include <utility>

#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fs.h"
#include "posix/case_index.h"

namespace qs {

namespace {

DosTime DosFromTime(time_t t) {
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return kNoDosTime;
  return PackDosTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// The time of a local date and time, as mktime gives it. mktime looks at the
// time zone's file again on every call; localtime_r reads it once. So the
// time is found from the date read as UTC, less the zone's offset at that
// moment, and kept when the zone has the same offset for 12 hours on either
// side; a time close to a clock change (a missing or a repeated hour) is left
// to mktime.
time_t TimeFromDos(DosTime d) {
  DosFields f = UnpackDosTime(d);
  struct tm tm {};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_isdst = -1;
  struct tm as_utc = tm;
  const time_t utc = timegm(&as_utc);
  auto offset_at = [](time_t t, long* offset) {
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return false;
    *offset = local.tm_gmtoff;
    return true;
  };
  long offset = 0, before = 0, after = 0;
  if (utc != static_cast<time_t>(-1) && offset_at(utc, &offset)) {
    const time_t t = utc - offset;
    if (offset_at(t - 12 * 3600, &before) && offset_at(t + 12 * 3600, &after) && before == offset &&
        after == offset && offset_at(t, &after) && after == offset) {
      return t;
    }
  }
  return mktime(&tm);
}

Status::Kind KindOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Status::Kind::kNotFound;
    case EEXIST: return Status::Kind::kExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return Status::Kind::kAccessDenied;
    case EBUSY:
    case ETXTBSY: return Status::Kind::kInUse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Status::Kind::kDiskFull;
    case ENOTEMPTY: return Status::Kind::kNotEmpty;
    case ELOOP: return Status::Kind::kLinkInTheWay;
    default: return Status::Kind::kOther;
  }
}

// The failure `error` (an errno value) of the call on `path`, with the
// system's text for it.
Status Failure(int error, const Text& path = Text()) {
  return Status(KindOf(error), path, FromUtf8(std::strerror(error)));
}

// The failure the last call left in errno.
Status LastFailure(const Text& path = Text()) { return Failure(errno, path); }

// `ok` when a call succeeded, else its failure from errno.
Status Checked(bool ok, const Text& path = Text()) { return ok ? Status() : LastFailure(path); }

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { Close(); }
  PosixFile(PosixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  PosixFile& operator=(PosixFile&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      ssize_t r = ::read(fd_, p + done, n - done);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        if (why) *why = LastFailure();
        return -1;
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
  }

  Status Write(const void* buf, size_t n) override {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      ssize_t w = ::write(fd_, p + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return LastFailure();
      if (w == 0) return Failure(ENOSPC);
      done += static_cast<size_t>(w);
    }
    return Status();
  }

  Status Seek(int64_t pos) override {
    if (pos < 0) return Failure(EINVAL);
    return Checked(::lseek(fd_, pos, SEEK_SET) == pos);
  }
  Status SeekEnd() override { return Checked(::lseek(fd_, 0, SEEK_END) >= 0); }
  Status Flush() override {
    if (fd_ < 0) return Failure(EBADF);
    return Checked(::fsync(fd_) == 0);
  }
  int64_t Position() override { return ::lseek(fd_, 0, SEEK_CUR); }
  int64_t Size() override {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }

  Status SetDosTime(DosTime when) override {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time stays
    times[1].tv_sec = TimeFromDos(when);
    times[1].tv_nsec = 0;
    return Checked(::futimens(fd_, times) == 0);
  }

  Status Close() override {
    if (fd_ < 0) return Status();
    int rc = ::close(fd_);
    fd_ = -1;
    return Checked(rc == 0);
  }

 private:
  int fd_;
};

// `path`: the core's name of the file, for a failure.
OpenResult OpenFd(const std::string& p, int flags, const Text& path) {
  if (p.empty()) return Failure(ENOENT, path);
  int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return LastFailure(path);
  // Only a read opens a folder; one opened for writing fails (EISDIR).
  struct stat st {};
  if ((flags & O_ACCMODE) == O_RDONLY && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return Failure(error, path);
  }
  return std::make_unique<PosixFile>(fd);
}

// `*missing` (when given) is set when nothing stands under the path returned.
// `fresh`: the path names a file about to be made or replaced.
std::string ResolveCase(const std::string& p, bool* missing = nullptr, bool fresh = false);

// A core path with POSIX separators; empty for a path on a drive.
std::string SlashPath(const Text& path) {
  std::string p = ToUtf8(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) return std::string();
  return p;
}

// The POSIX path of a core path, its names' case resolved; empty for a path
// on a drive.
std::string NativePath(const Text& path, bool* missing = nullptr, bool fresh = false) {
  if (missing != nullptr) *missing = false;
  return ResolveCase(SlashPath(path), missing, fresh);
}

class PosixFileSystem final : public FileSystem {
 public:

  OpenResult OpenRead(const Text& path, Share) override { return OpenFd(NativePath(path), O_RDONLY, path); }
  OpenResult Create(const Text& path) override {
    return OpenFd(NativePath(path), O_RDWR | O_CREAT | O_TRUNC, path);
  }
  OpenResult OpenWrite(const Text& path) override { return OpenFd(NativePath(path), O_WRONLY, path); }
  // O_EXCL: an existing name, a link among them, is an error.
  OpenResult CreateNew(const Text& path) override {
    return OpenFd(NativePath(path, nullptr, true), O_RDWR | O_CREAT | O_EXCL, path);
  }
  bool IsLink(const Text& path) override {
    struct stat st {};
    std::string p = NativePath(path);
    return !p.empty() && ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  bool FileExists(const Text& path) override {
    struct stat st {};
    bool missing = false;
    std::string p = NativePath(path, &missing);
    return !p.empty() && !missing && ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool DirExists(const Text& path) override {
    struct stat st {};
    bool missing = false;
    std::string p = NativePath(path, &missing);
    return !p.empty() && !missing && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  DosTime FileAge(const Text& path) override {
    struct stat st {};
    bool missing = false;
    std::string p = NativePath(path, &missing);
    if (p.empty() || missing || ::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return kNoDosTime;
    return DosFromTime(st.st_mtime);
  }
  Status CreateDir(const Text& path) override {
    std::string p = NativePath(path);
    if (p.empty()) return Failure(ENOENT, path);
    return Checked(::mkdir(p.c_str(), 0777) == 0, path);
  }
  Status RemoveFile(const Text& path) override {
    std::string p = NativePath(path);
    struct stat st {};
    if (p.empty()) return Failure(ENOENT, path);
    if (::lstat(p.c_str(), &st) != 0) return LastFailure(path);
    if (S_ISDIR(st.st_mode)) return Failure(EISDIR, path);
    return Checked(::unlink(p.c_str()) == 0, path);
  }
  Status RemoveDir(const Text& path) override {
    std::string p = NativePath(path);
    struct stat st {};
    if (p.empty()) return Failure(ENOENT, path);
    if (::lstat(p.c_str(), &st) != 0) return LastFailure(path);
    if (!S_ISDIR(st.st_mode)) return Failure(ENOTDIR, path);
    return Checked(::rmdir(p.c_str()) == 0, path);
  }
  Status ReplaceFile(const Text& from, const Text& to) override {
    std::string b = NativePath(to, nullptr, true);
    if (b.empty()) return Failure(ENOENT, to);
    // `from` is most often a file just made beside `to`: first its name as
    // written in `to`'s folder, as found; only when that is not there, its
    // whole path resolved.
    std::string a = SlashPath(from), written_to = SlashPath(to);
    size_t cut_a = a.rfind('/'), cut_b = b.rfind('/'), cut_to = written_to.rfind('/');
    if (cut_a != std::string::npos && cut_b != std::string::npos && cut_to != std::string::npos &&
        a.compare(0, cut_a, written_to, 0, cut_to) == 0) {
      std::string beside = b.substr(0, cut_b + 1) + a.substr(cut_a + 1);
      if (::rename(beside.c_str(), b.c_str()) == 0) return Status();
      if (errno != ENOENT) return LastFailure(to);
    }
    a = NativePath(from);
    if (a.empty()) return Failure(ENOENT, to);
    return Checked(::rename(a.c_str(), b.c_str()) == 0, to);
  }
  std::vector<DirEntry> List(const Text& dir) override {
    std::vector<DirEntry> out;
    std::string p = NativePath(dir);
    if (p.empty()) return out;
    DIR* d = ::opendir(p.c_str());
    if (d == nullptr) return out;
    while (struct dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      bool is_dir = ::stat((p + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      Text text = FromUtf8(name);
      out.push_back({text, is_dir, ToUtf8(text) == name});
    }
    ::closedir(d);
    return out;
  }
  int64_t FreeSpace(const Text& path) override {
    std::string p = NativePath(path);
    struct statvfs st {};
    if (p.empty() || ::statvfs(p.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
  }
  Status SetCurrentDir(const Text& path) override {
    std::string p = NativePath(path);
    if (p.empty()) return Failure(ENOENT, path);
    return Checked(::chdir(p.c_str()) == 0, path);
  }
  Text CurrentDir() override {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return Text();
    return FromUtf8(buf);
  }
};

// Windows names are not case-sensitive: a path component that does not exist
// as written is looked up among its folder's entries ignoring ASCII case.
// Components that match nothing stay as written (a file about to be made).
// Only the components missing as written are looked up, through an index of
// each folder's names, so restoring many files into one folder never reads the
// folder again for each of them.
// A path whose lstat failed names nothing that stat could find either.
// For a file about to be made or replaced, an index that follows its folder's
// changes answers at once whether and how the name stands, without a look at
// the path as written first.
std::string ResolveCase(const std::string& p, bool* missing, bool fresh) {
  static CaseIndex index;
  struct stat st {};
  if (missing != nullptr) *missing = false;
  if (p.empty()) return p;
  if (!(fresh && index.FollowsChanges()) && ::lstat(p.c_str(), &st) == 0) return p;
  size_t cut = p.rfind('/');
  std::string folder;  // the resolved folder with its "/", empty for the current one
  bool folder_known = false;  // st tells of the folder (a folder as written)
  if (cut == 0) {
    folder = "/";
  } else if (cut != std::string::npos) {
    std::string written = p.substr(0, cut);
    if (::lstat(written.c_str(), &st) == 0) {
      folder = written + "/";
      folder_known = S_ISDIR(st.st_mode);
    } else {
      folder = ResolveCase(written) + "/";
      // In a folder found under another case, the name may exist as written.
      std::string in_folder = folder + p.substr(cut + 1);
      if (::lstat(in_folder.c_str(), &st) == 0) return in_folder;
    }
  }
  std::string part = cut == std::string::npos ? p : p.substr(cut + 1);
  if (part.empty() || part == "." || part == "..") return folder + part;
  std::string found = index.Find(folder.empty() ? "." : folder, part, folder_known ? &st : nullptr);
  // Without another spelling, the path is the one whose lstat just failed.
  if (found.empty() && missing != nullptr) *missing = true;
  return folder + (found.empty() ? part : found);
}

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

// The layer knows no drive letter: local paths.
Text ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return Text();
  return FromUtf8(std::string(buf, static_cast<size_t>(n)));
}

Text ProgramFolder() {
  const Text exe = ProgramPath();
  if (exe.empty()) return Text();
  const size_t slash = exe.find_last_of('/');
  return slash == 0 ? Text("/") : exe.substr(0, slash);
}

Text TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return FromUtf8(dir != nullptr && *dir != '\0' ? dir : "/tmp");
}

}  // namespace qs
