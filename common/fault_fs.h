// A file layer that passes every call to another one and fails chosen calls,
// to show what callers do with faults that a real disk gives rarely (a read
// error part way, a full disk, a failed close, a locked file). It also counts
// the calls that change or probe the tree, so that tests can bound the work
// a caller does.
//
// Faults are chosen by the end of a path ("\x.txt" matches "C:\d\x.txt");
// an empty rule matches nothing. The wrapped layer must outlive the wrapper.
#ifndef QS_COMMON_FAULT_FS_H_
#define QS_COMMON_FAULT_FS_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/fs.h"

namespace qs {

class FaultInjectingFileSystem : public FileSystem {
 public:
  explicit FaultInjectingFileSystem(FileSystem& base) : base_(base) {}

  std::string fail_read_after;  // reads of this file fail once this many bytes came
  size_t fail_read_bytes = 0;
  std::string short_write;      // writes to files created so store one byte less
  std::string fail_close;       // closing files created so reports failure
  std::string fail_flush;       // flushing files created so fails
  std::string fail_create;      // creating files so fails
  std::string fail_replace;     // replacing files so (the target) fails
  std::string fail_create_dir;  // creating folders so fails
  std::string fail_remove;      // removing files and folders so fails
  // Called before each change to the tree (a file created, opened for
  // writing, written, removed or moved, a folder made or removed) and after
  // each flush, with what it concerns: a test throws from it to cut the
  // caller short there, as a power cut would.
  enum class Change { kCreate, kOpen, kWrite, kFlushed, kRemove, kMove, kFolder };
  std::function<void(Change, const Text& path)> before_change;
  // When set, the system's text of every failure this layer gives back (the
  // faults chosen and the wrapped layer's, "No space left on device"); the
  // wrapped layer's text otherwise.
  Text error_text;

  struct Calls {
    int create = 0;  // Create and CreateNew
    int open_write = 0;
    int dir_exists = 0;
    int is_link = 0;
    int create_dir = 0;
  };
  Calls calls;

  OpenResult OpenRead(const Text& path, Share share) override;
  OpenResult Create(const Text& path) override;
  OpenResult OpenWrite(const Text& path) override;
  OpenResult CreateNew(const Text& path) override;
  bool IsLink(const Text& path) override {
    ++calls.is_link;
    return base_.IsLink(path);
  }
  bool FileExists(const Text& path) override { return base_.FileExists(path); }
  bool DirExists(const Text& path) override {
    ++calls.dir_exists;
    return base_.DirExists(path);
  }
  DosTime FileAge(const Text& path) override { return base_.FileAge(path); }
  Status CreateDir(const Text& path) override;
  Status RemoveFile(const Text& path) override;
  Status RemoveDir(const Text& path) override;
  Status ReplaceFile(const Text& from, const Text& to) override;
  std::vector<DirEntry> List(const Text& dir) override { return base_.List(dir); }
  int64_t FreeSpace(const Text& path) override { return free_space >= 0 ? free_space : base_.FreeSpace(path); }
  int64_t free_space = -1;      // when 0 or more, what FreeSpace answers
  bool IsReadOnlyMedium(const Text& path) override {
    return (!read_only_medium.empty() && path.find(read_only_medium) != Text::npos) || base_.IsReadOnlyMedium(path);
  }
  std::string read_only_medium;  // paths holding this lie on a read-only medium
  Medium MediumOf(const Text& path) override { return medium != Medium::kUnknown ? medium : base_.MediumOf(path); }
  Medium medium = Medium::kUnknown;  // when set, what MediumOf answers
  // Its files report to before_change, which is the test's: one thread.
  bool FilesOnAnyThread() override { return !before_change && base_.FilesOnAnyThread(); }
  // What FlushVolume answers for a path (unset: false, no volume to flush);
  // each call is reported as a flush of that path.
  std::function<bool(const Text& path)> flush_volume;
  bool FlushVolume(const Text& path) override {
    if (!flush_volume) return false;
    const bool ok = flush_volume(path);
    Changing(Change::kFlushed, path);
    return ok;
  }
  Status SetCurrentDir(const Text& path) override { return Explained(base_.SetCurrentDir(path)); }
  Text CurrentDir() override { return base_.CurrentDir(); }

 private:
  // A file just created, wrapped when a rule chose it for short writes or a
  // failed close.
  OpenResult WithWriteFaults(const Text& path, OpenResult f, bool rules = true);
  // A failure with error_text for its text, when that is set.
  Status Explained(Status status) const;
  OpenResult Explained(OpenResult opened) const;
  // A fault chosen by a rule.
  Status Fault(Status::Kind kind, const Text& path) const { return Status(kind, path, error_text); }

  void Changing(Change change, const Text& path);
  FileSystem& base_;
};

}  // namespace qs

#endif  // QS_COMMON_FAULT_FS_H_
