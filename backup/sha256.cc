/*
 * Computes SHA-256 over data that arrives in pieces of any length, and converts digests to and
 * from hex. Whole 64-byte blocks go straight from the caller's data to a compression routine,
 * while a remainder waits in the state until later data fills it or Finish pads it. Each
 * compression call tries the processor's SHA instructions first and falls back to portable code;
 * both update the same eight-word state in place, so they are interchangeable from call to call.
 */
#include "backup/sha256.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define QS_SHA_INSTRUCTIONS 1
#endif

namespace qs::bck {

namespace {

// The instruction path loads these four at a time from index 4 * j, so they must stay contiguous
// and in round order.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The bytes 12 34 56 78 (hex) give 0x12345678 on any machine. Widening before the shift keeps a
// high first byte out of an int's sign bit.
inline uint32_t LoadBig(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

#ifdef QS_SHA_INSTRUCTIONS
// The processor's SHA extensions (with SSSE3 and SSE4.1 for the shuffles).
bool HaveShaInstructions() {
  // The processor is asked once; the static's initialisation is safe even when two threads arrive
  // together.
  static const bool have = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Both flags are taken out of c now, because the next query overwrites it.
    const bool ssse3 = (c & (1u << 9)) != 0, sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29)) != 0;
  }();
  return have;
}

// The target attribute enables these instructions for this function alone, so the rest of the
// program still runs on processors without them. Call it only after HaveShaInstructions() returned
// true.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(uint32_t state[8], const uint8_t* data,
                                                                              size_t blocks) {
  // Reverses the bytes within each 32-bit lane, since the message words are big-endian and the
  // loads little-endian.
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The state as the instructions take it: ABEF and CDGH.
  __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
  __m128i state1 = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
  // From the highest lane down, tmp holds c d a b and state1 holds e f g h. The shift joins a b
  // with e f; the blend then joins c d with g h.
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef = state0, cdgh = state1;
    __m128i w[4];
    // Unrolled, the four message words stay in registers and the rounds
    // follow one another without a loop between them: about 15 % faster.
    // Builds made for size (setup.exe) keep the loop and its bytes.
#ifndef __OPTIMIZE_SIZE__
#pragma GCC unroll 16
#endif
    // Sixteen passes of four rounds make the 64 rounds.
    for (int j = 0; j < 16; ++j) {
      if (j < 4) {
        w[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * j)), byte_swap);
      } else {
        // W[4j..4j+3] from the sixteen words before them.
        const __m128i w4 = w[(j - 4) & 3], w3 = w[(j - 3) & 3], w2 = w[(j - 2) & 3], w1 = w[(j - 1) & 3];
        // w is a ring of the last sixteen words, and the new four replace the oldest. For j = 5,
        // W[20..23] goes into w[1], which held W[4..7]; the alignr supplies W[13..16], the words
        // seven places back.
        w[j & 3] = _mm_sha256msg2_epu32(
            _mm_add_epi32(_mm_sha256msg1_epu32(w4, w3), _mm_alignr_epi8(w1, w2, 4)), w1);
      }
      __m128i msg = _mm_add_epi32(w[j & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * j])));
      // One instruction does two rounds with the low two lanes of msg, and the shuffle then brings
      // down the upper two. After two rounds the old ABEF is the new CDGH, so the result goes into
      // the other variable and the two swap roles.
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      msg = _mm_shuffle_epi32(msg, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }
  // Undoes the reordering from the top of the function, so that state again holds a to h in order,
  // as the portable code expects.
  tmp = _mm_shuffle_epi32(state0, 0x1B);
  state1 = _mm_shuffle_epi32(state1, 0xB1);
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);
  state1 = _mm_alignr_epi8(state1, tmp, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}
#endif

}  // namespace

void Sha256CompressPlain(uint32_t state[8], const uint8_t* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBig(data + 4 * i);
    // Each further word depends on words 2, 7, 15 and 16 places back, so the schedule must be
    // filled in ascending order.
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      // The moves run from h upwards so that each variable takes its neighbour's old value; t1 and
      // t2 were computed before anything moved.
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // The block's result is added to the state it started from, and the next block continues from
    // the sum.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

// False means that nothing was compressed and the state is unchanged, so the caller must run
// Sha256CompressPlain on the same blocks.
bool Sha256CompressFast(uint32_t state[8], const uint8_t* data, size_t blocks) {
#ifdef QS_SHA_INSTRUCTIONS
  if (HaveShaInstructions()) {
    CompressWithShaInstructions(state, data, blocks);
    return true;
  }
#endif
  (void)state;
  (void)data;
  (void)blocks;
  return false;
}

// Between calls pending_size is below 64: a full block is compressed at once. `total` counts the
// bytes still pending too.
struct Sha256::State {
  uint32_t h[8];
  uint8_t pending[64];
  size_t pending_size = 0;
  uint64_t total = 0;
  void Start() {
    std::memcpy(h, kInitial, sizeof h);
    pending_size = 0;
    total = 0;
  }
  void Compress(const uint8_t* data, size_t blocks) {
    if (!Sha256CompressFast(h, data, blocks)) Sha256CompressPlain(h, data, blocks);
  }
};

Sha256::Sha256() : state_(new State) { state_->Start(); }
Sha256::~Sha256() = default;

// With 60 bytes pending and 200 new ones, 4 complete the pending block, 192 are compressed in
// place as three blocks and 4 are left pending.
void Sha256::Update(const void* data, size_t n) {
  State& s = *state_;
  const auto* p = static_cast<const uint8_t*>(data);
  s.total += n;
  if (s.pending_size > 0) {
    const size_t take = n < 64 - s.pending_size ? n : 64 - s.pending_size;
    std::memcpy(s.pending + s.pending_size, p, take);
    s.pending_size += take;
    p += take;
    n -= take;
    // Still short of a block: all input is stored, and going on would reset pending_size to 0 at
    // the end.
    if (s.pending_size < 64) return;
    s.Compress(s.pending, 1);
    s.pending_size = 0;
  }
  if (n >= 64) {
    s.Compress(p, n / 64);
    p += n / 64 * 64;
    n %= 64;
  }
  std::memcpy(s.pending, p, n);
  s.pending_size = n;
}

Sha256Digest Sha256::Finish() {
  State& s = *state_;
  const uint64_t bits = s.total * 8;
  uint8_t tail[128] = {};
  std::memcpy(tail, s.pending, s.pending_size);
  tail[s.pending_size] = 0x80;
  // The 0x80 byte and the 8-byte length need nine bytes: 55 pending bytes just fit into one block,
  // 56 need a second.
  const size_t size = s.pending_size < 56 ? 64 : 128;
  // The message length in bits goes big-endian into the last eight bytes: for 3 bytes of input, 24
  // bits, tail[63] is 0x18 and the seven before it are 0.
  for (int i = 0; i < 8; ++i) tail[size - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
  s.Compress(tail, size / 64);
  Sha256Digest d{};
  for (int i = 0; i < 8; ++i) {
    d[4 * i] = static_cast<uint8_t>(s.h[i] >> 24);
    d[4 * i + 1] = static_cast<uint8_t>(s.h[i] >> 16);
    d[4 * i + 2] = static_cast<uint8_t>(s.h[i] >> 8);
    d[4 * i + 3] = static_cast<uint8_t>(s.h[i]);
  }
  // Starts afresh, so the same object can hash another message.
  s.Start();
  return d;
}

Sha256Digest Sha256Of(std::string_view bytes) {
  Sha256 h;
  h.Update(bytes.data(), bytes.size());
  return h.Finish();
}

Text DigestHex(const Sha256Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::optional<Sha256Digest> ParseDigestHex(const Text& hex) {
  // Checked first, so that the indexes 2 * i and 2 * i + 1 below stay within the text.
  if (hex.size() != 64) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  Sha256Digest d{};
  for (size_t i = 0; i < d.size(); ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    // A character that is no hex digit rejects the whole text. Upper and lower case are both
    // taken: "a7" and "A7" give 10 << 4 | 7 = 167.
    if (hi < 0 || lo < 0) return std::nullopt;
    d[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return d;
}

}  // namespace qs::bck
