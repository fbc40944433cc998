// The restore tests run twice (tests/CMakeLists.txt): QS_RESTORE_THREADS=1
// restores on the calling thread alone, 2 with a second thread reading ahead.
// Unset, every restorer starts as the programs' do on this machine.
#include <cstdlib>
#include <cstring>

#include "backup/restorer.h"

namespace {

const bool threading_chosen = [] {
  const char* chosen = std::getenv("QS_RESTORE_THREADS");
  if (chosen == nullptr || *chosen == '\0') return false;
  qs::bck::SetDefaultThreading(std::strcmp(chosen, "1") == 0 ? qs::bck::Threading::kSingle
                                                             : qs::bck::Threading::kReadAhead);
  return true;
}();

}  // namespace
