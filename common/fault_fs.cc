#include "common/fault_fs.h"

#include <functional>

namespace qs {

namespace {

// Wraps a file to fail reads past a limit, shorten writes or fail closing.
class FaultyFile final : public File {
 public:
  using Cut = std::function<void(FaultInjectingFileSystem::Change, const Text&)>;
  FaultyFile(std::unique_ptr<File> base, int64_t read_limit, bool short_write, bool fail_close,
             const Cut* cut = nullptr, Text path = Text(), bool fail_flush = false)
      : base_(std::move(base)), read_limit_(read_limit), short_write_(short_write), fail_close_(fail_close),
        fail_flush_(fail_flush), cut_(cut), path_(std::move(path)) {}
  int64_t Read(void* buf, size_t n) override {
    if (read_limit_ >= 0 && read_ + static_cast<int64_t>(n) > read_limit_) return -1;
    int64_t got = base_->Read(buf, n);
    if (got > 0) read_ += got;
    return got;
  }
  size_t Write(const void* buf, size_t n) override {
    if (cut_ != nullptr && *cut_) (*cut_)(FaultInjectingFileSystem::Change::kWrite, path_);
    if (short_write_ && n > 0) return base_->Write(buf, n - 1);
    return base_->Write(buf, n);
  }
  bool Seek(int64_t pos) override { return base_->Seek(pos); }
  bool SeekEnd() override { return base_->SeekEnd(); }
  int64_t Position() override { return base_->Position(); }
  int64_t Size() override { return base_->Size(); }
  bool SetDosTime(DosTime when) override { return base_->SetDosTime(when); }
  bool Flush() override {
    const bool ok = base_->Flush() && !fail_flush_;
    if (cut_ != nullptr && *cut_) (*cut_)(FaultInjectingFileSystem::Change::kFlushed, path_);
    return ok;
  }
  bool Close() override { return base_->Close() && !fail_close_; }

 private:
  std::unique_ptr<File> base_;
  int64_t read_limit_;
  int64_t read_ = 0;
  bool short_write_;
  bool fail_close_;
  bool fail_flush_;
  const Cut* cut_;
  Text path_;
};

bool Matches(const std::string& rule, const Text& path) {
  return !rule.empty() && path.size() >= rule.size() &&
         path.compare(path.size() - rule.size(), rule.size(), rule) == 0;
}

}  // namespace

std::unique_ptr<File> FaultInjectingFileSystem::OpenRead(const Text& path, Share share) {
  auto f = base_.OpenRead(path, share);
  if (!f || !Matches(fail_read_after, path)) return f;
  return std::make_unique<FaultyFile>(std::move(f), static_cast<int64_t>(fail_read_bytes), false, false);
}

std::unique_ptr<File> FaultInjectingFileSystem::Create(const Text& path) {
  ++calls.create;
  Changing(Change::kCreate, path);
  if (Matches(fail_create, path)) return nullptr;
  return WithWriteFaults(path, base_.Create(path));
}

std::unique_ptr<File> FaultInjectingFileSystem::CreateNew(const Text& path) {
  ++calls.create;
  Changing(Change::kCreate, path);
  if (Matches(fail_create, path)) return nullptr;
  return WithWriteFaults(path, base_.CreateNew(path));
}

std::unique_ptr<File> FaultInjectingFileSystem::WithWriteFaults(const Text& path, std::unique_ptr<File> f,
                                                               bool rules) {
  if (!f) return f;
  bool shorten = rules && Matches(short_write, path), close_fails = rules && Matches(fail_close, path);
  const bool flush_fails = rules && Matches(fail_flush, path);
  if (!shorten && !close_fails && !flush_fails && !before_change) return f;
  return std::make_unique<FaultyFile>(std::move(f), -1, shorten, close_fails, &before_change, path, flush_fails);
}

std::unique_ptr<File> FaultInjectingFileSystem::OpenWrite(const Text& path) {
  ++calls.open_write;
  Changing(Change::kOpen, path);
  return WithWriteFaults(path, base_.OpenWrite(path), false);
}

void FaultInjectingFileSystem::Changing(Change change, const Text& path) {
  if (before_change) before_change(change, path);
}

bool FaultInjectingFileSystem::CreateDir(const Text& path) {
  ++calls.create_dir;
  Changing(Change::kFolder, path);
  return !Matches(fail_create_dir, path) && base_.CreateDir(path);
}

bool FaultInjectingFileSystem::RemoveFile(const Text& path) {
  Changing(Change::kRemove, path);
  return !Matches(fail_remove, path) && base_.RemoveFile(path);
}

bool FaultInjectingFileSystem::RemoveDir(const Text& path) {
  Changing(Change::kFolder, path);
  return !Matches(fail_remove, path) && base_.RemoveDir(path);
}

bool FaultInjectingFileSystem::ReplaceFile(const Text& from, const Text& to) {
  Changing(Change::kMove, to);
  return !Matches(fail_replace, to) && base_.ReplaceFile(from, to);
}

}  // namespace qs
