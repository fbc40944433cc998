// libFuzzer target: a whole Restore of an archive held in memory (":STREAM"),
// into a file system that keeps nothing. Settings come from the input's
// length so that every restore mode and both path styles are reached.
//
// The component may refuse an input only with EBackupError; any other
// exception, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/backup_file.h"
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
  bool RemoveFile(const Text&) override { return false; }
  bool ReplaceFile(const Text&, const Text&) override { return false; }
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
  TBackupFile bf(fs);
  bf.ArchiveStream = &archive;
  bf.RestoreMode = static_cast<TRestoreMode>(size % 5);
  bf.RestoreFullPath = (size / 5) % 2 == 1;
  bf.OnProgress = [](TBackupFile&, const qs::Text&, TPercentage percent, bool&) {
    if (percent > 100) __builtin_trap();
  };
  bf.OnNeedDisk = [](TBackupFile&, uint16_t, bool& go_on) { go_on = false; };
  bf.OnError = [](TBackupFile&, int32_t, const qs::Text&) {};
  try {
    bf.Restore(kStreamArchiveName, (size / 10) % 2 == 1 ? "D:\\destino" : "");
  } catch (const EBackupError&) {
  }
  if (bf.Restoring) __builtin_trap();
  return 0;
}
