// SHA-256 of the checksum lists, the same code on every platform: with the
// processor's SHA instructions where it has them (x86 SHA extensions), in
// plain C++ otherwise. Windows' own (BCrypt) runs at a fraction of that speed
// on the older Windows versions and under Wine, and would bound the restore.
#ifndef QS_BACKUP_SHA256_H_
#define QS_BACKUP_SHA256_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace qs::bck {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, size_t n);
  // The digest of everything given so far; the hash starts over afterwards.
  Sha256Digest Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Sha256Digest Sha256Of(std::string_view bytes);

// The block function over `blocks` whole 64-byte blocks: in plain C++, and
// with the SHA instructions (false, nothing done, where the processor has
// none). Sha256 takes the second where it can; both are here for the tests.
void Sha256CompressPlain(uint32_t state[8], const uint8_t* data, size_t blocks);
bool Sha256CompressFast(uint32_t state[8], const uint8_t* data, size_t blocks);

// 64 lowercase hex digits, and back (nothing for anything else).
Text DigestHex(const Sha256Digest& digest);
std::optional<Sha256Digest> ParseDigestHex(const Text& hex);

}  // namespace qs::bck

#endif  // QS_BACKUP_SHA256_H_
