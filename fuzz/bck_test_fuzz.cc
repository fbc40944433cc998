// libFuzzer target: `bck test` as its command line runs it, the whole reading
// loop included (volume changes, going on after a damaged entry, the end of
// the entry list), over an archive of up to three volumes held in memory: the
// input cut at each "\xF0\x0D<VOL>" gives A:\SIS.BCK, A:\SIS.002, A:\SIS.003.
// Run it with -timeout: a read that does not end is a finding, as are a
// crash, a sanitizer report and an exit status bck does not document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backup/volume_name.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "tools/bck/bck_cli.h"

namespace qs::bck {
namespace {

constexpr std::string_view kVolumeSeparator = "\xF0\x0D<VOL>";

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
  qs::MemoryFileSystem fs("A");
  const qs::Text first = "A:\\SIS.BCK";
  for (int v = 1; v <= 3; ++v) {
    size_t cut = v < 3 ? input.find(kVolumeSeparator) : std::string_view::npos;
    fs.AddFile(v == 1 ? first : VolumeName(first, v), input.substr(0, cut));
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + kVolumeSeparator.size());
  }
  QuietConsole console;
  int rc = RunBck(fs, {size % 2 == 0 ? "test" : "list", first}, console);
  if (rc != kExitOk && rc != kExitDamaged && rc != kExitCannotRead && rc != kExitMissingVolume) __builtin_trap();
  return 0;
}
