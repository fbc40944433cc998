// libFuzzer target: a whole Restore of an archive held in memory (":STREAM"),
// into a file system that keeps nothing. Settings come from the input's
// length so that every restore mode and both path styles are reached.
//
// The restorer may refuse an input only with ArchiveError; any other
// exception, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "backup/format.h"
#include "backup/memory_file.h"
#include "common/fs.h"

namespace qs::bck {
namespace {

// Takes every write and keeps none; remembers which files exist so that the
// restore modes see earlier entries.
class SinkFile final : public File {
 public:
  int64_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t n) override { return n; }
  bool Seek(int64_t) override { return true; }
  bool SeekEnd() override { return true; }
  int64_t Position() override { return 0; }
  int64_t Size() override { return 0; }
  bool SetDosTime(DosTime) override { return true; }
  bool Close() override { return true; }
};

class SinkFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> OpenRead(const Text&, Share) override { return nullptr; }
  std::unique_ptr<File> Create(const Text& path) override {
    created_.push_back(path);
    return std::make_unique<SinkFile>();
  }
  std::unique_ptr<File> OpenWrite(const Text&) override { return std::make_unique<SinkFile>(); }
  bool FileExists(const Text& path) override {
    for (const Text& p : created_) {
      if (p == path) return true;
    }
    return false;
  }
  bool DirExists(const Text&) override { return true; }
  DosTime FileAge(const Text& path) override { return FileExists(path) ? 0x30000000 : kNoDosTime; }
  bool CreateDir(const Text&) override { return true; }
  bool RemoveFile(const Text&) override { return true; }
  bool ReplaceFile(const Text&, const Text& to) override {
    created_.push_back(to);
    return true;
  }
  std::vector<DirEntry> List(const Text&) override { return {}; }
  bool SetCurrentDir(const Text&) override { return false; }
  Text CurrentDir() override { return "C:\\"; }

 private:
  std::vector<Text> created_;
};

}  // namespace
}  // namespace qs::bck

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs::bck;
  SinkFileSystem fs;
  MemoryFile archive(std::string(reinterpret_cast<const char*>(data), size));
  ArchiveRestorer bf(fs);
  bf.archive_stream = &archive;
  bf.mode = static_cast<RestoreMode>(size % 5);
  bf.full_path = (size / 5) % 2 == 1;
  bf.keep_going = (size / 20) % 2 == 1;
  bf.on_progress = [](const qs::Text&, Percentage percent) {
    if (percent > 100) __builtin_trap();
    return true;
  };
  bf.on_need_disk = [](uint16_t) { return false; };
  bf.on_error = [](int32_t, const qs::Text&) {};
  int results = 0;
  bf.on_entry_done = [&](const EntryResult&) { ++results; };
  try {
    RestoreSummary s = bf.Restore(kStreamArchiveName, (size / 10) % 2 == 1 ? "D:\\destino" : "");
    // Every entry met has its one result.
    if (results != s.entries || s.written + s.passed_over + s.failed != s.entries) __builtin_trap();
  } catch (const ArchiveError&) {
  }
  return 0;
}
