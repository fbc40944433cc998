/*
 * Passes calls on to a wrapped file system and makes chosen ones fail. A call that changes the
 * tree is first reported to before_change, then checked against its rule if it has one, and only
 * then reaches base_, so a hook that throws or a rule that matches leaves the wrapped layer
 * untouched. Faults that strike later, during a read, write, flush or close, need a FaultyFile
 * around the opened file.
 */
#include "common/fault_fs.h"

#include <functional>
#include <utility>

namespace qs {

namespace {

// A failure of the layer below told with the fault's own text, when one is
// set: the same kind and path, the words the test chose.
Status WithText(Status status, const Text& text) {
  if (status.ok() || text.empty()) return status;
  return Status(status.kind(), status.path(), text);
}

// Wraps a file to fail reads past a limit, shorten writes or fail closing.
// Its failures, and its base's, carry `*error_text` when that is set.
class FaultyFile final : public File {
 public:
  using Cut = std::function<void(FaultInjectingFileSystem::Change, const Text&)>;
  FaultyFile(std::unique_ptr<File> base, const Text& error_text, int64_t read_limit, bool short_write,
             bool fail_close, const Cut* cut = nullptr, Text path = Text(), bool fail_flush = false)
      : base_(std::move(base)), error_text_(error_text), read_limit_(read_limit), short_write_(short_write),
        fail_close_(fail_close), fail_flush_(fail_flush), cut_(cut), path_(std::move(path)) {}
  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override {
    // The check counts the bytes asked for, not those the file can still give. With a limit of 100
    // and reads of 40, two pass and the third fails, since 80 + 40 is over 100, even when the file
    // ends at 80. A negative limit turns the check off.
    if (read_limit_ >= 0 && read_ + static_cast<int64_t>(n) > read_limit_) {
      if (why) *why = Fault(Status::Kind::kOther);
      return -1;
    }
    int64_t got = base_->Read(buf, n, why);
    if (got > 0) read_ += got;
    if (got < 0 && why) *why = Explained(*why);
    return got;
  }
  Status Write(const void* buf, size_t n) override {
    if (cut_ != nullptr && *cut_) (*cut_)(FaultInjectingFileSystem::Change::kWrite, path_);
    // All but the last byte go to the base file before the disk is called full, so the caller has
    // a partly written file to deal with. If the base write fails by itself, that failure is
    // returned instead.
    if (short_write_ && n > 0) {
      Status put = base_->Write(buf, n - 1);
      return put ? Fault(Status::Kind::kDiskFull) : Explained(put);
    }
    return Explained(base_->Write(buf, n));
  }
  Status Seek(int64_t pos) override { return Explained(base_->Seek(pos)); }
  Status SeekEnd() override { return Explained(base_->SeekEnd()); }
  int64_t Position() override { return base_->Position(); }
  int64_t Size() override { return base_->Size(); }
  Status SetDosTime(DosTime when) override { return Explained(base_->SetDosTime(when)); }
  Status Flush() override {
    Status ok = base_->Flush();
    if (ok && fail_flush_) ok = Fault(Status::Kind::kOther);
    if (cut_ != nullptr && *cut_) (*cut_)(FaultInjectingFileSystem::Change::kFlushed, path_);
    return Explained(ok);
  }
  Status Close() override {
    // The base file is closed first, so a failure made up here does not keep it open.
    Status closed = base_->Close();
    if (closed && fail_close_) return Fault(Status::Kind::kOther);
    return Explained(closed);
  }

 private:
  Status Fault(Status::Kind kind) const { return Status(kind, Text(), error_text_); }
  Status Explained(Status status) const { return WithText(std::move(status), error_text_); }

  std::unique_ptr<File> base_;
  // Refers to the wrapper's own error_text: a text set after the file was opened still counts, and
  // the wrapper must outlive its files.
  const Text& error_text_;
  int64_t read_limit_;
  int64_t read_ = 0;
  bool short_write_;
  bool fail_close_;
  bool fail_flush_;
  const Cut* cut_;
  Text path_;
};

bool Matches(const std::string& rule, const Text& path) {
  // Compared byte by byte, so case matters. For the rule "\x.txt" and the path "C:\d\x.txt", 6
  // characters are compared from offset 10 - 6 = 4.
  return !rule.empty() && path.size() >= rule.size() &&
         path.compare(path.size() - rule.size(), rule.size(), rule) == 0;
}

}  // namespace

Status FaultInjectingFileSystem::Explained(Status status) const { return WithText(std::move(status), error_text); }

OpenResult FaultInjectingFileSystem::Explained(OpenResult opened) const {
  if (opened) return opened;
  return Explained(opened.status());
}

OpenResult FaultInjectingFileSystem::OpenRead(const Text& path, Share share) {
  OpenResult f = Explained(base_.OpenRead(path, share));
  if (!f || !Matches(fail_read_after, path)) return f;
  // No hook is passed, so reading is not reported to before_change. With fail_read_bytes at 0, the
  // first read of a byte or more fails.
  return std::make_unique<FaultyFile>(f.Take(), error_text, static_cast<int64_t>(fail_read_bytes), false, false);
}

OpenResult FaultInjectingFileSystem::Create(const Text& path) {
  ++calls.create;
  Changing(Change::kCreate, path);
  if (Matches(fail_create, path)) return Fault(Status::Kind::kAccessDenied, path);
  return WithWriteFaults(path, base_.Create(path));
}

OpenResult FaultInjectingFileSystem::CreateNew(const Text& path) {
  ++calls.create;
  Changing(Change::kCreate, path);
  if (Matches(fail_create, path)) return Fault(Status::Kind::kAccessDenied, path);
  return WithWriteFaults(path, base_.CreateNew(path));
}

OpenResult FaultInjectingFileSystem::WithWriteFaults(const Text& path, OpenResult f, bool rules) {
  if (!f) return Explained(std::move(f));
  bool shorten = rules && Matches(short_write, path), close_fails = rules && Matches(fail_close, path);
  const bool flush_fails = rules && Matches(fail_flush, path);
  // A file returned bare here never reports to a hook set later, so before_change must be in place
  // before the file is opened.
  if (!shorten && !close_fails && !flush_fails && !before_change) return f;
  return std::make_unique<FaultyFile>(f.Take(), error_text, -1, shorten, close_fails, &before_change, path,
                                      flush_fails);
}

OpenResult FaultInjectingFileSystem::OpenWrite(const Text& path) {
  ++calls.open_write;
  Changing(Change::kOpen, path);
  // The rules are off because they concern created files; the file is wrapped only to report to
  // before_change.
  return WithWriteFaults(path, base_.OpenWrite(path), false);
}

void FaultInjectingFileSystem::Changing(Change change, const Text& path) {
  if (before_change) before_change(change, path);
}

Status FaultInjectingFileSystem::CreateDir(const Text& path) {
  ++calls.create_dir;
  Changing(Change::kFolder, path);
  if (Matches(fail_create_dir, path)) return Fault(Status::Kind::kAccessDenied, path);
  return Explained(base_.CreateDir(path));
}

Status FaultInjectingFileSystem::RemoveFile(const Text& path) {
  Changing(Change::kRemove, path);
  if (Matches(fail_remove, path)) return Fault(Status::Kind::kInUse, path);
  return Explained(base_.RemoveFile(path));
}

Status FaultInjectingFileSystem::RemoveDir(const Text& path) {
  Changing(Change::kFolder, path);
  if (Matches(fail_remove, path)) return Fault(Status::Kind::kInUse, path);
  return Explained(base_.RemoveDir(path));
}

Status FaultInjectingFileSystem::ReplaceFile(const Text& from, const Text& to) {
  // Reported and matched by the target; no rule looks at the source path.
  Changing(Change::kMove, to);
  if (Matches(fail_replace, to)) return Fault(Status::Kind::kAccessDenied, to);
  return Explained(base_.ReplaceFile(from, to));
}

}  // namespace qs
