// What the restore takes from the whole program (the threading a run uses
// unless it chooses) and the percentages its progress calls give.
#include "backup/restorer.h"

#include <atomic>

#include "backup/format.h"

namespace qs::bck {

Percentage PercentOf(int64_t done, int32_t total_field) {
  const int64_t total = TotalSizeAsStored(total_field);
  if (total == 0) return 100;
  int64_t p = done * 100 / total;
  if (p < 0) return 0;
  if (p > 100) return 100;
  return static_cast<Percentage>(p);
}

namespace {
std::atomic<int> chosen_threading{-1};
}  // namespace

Threading DefaultThreading() {
  int chosen = chosen_threading.load();
  if (chosen >= 0) return static_cast<Threading>(chosen);
  return Threading::kAuto;
}

void SetDefaultThreading(Threading threading) { chosen_threading.store(static_cast<int>(threading)); }

}  // namespace qs::bck
