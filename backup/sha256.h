// SHA-256 through the platform's well-kept implementation: BCrypt on Windows,
// Nettle elsewhere.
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

// 64 lowercase hex digits, and back (nothing for anything else).
Text DigestHex(const Sha256Digest& digest);
std::optional<Sha256Digest> ParseDigestHex(const Text& hex);

}  // namespace qs::bck

#endif  // QS_BACKUP_SHA256_H_
