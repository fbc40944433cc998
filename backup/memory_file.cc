/*
 * Serves reads and writes from one shared position in a byte buffer, which only a write can grow.
 */
#include "backup/memory_file.h"

#include <algorithm>
#include <cstring>

namespace qs::bck {

int64_t MemoryFile::Read(void* buf, size_t n, Status*) {
  // With the position past the end, the unsigned subtraction below would wrap, so this returns
  // first.
  if (pos_ >= static_cast<int64_t>(bytes_.size())) return 0;
  size_t take = std::min(n, bytes_.size() - static_cast<size_t>(pos_));
  std::memcpy(buf, bytes_.data() + pos_, take);
  pos_ += static_cast<int64_t>(take);
  return static_cast<int64_t>(take);
}

Status MemoryFile::Write(const void* buf, size_t n) {
  size_t at = static_cast<size_t>(pos_);
  // Writing 3 bytes at position 6 of a 4-byte buffer resizes it to 9.
  if (bytes_.size() < at + n) bytes_.resize(at + n);
  if (n > 0) std::memcpy(bytes_.data() + at, buf, n);
  pos_ += static_cast<int64_t>(n);
  return Status();
}

Status MemoryFile::Seek(int64_t pos) {
  if (pos < 0) return Status(Status::Kind::kOther, Text());
  pos_ = pos;
  return Status();
}

Status MemoryFile::SeekEnd() {
  pos_ = static_cast<int64_t>(bytes_.size());
  return Status();
}

}  // namespace qs::bck
