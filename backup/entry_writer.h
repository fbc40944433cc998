// Writing a restored entry to the disk: where a stored name goes below the
// destination (or why it may not go there), the folders on its way, the file
// it is written to, and how that file is put in place.
//
// An entry whose name is free is written under it directly (CreateNew
// refuses any file, folder or link standing there); one that replaces
// something is written to a temporary file ("~bck<n>.tmp") beside its target
// and moved over it only once it is whole and checked: a failed entry leaves
// an existing file as it was and no partial file behind. The move replaces a
// link that stands under the entry's name instead of writing through it; a
// link among the folders below the destination refuses the entry, as do
// names that lead outside it and device names.
//
// Everything goes through the FileSystem given; nothing is shown or thrown.
// Failures come back as a RestoreError: kWriteFailed with the system's text,
// or kRefusedPath. Reading the archive and checking an entry before it is
// kept is the restorer's (restorer.cc).
#ifndef QS_BACKUP_ENTRY_WRITER_H_
#define QS_BACKUP_ENTRY_WRITER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "backup/restorer.h"
#include "backup/sha256.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs::bck {

// Where an entry stored as `stored` goes below `dest` (which ends with "\"),
// or why it may not go there. An empty `dest` restores to the stored path
// itself: that is what the mode is for.
std::variant<Text, Text> TargetPath(const Text& stored, const Text& dest, bool full_path);

// The target of the writer's own list, which is never written.
Text UncheckedTargetPath(const Text& stored, const Text& dest, bool full_path);

// `dest` as TargetPath takes it: ending with "\" unless empty.
Text DestinationFolder(const Text& dest);

// A file or folder of the destination that cannot be written: `what`, and
// the system's text of the call that failed.
RestoreError WriteFailure(const Text& target, const char* what, const Text& system_text, const Text& after = Text());

// A target being written: counts and, when asked, hashes what goes through,
// and keeps the system's text of a failed write. Small blocks are gathered
// into writes of kGathered bytes: a file of many blocks takes few writes.
class TargetFile final : public File {
 public:
  static constexpr size_t kGathered = 256 * 1024;

  TargetFile(std::unique_ptr<File> file, bool hash) : file_(std::move(file)), hash_(hash) {}
  bool hashing() const { return hash_; }
  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override {
    if (Drain()) return file_->Read(buf, n, why);
    if (why) *why = failure_;
    return -1;
  }
  Status Write(const void* buf, size_t n) override {
    if (gathered_.empty() && n >= kGathered) {
      if (Status put = Put(buf, n); !put) return put;
    } else if (gathered_.size() + n <= kGathered) {
      gathered_.append(static_cast<const char*>(buf), n);
      if (gathered_.size() == kGathered && !Drain()) return failure_;
    } else {
      return Drain() ? Write(buf, n) : failure_;
    }
    if (hash_) sha_.Update(buf, n);
    size_ += static_cast<int64_t>(n);
    return Status();
  }
  Status Seek(int64_t pos) override { return Drain() ? file_->Seek(pos) : failure_; }
  Status SeekEnd() override { return Drain() ? file_->SeekEnd() : failure_; }
  int64_t Position() override { return Drain() ? file_->Position() : -1; }
  int64_t Size() override { return Drain() ? file_->Size() : -1; }
  Status SetDosTime(DosTime when) override { return Drain() ? file_->SetDosTime(when) : failure_; }
  Status Flush() override {
    if (!Drain() || failed_) return failure_;
    return Noted(file_->Flush());
  }
  Status Close() override {
    const bool ok = Drain() && !failed_;
    Status closed = Noted(file_->Close());
    return ok ? closed : failure_;
  }

  // The file itself, every byte handed to it; null (and the file kept) when
  // some did not reach it.
  std::unique_ptr<File> Release() {
    if (!Drain() || failed_) return nullptr;
    return std::move(file_);
  }

  int64_t size() const { return size_; }
  Sha256Digest Digest() { return sha_.Finish(); }
  // The system's text of the first failure met, empty when none was (or the
  // system gave no text).
  const Text& failure() const { return failure_.text(); }

 private:
  // Keeps the first failure.
  Status Noted(Status status) {
    if (!status && failure_) failure_ = status;
    return status;
  }
  // Writes through to the file.
  Status Put(const void* buf, size_t n) { return Noted(file_->Write(buf, n)); }
  // The gathered bytes go to the file; false when they did not all (they
  // are dropped: the entry fails).
  bool Drain() {
    if (gathered_.empty()) return true;
    if (!Put(gathered_.data(), gathered_.size())) failed_ = true;
    gathered_.clear();
    return !failed_;
  }

  std::unique_ptr<File> file_;
  std::string gathered_;
  bool failed_ = false;  // gathered bytes did not reach the file
  bool hash_;
  Sha256 sha_;
  int64_t size_ = 0;
  Status failure_;
};

// The file entry last met, while what it decodes to is not yet in place.
struct PendingEntry {
  EntryResult result;
  // Where the file is being written: the target itself when its name was
  // free, or a temporary name beside it when something stood there.
  Text temp;
  bool in_place = false;
  std::unique_ptr<TargetFile> file;  // null when the entry is not being written
  bool written = false;              // in place
  // Written unhashed, and a volume it came from did not check out: it is
  // read back and checked once whole.
  bool check_back = false;
};

// The disk side of one restore: the folders it made or found standing, the
// files of its entries.
class EntryWriter {
 public:
  // `dest` as DestinationFolder gives it.
  EntryWriter(FileSystem& fs, Text dest);
  ~EntryWriter();
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  // The files written from now on are to be durable when FinishFlushing
  // returns. Where the destination's volume can be flushed
  // (FileSystem::FlushVolume), one flush of it at the end covers them all;
  // otherwise each is flushed before it is closed. When `beside` (the
  // restore reads ahead) and the layer allows it
  // (FileSystem::FilesOnAnyThread), they are held open and flushed together
  // on threads of their own, up to kFilesHeld of them (or 32 MiB) at a time.
  // One written under a temporary name is flushed before it takes the name
  // of the one it replaces.
  void StartFlushing(bool beside);
  static constexpr size_t kFilesHeld = 256;
  // `target` was put in place and reported written.
  void Written(const Text& target);
  // Every file written so far is on the disk: the flushes on other threads
  // waited for, the volume flushed (failing that, each file on its own). The
  // first file that could not be flushed, if any.
  std::optional<RestoreError> FinishFlushing();

  // Whether `mode` restores an entry dated `date` to `target`, by what
  // stands there now; only the modes other than kAll look.
  bool ModeWants(RestoreMode mode, const Text& target, DosTime date);

  // Makes the folders of `target` below the destination, one level at a
  // time; a link among them refuses the entry.
  std::optional<RestoreError> PrepareFolders(const Text& target);

  // Opens what the pending entry `p` is written to: the target itself when
  // nothing stands under its name, hashed when `hash_new`; otherwise a
  // temporary file beside it, hashed when `hash_replacing`, moved over it
  // by Close. False, with the system's text in `why`, when neither can be
  // made.
  bool Create(const Text& target, PendingEntry* p, bool hash_new, bool hash_replacing, Text* why);

  // Closes the pending file (flushed first when `flush` and it is kept),
  // dates it and puts it in place when `keep`, or removes it. A failure
  // goes to the entry's result, and it is not kept.
  void Close(PendingEntry* p, bool keep, bool flush);

 private:
  bool CreateTemp(const Text& target, PendingEntry* p, bool hash, Text* why);
  class Flusher;

  FileSystem& fs_;
  Text dest_;
  bool flushing_ = false;      // StartFlushing was called
  bool flush_volume_ = false;  // by one flush of the volume at the end
  std::vector<Text> written_;  // then: the files it is for
  std::unique_ptr<Flusher> flusher_;  // flushing on other threads
  std::set<Text> folders_;  // folders known to stand, made or checked in this restore
};

}  // namespace qs::bck

#endif  // QS_BACKUP_ENTRY_WRITER_H_
