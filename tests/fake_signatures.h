// A signature platform for the tests: it signs by writing down who signed
// and the SHA-256 of what was signed, and checks that; programs are signed
// by naming them.
#ifndef QS_TESTS_FAKE_SIGNATURES_H_
#define QS_TESTS_FAKE_SIGNATURES_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "backup/sha256.h"
#include "common/signatures.h"

namespace qs::testing {

// The first 512 bytes of a Windows program: its PE header (`magic` 0x10B for
// PE32, 0x20B for PE32+) with `directories` data directories, the
// certificate table (directory 4) at `offset` with `size` bytes. A program
// with a table carries a signature.
inline std::string ProgramImage(uint16_t magic, uint32_t directories, uint32_t offset, uint32_t size) {
  std::string b(0x200, '\0');
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'M';
  b[1] = 'Z';
  put32(0x3C, 0x80);
  b.replace(0x80, 4, std::string("PE\0\0", 4));
  const size_t optional = 0x80 + 24;
  b[optional] = static_cast<char>(magic & 0xFF);
  b[optional + 1] = static_cast<char>(magic >> 8);
  const size_t count = optional + (magic == 0x20B ? 108 : 92);
  put32(count, directories);
  put32(count + 4 + 32, offset);
  put32(count + 4 + 36, size);
  return b;
}

class FakeSignatures final : public SignatureVerifier {
 public:
  // A signature of `content` by `signer`, without signed attributes: it
  // holds for that content only.
  static std::string Sign(const Certificate& signer, const std::string& content) {
    return "SIG\n" + signer.encoded + "\n" + signer.subject + "\n" + bck::DigestHex(bck::Sha256Of(content));
  }
  // A signature over signed attributes whose messageDigest is the SHA-256 of
  // `digested`: the platform checks the attributes only (as Wine's crypt32
  // does), so it holds whatever content it is checked against.
  static std::string SignAttributes(const Certificate& signer, const std::string& digested) {
    return "ATTR\n" + signer.encoded + "\n" + signer.subject + "\n" + bck::DigestHex(bck::Sha256Of(digested));
  }

  // The signer of each signed program, by its path.
  std::map<Text, Certificate> programs;
  // False: the platform cannot check anything (no library).
  bool available = true;

  std::optional<Certificate> ProgramSigner(const Text& path) override {
    auto it = programs.find(path);
    if (!available || it == programs.end()) return std::nullopt;
    return it->second;
  }

  DetachedSignature CheckDetached(const std::string& signature, const std::string& content) override {
    DetachedSignature result;
    if (!available) return result;
    result.check = DetachedSignature::Check::kBroken;
    std::string fields[4];
    size_t at = 0;
    for (std::string& field : fields) {
      if (at > signature.size()) return result;
      const size_t end = std::min(signature.find('\n', at), signature.size());
      field = signature.substr(at, end - at);
      at = end + 1;
    }
    const std::optional<bck::Sha256Digest> digest = bck::ParseDigestHex(fields[3]);
    if (!digest || (fields[0] != "SIG" && fields[0] != "ATTR")) return result;
    if (fields[0] == "SIG" && *digest != bck::Sha256Of(content)) return result;
    if (fields[0] == "ATTR") {
      result.signed_attributes = true;
      result.message_digest = std::string("\x04\x20") + std::string(digest->begin(), digest->end());
    }
    result.check = DetachedSignature::Check::kHolds;
    result.signer = {fields[1], fields[2]};
    return result;
  }
};

}  // namespace qs::testing

#endif  // QS_TESTS_FAKE_SIGNATURES_H_
