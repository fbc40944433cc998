#include "tests/test_support.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#undef ReplaceFile  // the file layer's own ReplaceFile, not the Win32 macro
#else
#include <unistd.h>

#include "posix/fs_posix.h"
#endif

namespace qs::testing {

namespace {

std::atomic<int> g_counter{0};

stdfs::path Relative(const std::string& rel) {
  std::string r = rel;
  std::replace(r.begin(), r.end(), '\\', '/');
  return stdfs::path(r);
}

// Wraps a file to fail reads past a limit, shorten writes or fail closing.
class FaultyFile : public File {
 public:
  FaultyFile(std::unique_ptr<File> base, int64_t read_limit, bool short_write, bool fail_close)
      : base_(std::move(base)), read_limit_(read_limit), short_write_(short_write), fail_close_(fail_close) {}
  int64_t Read(void* buf, size_t n) override {
    if (read_limit_ >= 0 && read_ + static_cast<int64_t>(n) > read_limit_) return -1;
    int64_t got = base_->Read(buf, n);
    if (got > 0) read_ += got;
    return got;
  }
  size_t Write(const void* buf, size_t n) override {
    if (short_write_ && n > 0) return base_->Write(buf, n - 1);
    return base_->Write(buf, n);
  }
  bool Seek(int64_t pos) override { return base_->Seek(pos); }
  bool SeekEnd() override { return base_->SeekEnd(); }
  int64_t Position() override { return base_->Position(); }
  int64_t Size() override { return base_->Size(); }
  bool SetDosTime(DosTime when) override { return base_->SetDosTime(when); }
  bool Close() override { return base_->Close() && !fail_close_; }

 private:
  std::unique_ptr<File> base_;
  int64_t read_limit_;
  int64_t read_ = 0;
  bool short_write_;
  bool fail_close_;
};

bool Matches(const std::string& pattern, const Text& path) {
  return !pattern.empty() && EndsWith(path, pattern);
}

stdfs::path FreshFolder(const std::string& tag) {
#ifdef _WIN32
  const auto pid = static_cast<unsigned long>(GetCurrentProcessId());
#else
  const auto pid = static_cast<unsigned long>(getpid());
#endif
  stdfs::path root = stdfs::temp_directory_path() /
                     ("qs-" + tag + "-" + std::to_string(pid) + "-" + std::to_string(g_counter++));
  stdfs::remove_all(root);
  stdfs::create_directories(root);
  return root;
}

}  // namespace

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TempTree::TempTree(const std::string& tag) : root_(FreshFolder(tag)) {}

TempTree::TempTree(const std::string& tag, char drive) : drive_(drive) {
#ifdef _WIN32
  (void)tag;
  root_ = stdfs::path(std::string(1, drive) + ":\\");
  std::error_code ec;
  for (const auto& e : stdfs::directory_iterator(root_, ec)) existing_.push_back(e.path().filename());
#else
  root_ = FreshFolder(tag);
  MapDrive(drive, root_.string());
#endif
}

TempTree::~TempTree() {
  std::error_code ec;
#ifdef _WIN32
  if (drive_ != 0) {
    std::vector<stdfs::path> added;
    for (const auto& e : stdfs::directory_iterator(root_, ec)) {
      if (std::find(existing_.begin(), existing_.end(), e.path().filename()) == existing_.end()) {
        added.push_back(e.path());
      }
    }
    for (const auto& p : added) {
      stdfs::permissions(p, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
      stdfs::remove_all(p, ec);
    }
    return;
  }
#else
  if (drive_ != 0) MapDrive(drive_, "");
#endif
  // Read-only files and folders that a test made are opened up before removal.
  for (auto it = stdfs::recursive_directory_iterator(root_, ec); it != stdfs::recursive_directory_iterator();
       it.increment(ec)) {
    stdfs::permissions(it->path(), stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  }
  stdfs::permissions(root_, stdfs::perms::owner_all, stdfs::perm_options::add, ec);
  stdfs::remove_all(root_, ec);
}

stdfs::path TempTree::Native(const std::string& rel) const { return rel.empty() ? root_ : root_ / Relative(rel); }

Text TempTree::Path(const std::string& rel) const {
  if (drive_ != 0) {
    std::string p = std::string(1, drive_) + ":\\" + rel;
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
  }
  std::string p = root_.string();
  if (!rel.empty()) p += "\\" + rel;
  std::replace(p.begin(), p.end(), '/', '\\');
#ifndef _WIN32
  // The posix layer takes POSIX paths as they stand, "\" read as "/".
  std::replace(p.begin(), p.end(), '\\', '/');
#endif
  return p;
}

void TempTree::Write(const std::string& rel, const std::string& bytes) const {
  stdfs::create_directories(Native(rel).parent_path());
  std::ofstream(Native(rel), std::ios::binary) << bytes;
}

std::string TempTree::Read(const std::string& rel) const {
  std::ifstream in(Native(rel), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempTree::Exists(const std::string& rel) const { return stdfs::is_regular_file(Native(rel)); }
bool TempTree::IsDir(const std::string& rel) const { return stdfs::is_directory(Native(rel)); }
void TempTree::MakeDir(const std::string& rel) const { stdfs::create_directories(Native(rel)); }

std::vector<std::string> TempTree::Files(const std::string& rel) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : stdfs::directory_iterator(Native(rel), ec)) {
    if (e.is_regular_file()) out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool RecordingHost::AskConfirmation(const Text& text, const Text& caption) {
  if (on_question) on_question(text);
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    log.push_back("ask: " + caption + " | " + text + " -> (none)");
    return false;
  }
  bool answer = answers.front();
  answers.pop_front();
  log.push_back("ask: " + caption + " | " + text + (answer ? " -> yes" : " -> no"));
  return answer;
}

std::vector<std::string> RecordingHost::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& l : log) {
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
  }
  return out;
}

std::unique_ptr<File> FaultyFileSystem::OpenRead(const Text& path, Share share) {
  auto f = base_.OpenRead(path, share);
  if (!f || !Matches(fail_read_after, path)) return f;
  return std::make_unique<FaultyFile>(std::move(f), static_cast<int64_t>(fail_read_bytes), false, false);
}

std::unique_ptr<File> FaultyFileSystem::Create(const Text& path) {
  if (Matches(fail_create, path)) return nullptr;
  auto f = base_.Create(path);
  if (!f) return f;
  bool shorten = Matches(short_write, path), close_fails = Matches(fail_close, path);
  if (!shorten && !close_fails) return f;
  return std::make_unique<FaultyFile>(std::move(f), -1, shorten, close_fails);
}

bool FaultyFileSystem::ReplaceFile(const Text& from, const Text& to) {
  if (Matches(fail_replace, to)) return false;
  return base_.ReplaceFile(from, to);
}

}  // namespace qs::testing
