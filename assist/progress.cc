#include "assist/progress.h"

#include <memory>

namespace qs {

int64_t ArchiveTotalSize(FileSystem& fs, const Text& archive) {
  std::unique_ptr<File> in = fs.OpenRead(archive, Share::kReadWrite);
  if (!in) return 0;
  auto read_int32 = [&in](int32_t& value) {
    unsigned char b[4];
    if (in->Read(b, 4) != 4) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
  };
  int32_t title_length = 0, total = 0;
  if (!read_int32(title_length) || title_length < 0) return 0;
  if (!in->Seek(4 + static_cast<int64_t>(title_length)) || !read_int32(total)) return 0;
  return total > 0 ? total : 0;
}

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
