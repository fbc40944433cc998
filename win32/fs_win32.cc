// Windows file layer: the core's Windows-1252 paths go to the wide APIs.
#include <windows.h>

#include <algorithm>

#include "common/cp1252.h"
#include "common/fs.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

Status::Kind KindOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return Status::Kind::kNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Status::Kind::kExists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return Status::Kind::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return Status::Kind::kInUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Status::Kind::kDiskFull;
    case ERROR_DIR_NOT_EMPTY: return Status::Kind::kNotEmpty;
    case ERROR_CANT_ACCESS_FILE: return Status::Kind::kLinkInTheWay;
    default: return Status::Kind::kOther;
  }
}

// The failure `error` of the call on `path` (none for an open file's), with
// the system's text for it.
Status Failure(DWORD error, const Text& path) {
  return Status(KindOf(error), path, FromWide(win::SystemMessage(error)));
}
Status Failure(DWORD error) { return Failure(error, Text()); }

// The failure the last call left in GetLastError().
Status LastFailure(const Text& path) { return Failure(GetLastError(), path); }
Status LastFailure() { return Failure(GetLastError()); }

// `ok` when a call succeeded, else its failure from GetLastError().
Status Checked(BOOL ok, const Text& path) { return ok ? Status() : LastFailure(path); }
Status Checked(BOOL ok) { return ok ? Status() : LastFailure(); }

class Win32File final : public File {
 public:
  explicit Win32File(win::UniqueHandle h) : h_(std::move(h)) {}

  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override {
    size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(h_.get(), p + done, chunk, &got, nullptr)) {
        if (why) *why = LastFailure();
        return -1;
      }
      if (got == 0) break;
      done += got;
    }
    return static_cast<int64_t>(done);
  }

  Status Write(const void* buf, size_t n) override {
    size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(h_.get(), p + done, chunk, &put, nullptr)) return LastFailure();
      if (put == 0) return Failure(ERROR_DISK_FULL);
      done += put;
    }
    return Status();
  }

  Status Seek(int64_t pos) override {
    LARGE_INTEGER li;
    li.QuadPart = pos;
    if (pos < 0) return Failure(ERROR_NEGATIVE_SEEK);
    return Checked(SetFilePointerEx(h_.get(), li, nullptr, FILE_BEGIN));
  }
  Status SeekEnd() override {
    LARGE_INTEGER zero{};
    return Checked(SetFilePointerEx(h_.get(), zero, nullptr, FILE_END));
  }
  int64_t Position() override {
    LARGE_INTEGER zero{}, now{};
    if (!SetFilePointerEx(h_.get(), zero, &now, FILE_CURRENT)) return -1;
    return now.QuadPart;
  }
  int64_t Size() override {
    LARGE_INTEGER size{};
    return GetFileSizeEx(h_.get(), &size) ? size.QuadPart : -1;
  }

  Status SetDosTime(DosTime when) override {
    FILETIME local, utc;
    auto u = static_cast<DWORD>(when);
    if (!DosDateTimeToFileTime(HIWORD(u), LOWORD(u), &local)) return LastFailure();
    if (!LocalFileTimeToFileTime(&local, &utc)) return LastFailure();
    return Checked(SetFileTime(h_.get(), nullptr, nullptr, &utc));
  }

  Status Flush() override {
    if (!h_.valid()) return Failure(ERROR_INVALID_HANDLE);
    return Checked(FlushFileBuffers(h_.get()));
  }
  Status Close() override { return h_.valid() ? Checked(CloseHandle(h_.Release())) : Status(); }

 private:
  win::UniqueHandle h_;
};

OpenResult OpenHandle(const Text& path, DWORD access, DWORD share, DWORD disposition) {
  win::UniqueHandle h(CreateFileW(ToWide(path).c_str(), access, share, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return LastFailure(path);
  return std::make_unique<Win32File>(std::move(h));
}

DWORD ShareFlags(Share share) {
  switch (share) {
    case Share::kReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case Share::kDenyWrite: return FILE_SHARE_READ;
    case Share::kExclusive: return 0;
  }
  return 0;
}

// The path that opening `path` reaches, without "\\?\" (the link itself
// where the system opens links as themselves); empty when it cannot be told.
std::wstring ReachedPath(const std::wstring& path) {
  win::UniqueHandle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!h) return std::wstring();
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
    if (n == 0) return std::wstring();
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + buf.substr(7);
  if (buf.rfind(L"\\\\?\\", 0) == 0) return buf.substr(4);
  return buf;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Whether `path` is a link: a reparse point (symbolic link, junction), or a
// name that opens a file elsewhere than its own folder, under its own name.
// Wine shows a host's symbolic link to a file as a plain file and opens
// what it points at even when asked for the link itself; the place it
// reaches tells it.
bool IsLinkPath(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  // Reached under its own full name: neither it nor a folder above it leads
  // elsewhere (one that did would lead the name there too).
  const std::wstring reached = ReachedPath(path);
  if (!reached.empty() && SameName(reached, path)) return false;
  const Text text = FromWide(path);
  const Text folder = DirPart(text), name = FileNamePart(text);
  if (folder.empty() || name.empty() || name == "." || name == "..") return false;
  const std::wstring reached_folder = ReachedPath(ToWide(folder));
  if (reached.empty() || reached_folder.empty()) return false;
  const size_t cut = reached.find_last_of(L'\\');
  if (cut == std::wstring::npos) return false;
  std::wstring expected_folder = reached_folder;
  while (expected_folder.size() > 3 && expected_folder.back() == L'\\') expected_folder.pop_back();
  std::wstring reached_in = reached.substr(0, cut);
  if (reached_in.size() == 2) reached_in += L'\\';
  if (expected_folder.size() == 2) expected_folder += L'\\';
  return !SameName(reached_in, expected_folder) || !SameName(reached.substr(cut + 1), ToWide(name));
}

// Whether the system acts on the link `path` itself: a handle opened on it
// as a reparse point is the link. Where it is not (Wine), moving or removing
// the name would move or remove what the link points at.
bool OpensLinkItself(const std::wstring& path) {
  win::UniqueHandle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return h && GetFileInformationByHandle(h.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A link that this system would not move or remove as itself: refused.
bool RefusedLink(const std::wstring& path) {
  if (!IsLinkPath(path) || OpensLinkItself(path)) return false;
  SetLastError(ERROR_CANT_ACCESS_FILE);
  return true;
}

class Win32FileSystem final : public FileSystem {
 public:
  OpenResult OpenRead(const Text& path, Share share) override {
    return OpenHandle(path, GENERIC_READ, ShareFlags(share), OPEN_EXISTING);
  }
  OpenResult Create(const Text& path) override {
    return OpenHandle(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
  }
  OpenResult OpenWrite(const Text& path) override {
    return OpenHandle(path, GENERIC_WRITE, 0, OPEN_EXISTING);
  }
  OpenResult OpenAppend(const Text& path) override {
    OpenResult file = OpenHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) return file;
    if (Status moved = file->SeekEnd(); !moved) return Status(moved.kind(), path, moved.text());
    return file;
  }
  // CREATE_NEW fails on any existing name, a link among them.
  OpenResult CreateNew(const Text& path) override {
    return OpenHandle(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  }
  bool IsLink(const Text& path) override { return IsLinkPath(ToWide(path)); }
  // The root of the volume that holds `path` ("D:\\", "\\\\server\\share\\", a
  // mounted folder); false when the system cannot tell.
  static bool VolumeRoot(const Text& path, wchar_t (&volume)[MAX_PATH + 1]) {
    // "D:" names drive D's current folder: its root tells the medium.
    std::wstring wide = ToWide(path.size() == 2 && path[1] == ':' ? path + "\\" : path);
    return GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1);
  }
  bool IsReadOnlyMedium(const Text& path) override {
    wchar_t volume[MAX_PATH + 1];
    if (!VolumeRoot(path, volume)) return false;
    if (GetDriveTypeW(volume) == DRIVE_CDROM) return true;
    DWORD flags = 0;
    return GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
  }
  Medium MediumOf(const Text& path) override {
    wchar_t volume[MAX_PATH + 1];
    if (!VolumeRoot(path, volume)) return Medium::kUnknown;
    static_assert(static_cast<UINT>(Medium::kRemovable) == DRIVE_REMOVABLE &&
                  static_cast<UINT>(Medium::kRamDisk) == DRIVE_RAMDISK);
    const UINT type = GetDriveTypeW(volume);
    return type >= DRIVE_REMOVABLE && type <= DRIVE_RAMDISK ? static_cast<Medium>(type) : Medium::kUnknown;
  }

  // An administrator's run may open the volume and flush it; not a user's,
  // nor a network share or a drive made with subst (no volume of its own).
  // Wine opens a volume but does not flush it.
  bool FlushVolume(const Text& path) override {
    wchar_t root[MAX_PATH + 1], volume[MAX_PATH + 1];
    if (!VolumeRoot(path, root) || !GetVolumeNameForVolumeMountPointW(root, volume, MAX_PATH + 1)) return false;
    std::wstring name = volume;
    if (!name.empty() && name.back() == L'\\') name.pop_back();
    win::UniqueHandle h(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    return h && FlushFileBuffers(h.get());
  }
  bool FileExists(const Text& path) override {
    DWORD a = GetFileAttributesW(ToWide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool DirExists(const Text& path) override {
    DWORD a = GetFileAttributesW(ToWide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  DosTime FileAge(const Text& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(ToWide(path).c_str(), GetFileExInfoStandard, &data)) return kNoDosTime;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kNoDosTime;
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time)) {
      return kNoDosTime;
    }
    return static_cast<DosTime>(static_cast<uint32_t>(date) << 16 | time);
  }
  Status CreateDir(const Text& path) override { return Checked(CreateDirectoryW(ToWide(path).c_str(), nullptr), path); }
  // A link goes as itself (a link to a folder too), never what it points at.
  Status RemoveFile(const Text& path) override {
    const std::wstring p = ToWide(path);
    if (RefusedLink(p)) return LastFailure(path);
    DWORD a = GetFileAttributesW(p.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) && (a & FILE_ATTRIBUTE_DIRECTORY)) {
      return Checked(RemoveDirectoryW(p.c_str()), path);
    }
    return Checked(DeleteFileW(p.c_str()), path);
  }
  Status RemoveDir(const Text& path) override {
    const std::wstring p = ToWide(path);
    if (RefusedLink(p)) return LastFailure(path);
    return Checked(RemoveDirectoryW(p.c_str()), path);
  }
  // A link is moved as itself (MoveFileEx's own rule on Windows).
  Status ReplaceFile(const Text& from, const Text& to) override {
    const std::wstring a = ToWide(from), b = ToWide(to);
    if (RefusedLink(a)) return LastFailure(to);
    return Checked(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), to);
  }
  std::vector<DirEntry> List(const Text& dir) override {
    std::vector<DirEntry> out;
    WIN32_FIND_DATAW fd;
    win::FindHandle find(FindFirstFileW(ToWide(JoinPath(dir, "*.*")).c_str(), &fd));
    if (!find) return out;
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      Text text = FromWide(name);
      out.push_back({text, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, ToWide(text) == name});
    } while (FindNextFileW(find.get(), &fd));
    return out;
  }
  int64_t FreeSpace(const Text& path) override {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(ToWide(path).c_str(), &available, nullptr, nullptr)) return -1;
    return static_cast<int64_t>(available.QuadPart);
  }
  Status SetCurrentDir(const Text& path) override {
    return Checked(SetCurrentDirectoryW(ToWide(path).c_str()), path);
  }
  Text CurrentDir() override {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH) return Text();
    return FromWide(std::wstring(buf, n));
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

Text ProgramPath() {
  // The module's path may be longer than MAX_PATH: grow until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return Text();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return Text();
    path.resize(path.size() * 2);
  }
  return FromWide(path);
}

Text ProgramFolder() {
  const Text path = ProgramPath();
  return path.empty() ? Text() : DirPart(path);
}

Text TempFolder() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return Text();
  std::wstring folder(buf, n);
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return FromWide(folder);
}

}  // namespace qs
