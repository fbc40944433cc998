#include "tools/bck/lzrw1kh_encoder.h"

#include <cstring>

#include "backup/format.h"

namespace qs::bck {

namespace {

constexpr size_t kMaxOffset = 4095;
constexpr size_t kMinCopy = 3;
constexpr size_t kMaxCopy = 18;
constexpr size_t kMinRun = 16;
constexpr size_t kMaxRun = 4111;
constexpr size_t kHashSize = 4096;

inline uint32_t Hash3(const uint8_t* p) {
  uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> 20;  // 12 bits
}

size_t StoreBlock(const uint8_t* in, size_t n, uint8_t* out) {
  out[0] = kLzrwStoredFlag;
  std::memcpy(out + 1, in, n);
  return n + 1;
}

}  // namespace

size_t Lzrw1KHCompress(const uint8_t* in, size_t n, uint8_t* out) {
  // Positions (plus one, 0 = none) of the last place each 3-byte hash was seen.
  uint16_t table[kHashSize] = {};

  // A coded block is only worth it when shorter than the stored one (n + 1).
  // One step writes at most 6 bytes (a control word and a run item), so
  // stopping once `op` reaches this limit keeps within kLzrwOutputRoom.
  const size_t limit = n + 1;
  out[0] = kLzrwCodedFlag;
  size_t control_at = 1;
  size_t op = 3;
  uint16_t control = 0;
  int items = 0;

  size_t ip = 0;
  while (ip < n) {
    if (op >= limit) return StoreBlock(in, n, out);
    if (items == 16) {
      out[control_at] = static_cast<uint8_t>(control >> 8);
      out[control_at + 1] = static_cast<uint8_t>(control);
      control_at = op;
      op += 2;
      control = 0;
      items = 0;
    }
    control = static_cast<uint16_t>(control << 1);
    ++items;

    const uint8_t b = in[ip];
    size_t run = 1;
    while (ip + run < n && run < kMaxRun && in[ip + run] == b) ++run;
    if (run >= kMinRun) {
      size_t c = run - kMinRun;
      out[op++] = 0;
      out[op++] = static_cast<uint8_t>(c >> 8);
      out[op++] = static_cast<uint8_t>(c);
      out[op++] = b;
      control |= 1;
      ip += run;
      continue;
    }

    if (ip + kMinCopy <= n) {
      uint32_t h = Hash3(in + ip);
      size_t candidate = table[h];
      table[h] = static_cast<uint16_t>(ip + 1);
      if (candidate != 0) {
        size_t from = candidate - 1;
        size_t offset = ip - from;
        if (offset <= kMaxOffset && in[from] == b && in[from + 1] == in[ip + 1] &&
            in[from + 2] == in[ip + 2]) {
          size_t len = kMinCopy;
          size_t max = n - ip < kMaxCopy ? n - ip : kMaxCopy;
          while (len < max && in[from + len] == in[ip + len]) ++len;
          out[op++] = static_cast<uint8_t>(offset >> 4);
          out[op++] = static_cast<uint8_t>((offset & 0x0F) << 4 | (len - kMinCopy));
          control |= 1;
          // Remember the positions inside the copy too: better matches later.
          for (size_t k = 1; k < len && ip + k + kMinCopy <= n; ++k) {
            table[Hash3(in + ip + k)] = static_cast<uint16_t>(ip + k + 1);
          }
          ip += len;
          continue;
        }
      }
    }
    out[op++] = b;
    ++ip;
  }
  if (op >= limit) return StoreBlock(in, n, out);
  control = static_cast<uint16_t>(control << (16 - items));
  out[control_at] = static_cast<uint8_t>(control >> 8);
  out[control_at + 1] = static_cast<uint8_t>(control);
  return op;
}

}  // namespace qs::bck
