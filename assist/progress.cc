#include "assist/progress.h"

namespace qs {

int ProgressPosition(int64_t done, int64_t total, int range) {
  if (total <= 0 || done >= total) return range;
  if (done <= 0) return 0;
  return static_cast<int>(done * range / total);
}

bool ProgressPacer::TextChanged(const Text& text) {
  if (has_text_ && text == text_) return false;
  text_ = text;
  has_text_ = true;
  return true;
}

bool ProgressPacer::PositionChanged(int position) {
  if (position == position_) return false;
  position_ = position;
  return true;
}

bool ProgressPacer::PumpDue() {
  const uint64_t now = clock_();
  if (pumped_ && now - last_pump_ < kPumpIntervalMs) return false;
  pumped_ = true;
  last_pump_ = now;
  return true;
}

}  // namespace qs
