// libFuzzer target for the record of an installation under way, which lies
// in a folder every user may write: any bytes are read (refused whole, or
// read), and a recovery from them never reaches outside the target folder:
// the files of another system and of another folder stay byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assist/journal.h"
#include "assist/step_log.h"
#include "common/memory_fs.h"

namespace {

class NoLog : public qs::StepLog {
 public:
  void Line(const qs::Text&) override {}
  void Failure(const qs::StepFailure&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs;
  const Text target = "C:\\Quentaro\\SIS";
  const Text bytes(reinterpret_cast<const char*>(data), size);

  JournalState state;
  JournalError error;
  if (ParseJournal(bytes, target, state, error) == JournalRead::kRefused && error.reason.empty()) abort();

  // The same bytes as the record of a target beside other folders.
  MemoryFileSystem fs("C");
  const char* const outside[] = {"C:\\fora\\dados.txt", "C:\\Quentaro\\OUTRO\\OUTRO.exe", "C:\\Quentaro\\sis.txt",
                                 "C:\\campos.txt.~set"};
  for (const char* path : outside) fs.AddFile(path, "outside");
  fs.AddFile(JoinPath(target, "SIS.exe"), "program");
  fs.AddFile(JoinPath(target, "dados\\cadastro.dat"), "data");
  fs.AddFile(JoinPath(target, kJournalName), bytes);
  NoLog log;
  RecoverInterruptedInstallation(fs, target, log);
  for (const char* path : outside) {
    if (fs.Contents(path) != std::optional<std::string>("outside")) abort();
  }
  return 0;
}
