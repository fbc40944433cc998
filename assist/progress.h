// The installation's progress as the window shows it: one bar over both
// archives, and how often the window catches up while a restore runs.
//
// A restore reports after every data block (16 KiB or less), thousands of
// times a second. Setting the status text and processing the window's
// messages that often costs more than the restore itself, so the window sets
// the text only when it changes and processes its messages at most every
// ProgressPacer::kPumpIntervalMs: often enough to stay responsive ("Cancelar",
// moving the window), seldom enough to leave the restore its speed.
#ifndef QS_ASSIST_PROGRESS_H_
#define QS_ASSIST_PROGRESS_H_

#include <cstdint>
#include <functional>

#include "common/text.h"

namespace qs {

// The bar's position in 0..`range` for `done` of `total` bytes; `range` when
// `total` is 0 or less (nothing to wait for) and never beyond it.
int ProgressPosition(int64_t done, int64_t total, int range);

class ProgressPacer {
 public:
  // Milliseconds of a steady clock.
  using Clock = std::function<uint64_t()>;
  static constexpr uint64_t kPumpIntervalMs = 40;

  explicit ProgressPacer(Clock clock) : clock_(std::move(clock)) {}

  // Whether `text` differs from the status text last passed; remembers it.
  bool TextChanged(const Text& text);
  // Whether the bar moves: `position` differs from the last one passed.
  bool PositionChanged(int position);
  // Whether the window's messages are due: true the first time and once
  // kPumpIntervalMs have passed since the last time it was true.
  bool PumpDue();

 private:
  Clock clock_;
  Text text_;
  bool has_text_ = false;
  int position_ = -1;
  uint64_t last_pump_ = 0;
  bool pumped_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_PROGRESS_H_
