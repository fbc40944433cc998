// The file layer that the installer's core works through.
//
// The core names files with Windows paths in Windows-1252 ("C:\Quentaro\X",
// "D:", relative names). The win32 implementation hands them to the wide
// Windows APIs; the posix one maps them onto the local file system ("\" to
// "/", names to UTF-8; it knows no drive letter) so that the whole core
// builds, runs and is tested natively. MemoryFileSystem (common/memory_fs.h) keeps a whole tree in
// memory, FaultInjectingFileSystem (common/fault_fs.h) wraps a layer to fail
// chosen calls. Every call that can fail gives back its own failure (a
// Status, common/status.h: its kind, the path, the system's text), filled
// by the call that met it. Nothing here shows a message: callers decide what
// a failure means.
#ifndef QS_COMMON_FS_H_
#define QS_COMMON_FS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "common/status.h"
#include "common/text.h"

namespace qs {

// An MS-DOS date and time in local time: high 16 bits the date, low 16 bits the
// time at 2-second resolution. -1 stands for "no date" (missing file, folder).
using DosTime = int32_t;
constexpr DosTime kNoDosTime = -1;

// An open file. Closing happens in the destructor; Close() reports whether the
// last buffered writes reached the disk. A File owns its handle: it can be
// moved, never copied (a copy would close the handle twice). Every call that
// can fail gives back its own failure (a Status without a path: the holder
// knows the file's name).
class File {
 public:
  virtual ~File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Reads up to n bytes. Returns the count read (0 at the end of the file) or
  // -1 when the read failed; `why`, when given, then holds the failure.
  virtual int64_t Read(void* buf, size_t n, Status* why) = 0;
  int64_t Read(void* buf, size_t n) { return Read(buf, n, nullptr); }
  // Writes all n bytes; a failure (the disk full part way) may leave some of
  // them written.
  virtual Status Write(const void* buf, size_t n) = 0;
  // Moves to an absolute position; a failure when it cannot be taken.
  virtual Status Seek(int64_t pos) = 0;
  // Moves to the end of the file.
  virtual Status SeekEnd() = 0;
  virtual int64_t Position() = 0;
  // Size of the file in bytes, -1 when unknown.
  virtual int64_t Size() = 0;
  // Sets the last-write time (creation and access times stay). The time is
  // applied so that it survives the writes that came before it.
  virtual Status SetDosTime(DosTime when) = 0;
  // Makes what was written so far durable: on the disk itself, not in the
  // system's cache, before the caller goes on (a power cut after it keeps
  // it). A failure when the system reported one.
  virtual Status Flush() { return Status(); }
  // Closes the file; a failure when the system reported one.
  virtual Status Close() = 0;

 protected:
  File() = default;
  File(File&&) = default;
  File& operator=(File&&) = default;
};

// What opening or creating a file gives back: the open file, or the failure
// (with the path it concerns). Tested and used as the pointer it holds
// (`if (!f)`, `f->Read`); it gives the file up as a std::unique_ptr.
class OpenResult {
 public:
  // A null file is a failure without a known reason.
  template <class F>
  OpenResult(std::unique_ptr<F> file)  // NOLINT: a file is a result
      : file_(std::move(file)), status_(file_ ? Status() : Status(Status::Kind::kOther, Text())) {}
  OpenResult(Status failure) : status_(std::move(failure)) {}  // NOLINT: so is a failure
  explicit operator bool() const { return file_ != nullptr; }
  File* operator->() const { return file_.get(); }
  File& operator*() const { return *file_; }
  File* get() const { return file_.get(); }
  // Ok when a file was opened.
  const Status& status() const { return status_; }
  // Gives the file up (null after a failure).
  std::unique_ptr<File> Take() { return std::move(file_); }
  operator std::unique_ptr<File>() && { return std::move(file_); }  // NOLINT
  void reset() { file_.reset(); }
  friend bool operator==(const OpenResult& opened, std::nullptr_t) { return opened.file_ == nullptr; }

 private:
  std::unique_ptr<File> file_;
  Status status_;
};

enum class Share {
  kReadWrite,  // others may read and write meanwhile (archive volumes)
  kDenyWrite,  // others may read, not write (the copy's source)
  kExclusive,  // nobody else (files being written)
};

// The kind of drive a path lies on, as the system tells it (numbered as
// Windows numbers its drive types).
enum class Medium { kUnknown = 0, kRemovable = 2, kFixed = 3, kNetwork = 4, kCdRom = 5, kRamDisk = 6 };

struct DirEntry {
  Text name;  // the entry's name alone, never "." or ".."
  bool is_dir = false;
  // False when the name holds characters that Windows-1252 cannot (they show
  // as '?' in `name`, which then names no file).
  bool name_fits = true;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading.
  virtual OpenResult OpenRead(const Text& path, Share share) = 0;
  // Creates a file for reading and writing, emptying an existing one.
  virtual OpenResult Create(const Text& path) = 0;
  // Opens an existing file for writing without emptying it.
  virtual OpenResult OpenWrite(const Text& path) = 0;
  // Opens an existing file for writing at its end, held for many writes:
  // others may read it meanwhile, and move or remove it.
  virtual OpenResult OpenAppend(const Text& path) {
    OpenResult file = OpenWrite(path);
    if (!file) return file;
    if (Status moved = file->SeekEnd(); !moved) return Status(moved.kind(), path, moved.text());
    return file;
  }
  // Creates a file that must not exist yet, not even as a link (which is not
  // followed); kExists when something stands under the name.
  virtual OpenResult CreateNew(const Text& path) {
    if (NameTaken(path)) return Status(Status::Kind::kExists, path);
    return Create(path);
  }
  // Whether files of this layer may be flushed and closed on other threads
  // than the one that opened them while it goes on with other files.
  virtual bool FilesOnAnyThread() { return true; }
  // Makes everything written on the volume that holds `path` durable (on
  // the disk, not only in the system's cache), files closed since among it.
  // False when the system does not let this run flush a volume, or cannot:
  // each file is then flushed on its own.
  virtual bool FlushVolume(const Text&) { return false; }
  // Something stands under `path`: a file, a folder or a link (to anything,
  // or to nothing).
  bool NameTaken(const Text& path) { return FileExists(path) || DirExists(path) || IsLink(path); }

  // True when `path` names a file (not a folder).
  virtual bool FileExists(const Text& path) = 0;
  virtual bool DirExists(const Text& path) = 0;
  // True when `path` itself is a symbolic link or another reparse point
  // (dangling or not); the link is not followed.
  virtual bool IsLink(const Text&) { return false; }
  // Last-write time of a file, kNoDosTime for a missing file or a folder.
  virtual DosTime FileAge(const Text& path) = 0;

  // Creates one folder; a failure when it cannot (it exists, a parent is missing).
  virtual Status CreateDir(const Text& path) = 0;
  virtual Status RemoveFile(const Text& path) = 0;
  // Removes an empty folder; a failure when it is not empty, missing, or
  // cannot be removed (a link is never followed).
  virtual Status RemoveDir(const Text& path) { return Status(Status::Kind::kOther, path); }
  // Moves `from` over `to`, replacing `to` when it exists. A failure names `to`.
  virtual Status ReplaceFile(const Text& from, const Text& to) = 0;
  // Every entry directly inside a folder, hidden and system files included.
  virtual std::vector<DirEntry> List(const Text& dir) = 0;
  // The bytes that the caller may still write on the volume that holds the
  // existing folder `path`; -1 when the system cannot tell.
  virtual int64_t FreeSpace(const Text&) { return -1; }
  // True when `path` lies on a medium that takes no writes at all: a CD or
  // DVD drive, a volume that the system mounted read-only. False when the
  // system cannot tell (a write may still be refused: a write-protected
  // floppy, a share without write access).
  virtual bool IsReadOnlyMedium(const Text&) { return false; }
  // The kind of drive that holds `path` (a floppy or another removable disk,
  // a CD or DVD, a share); kUnknown when the system cannot tell.
  virtual Medium MediumOf(const Text&) { return Medium::kUnknown; }

  // The process's current folder, and changing it.
  virtual Status SetCurrentDir(const Text& path) = 0;
  virtual Text CurrentDir() = 0;
};

// The file system of the machine the program runs on.
FileSystem& RealFileSystem();

// The folder that holds the running program's own file, as GetCurrentDirectory
// gives a folder ("D:\\" at a drive root, "D:\\set" below it); empty when the
// system cannot tell. setup.exe's folder is the installation set, whatever
// folder the program was started from.
Text ProgramFolder();
// The running program's own file ("D:\\setup.exe"); empty when the system
// cannot tell.
Text ProgramPath();
// The user's folder for temporary files, without a separator at its end
// ("C:\\Users\\ana\\AppData\\Local\\Temp"); empty when the system cannot tell.
Text TempFolder();

// Creates `dir` and every missing folder above it. Ok when the folder exists
// afterwards; otherwise the failure of the folder that could not be made.
Status ForceDirectories(FileSystem& fs, const Text& dir);

// Creates `path` for writing, never through a link: a file left under the
// name (a temporary file of an earlier run) is removed first, while a link
// or a folder there makes it fail. For files that are written whole and
// then moved over their place.
OpenResult CreateFresh(FileSystem& fs, const Text& path);

// Makes `bytes` the whole of the file `path`: writes them into `path` +
// ".new" (CreateFresh), flushes it and moves it over `path` once complete, so that a
// failure leaves an earlier file as it was. On failure the ".new" file is
// taken away and the failure of the call that met it returned.
Status WriteFileReplacing(FileSystem& fs, const Text& path, std::string_view bytes);

// Reads the whole of `path` into `bytes` (shared: others may read it, none
// may write it meanwhile). kTooLarge once more than `limit` bytes came: a
// damaged file is not read into memory whole. `why`, when given, holds the
// failure after kCannotOpen and kCannotRead.
enum class WholeRead { kRead, kCannotOpen, kCannotRead, kTooLarge };
WholeRead ReadWholeFile(FileSystem& fs, const Text& path, size_t limit, std::string& bytes, Status* why = nullptr);

// True when the file `path` can be read and holds exactly `bytes` (a file
// that cannot be opened or read holds nothing).
bool FileHolds(FileSystem& fs, const Text& path, std::string_view bytes);

// Removes a folder with everything in it. A link met on the way is removed
// as itself, never followed; `dir` itself must not be a link (false).
// False when anything is left.
bool RemoveFolderTree(FileSystem& fs, const Text& dir);

// "a" + "\" + "b", without doubling a trailing "\" of `dir`.
Text JoinPath(const Text& dir, const Text& name);

// Paths split at "\", "/" and a drive's ":" everywhere in the core.
inline constexpr char kPathSeparators[] = "\\/:";

// The folder part of a path (before its last separator; a drive's colon
// is kept: "C:\x" -> "C:\", "C:x" -> "C:"), empty when there is none.
Text DirPart(const Text& path);
// The name part of a path: what follows its last separator ("C:\d\x.txt" ->
// "x.txt", "D:x" -> "x", "C:\d\" -> "").
Text FileNamePart(const Text& path);

// Whether Windows takes the name `name` (one part of a path) for a device
// instead of a file: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9 and
// LPT1-LPT9, the last two also with the superscript digits 1, 2 and 3
// (Windows-1252 B9, B2, B3), in any case. Windows reads the part before the
// first dot, without trailing blanks: "con .txt" is the device too.
bool IsDeviceName(const Text& name);

}  // namespace qs

#endif  // QS_COMMON_FS_H_
