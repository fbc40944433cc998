// The installation's progress as the window shows it: one bar over both
// archives, and how often the window catches up while a restore runs.
//
// A restore reports after every data block (16 KiB or less), thousands of
// times a second. Setting the status text, moving the bar and processing the
// window's messages that often costs more than the restore itself (a bar
// moved or a text set is drawn at once), so the window sets the text only
// when it changes, moves the bar and processes its messages at most every
// ProgressPacer::kPumpIntervalMs: often enough to stay responsive ("Cancelar",
// moving the window), seldom enough to leave the restore its speed.
#ifndef QS_ASSIST_PROGRESS_H_
#define QS_ASSIST_PROGRESS_H_

#include <cstdint>
#include <functional>
#include <optional>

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
  // Whether the bar is drawn at `position` now: it differs from the position
  // last drawn, and the bar was drawn kPumpIntervalMs ago or more, or never,
  // or `position` is `end` (a full bar is drawn at once). A move not drawn
  // waits for TakeWaitingPosition.
  bool PositionDue(int position, int end);
  // The position that the bar has not been drawn at yet, now counted as
  // drawn; nothing when the bar shows the last position passed.
  std::optional<int> TakeWaitingPosition();
  // Whether the window's messages are due: true the first time and once
  // kPumpIntervalMs have passed since the last time it was true.
  bool PumpDue();

 private:
  Clock clock_;
  Text text_;
  bool has_text_ = false;
  int position_ = -1;  // drawn
  int waiting_ = -1;   // passed, not drawn; -1: none
  uint64_t last_position_ = 0;
  uint64_t last_pump_ = 0;
  bool pumped_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_PROGRESS_H_
