#include "backup/lzrw1kh.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "backup/format.h"

namespace qs::bck {

namespace {

inline void Copy8(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 8); }
inline void Copy16(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 16); }

// Copies n (3..18) bytes from `offset` back. Wide steps are exact as long as
// each step reads only bytes written before it, that is offset >= step; below
// that the bytes go one at a time, so an overlapping copy repeats its pattern.
// May write up to 32 bytes from `d`, which the caller's slack covers.
inline void CopyMatch(uint8_t* d, size_t offset, size_t n) {
  const uint8_t* s = d - offset;
  if (offset >= 16) {
    Copy16(d, s);
    if (n > 16) Copy16(d + 16, s + 16);
  } else if (offset >= 8) {
    Copy8(d, s);
    Copy8(d + 8, s + 8);
    if (n > 16) Copy8(d + 16, s + 16);
  } else if (offset == 1) {
    std::memset(d, s[0], n);
  } else {
    for (size_t k = 0; k < n; ++k) d[k] = s[k];
  }
}

}  // namespace

LzrwResult Lzrw1KHDecompress(const uint8_t* src, size_t len, uint8_t* dst, size_t capacity) {
  if (len == 0) return {LzrwStatus::kOk, 0};
  if (src[0] == kLzrwStoredFlag) {
    size_t n = len - 1;
    if (n > capacity) return {LzrwStatus::kOutputOverflow, 0};
    std::memcpy(dst, src + 1, n);
    return {LzrwStatus::kOk, n};
  }
  if (len < 3) return {LzrwStatus::kOk, 0};  // no room for an item after the control word

  size_t x = 3;
  size_t y = 0;
  unsigned control = (unsigned{src[1]} << 8) | src[2];
  int bits = 16;
  // Each item takes at most 4 input bytes and a control word 2; while this
  // many (and 16 more, for the wide copy of literals) are left, no item of a
  // group needs an input check.
  constexpr size_t kGroupInput = 2 + 16 * 4 + 16;

  while (x < len) {
    if (bits == 0) {
      // The control word and the first item it announces must both fit.
      if (x + 2 >= len) return {LzrwStatus::kInputOverrun, y};
      control = (unsigned{src[x]} << 8) | src[x + 1];
      x += 2;
      bits = 16;
      if (x + kGroupInput <= len) {
        // Fast path: the whole group of 16 items lies inside the block, and
        // since every item consumes input the loop test cannot end it early.
        while (bits > 0) {
          if ((control & 0x8000) == 0) {
            // A row of literals (up to the group's end) in one wide copy.
            int k = std::min(bits, std::countl_zero(static_cast<uint16_t>(control)));
            if (static_cast<size_t>(k) > capacity - y) return {LzrwStatus::kOutputOverflow, y};
            Copy16(dst + y, src + x);
            x += static_cast<size_t>(k);
            y += static_cast<size_t>(k);
            bits -= k;
            control = (control << k) & 0xFFFF;
            continue;
          }
          size_t b0 = src[x], b1 = src[x + 1];
          size_t offset = (b0 << 4) | (b1 >> 4);
          if (offset != 0) {
            size_t n = (b1 & 0x0F) + 3;
            if (offset > y) return {LzrwStatus::kOffsetBeforeStart, y};
            if (n > capacity - y) return {LzrwStatus::kOutputOverflow, y};
            CopyMatch(dst + y, offset, n);
            x += 2;
            y += n;
          } else {
            size_t n = ((b1 & 0x0F) << 8) + src[x + 2] + 16;
            if (n > capacity - y) return {LzrwStatus::kOutputOverflow, y};
            std::memset(dst + y, src[x + 3], n);
            x += 4;
            y += n;
          }
          control = (control << 1) & 0xFFFF;
          --bits;
        }
        continue;
      }
      continue;  // the careful path below takes the group item by item
    }
    // Careful path: one item, every read checked against the block's end.
    if ((control & 0x8000) == 0) {
      if (y >= capacity) return {LzrwStatus::kOutputOverflow, y};
      dst[y++] = src[x++];
    } else {
      if (x + 2 > len) return {LzrwStatus::kInputOverrun, y};
      size_t b0 = src[x], b1 = src[x + 1];
      size_t offset = (b0 << 4) | (b1 >> 4);
      if (offset != 0) {
        size_t n = (b1 & 0x0F) + 3;
        if (offset > y) return {LzrwStatus::kOffsetBeforeStart, y};
        if (n > capacity - y) return {LzrwStatus::kOutputOverflow, y};
        CopyMatch(dst + y, offset, n);
        x += 2;
        y += n;
      } else {
        if (x + 4 > len) return {LzrwStatus::kInputOverrun, y};
        size_t n = ((b1 & 0x0F) << 8) + src[x + 2] + 16;
        if (n > capacity - y) return {LzrwStatus::kOutputOverflow, y};
        std::memset(dst + y, src[x + 3], n);
        x += 4;
        y += n;
      }
    }
    control = (control << 1) & 0xFFFF;
    --bits;
  }
  return {LzrwStatus::kOk, y};
}

}  // namespace qs::bck
