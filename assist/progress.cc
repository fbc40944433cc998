/*
 * Scales progress to the bar and limits how often the window is updated, with one clock but
 * separate timestamps for drawing and message pumping.
 */
#include "assist/progress.h"

#include <utility>

namespace qs {

int ProgressPosition(int64_t done, int64_t total, int range) {
  if (total <= 0 || done >= total) return range;
  if (done <= 0) return 0;
  // Multiplied before dividing, in 64 bits: 50 of 200 with range 1000 gives 250.
  return static_cast<int>(done * range / total);
}

bool ProgressPacer::TextChanged(const Text& text) {
  if (has_text_ && text == text_) return false;
  text_ = text;
  has_text_ = true;
  return true;
}

bool ProgressPacer::PositionDue(int position, int end) {
  const uint64_t now = clock_();
  if (position == position_) {
    waiting_ = -1;
    return false;
  }
  // Drawn at 1000 ms, a move at 1030 waits and one at 1040 is drawn; a newer waiting position
  // replaces the older.
  if (position_ >= 0 && position != end && now - last_position_ < kPumpIntervalMs) {
    waiting_ = position;
    return false;
  }
  position_ = position;
  waiting_ = -1;
  last_position_ = now;
  return true;
}

std::optional<int> ProgressPacer::TakeWaitingPosition() {
  if (waiting_ < 0) return std::nullopt;
  position_ = std::exchange(waiting_, -1);
  last_position_ = clock_();
  return position_;
}

bool ProgressPacer::PumpDue() {
  const uint64_t now = clock_();
  if (pumped_ && now - last_pump_ < kPumpIntervalMs) return false;
  pumped_ = true;
  last_pump_ = now;
  return true;
}

}  // namespace qs
