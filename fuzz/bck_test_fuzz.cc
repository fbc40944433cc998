// libFuzzer target: `bck test` as its command line runs it, the whole reading
// loop included (volume changes, going on after a damaged entry, the end of
// the entry list), over an archive of up to three volumes held in memory: the
// input cut at each "\xF0\x0D<VOL>" gives A:\SIS.BCK, A:\SIS.002, A:\SIS.003.
// Run it with -timeout: a read that does not end is a finding, as are a
// crash, a sanitizer report and an exit status bck does not document.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backup/memory_file.h"
#include "backup/volume_name.h"
#include "common/fs.h"
#include "tools/bck/bck_cli.h"

namespace qs::bck {
namespace {

constexpr std::string_view kVolumeSeparator = "\xF0\x0D<VOL>";

// Files to read; nothing is ever written by `test`.
class VolumesFileSystem final : public FileSystem {
 public:
  std::map<Text, std::string> files;

  std::unique_ptr<File> OpenRead(const Text& path, Share) override {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemoryFile>(it->second);
  }
  std::unique_ptr<File> Create(const Text&) override { return nullptr; }
  std::unique_ptr<File> OpenWrite(const Text&) override { return nullptr; }
  bool FileExists(const Text& path) override { return files.count(path) != 0; }
  bool DirExists(const Text&) override { return false; }
  DosTime FileAge(const Text& path) override { return FileExists(path) ? 0x30000000 : kNoDosTime; }
  bool CreateDir(const Text&) override { return false; }
  bool RemoveFile(const Text&) override { return false; }
  bool ReplaceFile(const Text&, const Text&) override { return false; }
  std::vector<DirEntry> List(const Text&) override { return {}; }
  bool SetCurrentDir(const Text&) override { return false; }
  Text CurrentDir() override { return "A:\\"; }
};

class QuietConsole final : public Console {
 public:
  void Out(const Text&) override {}
  void Err(const Text&) override {}
};

}  // namespace
}  // namespace qs::bck

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs::bck;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  VolumesFileSystem fs;
  const qs::Text first = "A:\\SIS.BCK";
  for (int v = 1; v <= 3; ++v) {
    size_t cut = v < 3 ? input.find(kVolumeSeparator) : std::string_view::npos;
    fs.files[v == 1 ? first : VolumeName(first, v)] = std::string(input.substr(0, cut));
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + kVolumeSeparator.size());
  }
  QuietConsole console;
  int rc = RunBck(fs, {size % 2 == 0 ? "test" : "list", first}, console);
  if (rc != kExitOk && rc != kExitDamaged && rc != kExitCannotRead && rc != kExitMissingVolume) __builtin_trap();
  return 0;
}
