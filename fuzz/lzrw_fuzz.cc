// libFuzzer target for LZRW1-KH: the restore engine's decoder on any block
// (it must stay inside its buffers, which are sized exactly so that the
// address sanitizer sees one byte too far), and the bck encoder's round trip
// (every input must decode back to itself within the block limits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "backup/format.h"
#include "backup/lzrw1kh.h"
#include "tools/bck/lzrw1kh_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qs::bck;
  if (size > kEcsBlockMax) size = kEcsBlockMax;

  // Decode the input as a block, from a buffer of exactly its size.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  std::unique_ptr<uint8_t[]> out(new uint8_t[kEcsBlockMax + kLzrwSlack]);
  LzrwResult r = Lzrw1KHDecompress(block.get(), size, out.get(), kEcsBlockMax);
  if (r.length > kEcsBlockMax) abort();

  // Encode the input and decode it again.
  size_t n = size < kLzrwBlockInput ? size : kLzrwBlockInput;
  if (n == 0) return 0;
  std::unique_ptr<uint8_t[]> coded(new uint8_t[kLzrwOutputRoom]);
  size_t len = Lzrw1KHCompress(data, n, coded.get());
  if (len == 0 || len > n + 1 || len > kEcsBlockMax) abort();
  r = Lzrw1KHDecompress(coded.get(), len, out.get(), kEcsBlockMax);
  if (r.status != LzrwStatus::kOk || r.length != n || std::memcmp(out.get(), data, n) != 0) abort();
  return 0;
}
