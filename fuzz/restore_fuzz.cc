// libFuzzer target: a whole Restore of an archive held in memory (":STREAM"),
// into the in-memory file layer (drives C and D). Settings come from the
// input's length so that every restore mode and both path styles are reached.
//
// The restorer tells every fault of the input in what it returns: any
// exception escaping Restore, a crash or a sanitizer report is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "backup/restorer.h"
#include "backup/format.h"
#include "backup/memory_file.h"
#include "common/memory_fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs::bck;
  qs::MemoryFileSystem fs("CD");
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
  int results = 0;
  bf.on_entry_done = [&](const EntryResult&) { ++results; };
  RestoreSummary s = bf.Restore(kStreamArchiveName, (size / 10) % 2 == 1 ? "D:\\target" : "");
  // Every entry met has its one result; a restore that did not succeed says why.
  if (results != s.entries || s.written + s.passed_over + s.failed != s.entries) __builtin_trap();
  if (!s.succeeded && !s.stop && s.failed == 0) __builtin_trap();
  if (s.unreadable && !s.stop) __builtin_trap();
  return 0;
}
