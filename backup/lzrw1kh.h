// LZRW1-KH block decoder: the coding of ECS data sections.
//
// A block is a flag byte (0x80: the rest is stored as it is) or a coded run of
// items under 16-bit control words (bit 15 first; 0 a literal byte, 1 a copy
// of 3..18 bytes from 1..4095 back, or, with offset field 0, a run of 16..4111
// copies of one byte). Offsets reach back inside the block's own output only.
//
// The decoder keeps no state and trusts nothing: an item that reaches before
// the block's output, reads past the block's end or writes past `capacity`
// is a decoding failure, and nothing outside the two buffers is touched.
#ifndef QS_BACKUP_LZRW1KH_H_
#define QS_BACKUP_LZRW1KH_H_

#include <cstddef>
#include <cstdint>

namespace qs::bck {

// Bytes past `capacity` that the destination buffer must also have: copies
// are done in wide steps that may write up to this far beyond the item's end
// (never beyond `capacity` + kLzrwSlack). Their contents are scratch.
inline constexpr size_t kLzrwSlack = 32;

enum class LzrwStatus {
  kOk,
  kOffsetBeforeStart,  // a copy reaches before the block's first output byte
  kInputOverrun,       // an item or control word runs past the block's end
  kOutputOverflow,     // the block decodes to more than `capacity` bytes
};

struct LzrwResult {
  LzrwStatus status;
  size_t length;  // decoded bytes; on a failure, those decoded before it
};

// Decodes the block src[0..len) into dst, which holds capacity + kLzrwSlack
// bytes. A block of length 0 decodes to nothing.
LzrwResult Lzrw1KHDecompress(const uint8_t* src, size_t len, uint8_t* dst, size_t capacity);

}  // namespace qs::bck

#endif  // QS_BACKUP_LZRW1KH_H_
