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
  // What LastErrorText() says when set (the system's text for the faults
  // chosen, "No space left on device"); the wrapped layer's text otherwise.
  Text error_text;

  struct Calls {
    int create = 0;  // Create and CreateNew
    int open_write = 0;
    int dir_exists = 0;
    int is_link = 0;
    int create_dir = 0;
  };
  Calls calls;

  std::unique_ptr<File> OpenRead(const Text& path, Share share) override;
  std::unique_ptr<File> Create(const Text& path) override;
  std::unique_ptr<File> OpenWrite(const Text& path) override;
  std::unique_ptr<File> CreateNew(const Text& path) override;
  bool IsLink(const Text& path) override {
    ++calls.is_link;
    return base_.IsLink(path);
  }
  Text LastErrorText() override { return error_text.empty() ? base_.LastErrorText() : error_text; }
  bool FileExists(const Text& path) override { return base_.FileExists(path); }
  bool DirExists(const Text& path) override {
    ++calls.dir_exists;
    return base_.DirExists(path);
  }
  DosTime FileAge(const Text& path) override { return base_.FileAge(path); }
  bool CreateDir(const Text& path) override;
  bool RemoveFile(const Text& path) override;
  bool RemoveDir(const Text& path) override;
  bool ReplaceFile(const Text& from, const Text& to) override;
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
  bool SetCurrentDir(const Text& path) override { return base_.SetCurrentDir(path); }
  Text CurrentDir() override { return base_.CurrentDir(); }

 private:
  // A file just created, wrapped when a rule chose it for short writes or a
  // failed close.
  std::unique_ptr<File> WithWriteFaults(const Text& path, std::unique_ptr<File> f, bool rules = true);

  void Changing(Change change, const Text& path);
  FileSystem& base_;
};

}  // namespace qs

#endif  // QS_COMMON_FAULT_FS_H_
