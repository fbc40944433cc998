// LZRW1-KH block encoder of the bck tool: turns up to 32,768 bytes into one
// block that the restore engine's Lzrw1KHDecompress turns back.
//
// A coded block is a flag byte, then groups of up to 16 items, each group led by
// a big-endian control word whose bits (from bit 15 down) say literal (0) or
// copy/run (1). Copies reach 1..4095 bytes back within the block for 3..18
// bytes; runs repeat one byte 16..4111 times. Nothing is carried from one block
// to the next. When coding does not make the block smaller it is stored: the
// flag 0x80 and the bytes as they are.
#ifndef QS_TOOLS_BCK_LZRW1KH_ENCODER_H_
#define QS_TOOLS_BCK_LZRW1KH_ENCODER_H_

#include <cstddef>
#include <cstdint>

namespace qs::bck {

// Most input bytes of one block; its stored form (1 + 32,768 bytes) stays
// within the reader's 32,783-byte buffers.
inline constexpr size_t kLzrwBlockInput = 32768;
// Room the output buffer must have: the longest block plus a few bytes of
// scratch that the encoder may use before it gives up on coding.
inline constexpr size_t kLzrwOutputRoom = kLzrwBlockInput + 8;
// Flag byte of a coded block (the reader takes any value but 0x80).
inline constexpr uint8_t kLzrwCodedFlag = 0x00;

// Encodes in[0..n) (1 <= n <= kLzrwBlockInput) into out (kLzrwOutputRoom
// bytes) and returns the block's length, at most n + 1. Keeps no state between
// calls and allocates nothing.
size_t Lzrw1KHCompress(const uint8_t* in, size_t n, uint8_t* out);

}  // namespace qs::bck

#endif  // QS_TOOLS_BCK_LZRW1KH_ENCODER_H_
