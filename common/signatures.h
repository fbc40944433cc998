// The vendor's signatures, as the platform reads them: the Authenticode
// signature a program carries, and the detached CMS (PKCS#7) signature
// beside each checksum list of an installation set (X.SUM.p7s, made by
// scripts/sign.sh). The platform does the cryptography (crypt32 on Windows,
// OpenSSL's library on Linux); what must be present and what must match is
// decided by the callers (backup/checksum_list.h, assist/set_check.h).
#ifndef QS_COMMON_SIGNATURES_H_
#define QS_COMMON_SIGNATURES_H_

#include <memory>
#include <optional>
#include <string>

#include "common/fs.h"
#include "common/text.h"

namespace qs {

// A signer's certificate. Two signers are the same when their encoded
// certificates are the same bytes; the subject is for people.
struct Certificate {
  std::string encoded;  // DER
  Text subject;         // "CN=..., O=..."
};

// What the platform found of a detached signature over some content.
struct DetachedSignature {
  enum class Check {
    kHolds,       // one signer, whose signature verifies
    kBroken,      // not a signature, several signers, or it does not verify
    kNotChecked,  // the platform could not check it (no library...)
  };
  Check check = Check::kNotChecked;
  Certificate signer;  // with kHolds
  // A signer that signed attributes signed their digest of the content (the
  // messageDigest attribute) rather than the content. Some platforms (Wine's
  // crypt32) verify the signature over the attributes without comparing that
  // digest with the content's: the caller compares `message_digest` (the
  // attribute's value as encoded: a DER OCTET STRING) with the content's
  // SHA-256 itself.
  bool signed_attributes = false;
  std::string message_digest;
};

class SignatureVerifier {
 public:
  virtual ~SignatureVerifier() = default;
  // The certificate of the Authenticode signature that the program file
  // `path` carries; nothing when it carries none or it cannot be read.
  virtual std::optional<Certificate> ProgramSigner(const Text& path) = 0;
  // Checks `signature`, a DER-encoded detached CMS signature, over `content`.
  // Whose certificate it is, is not judged here (no chain, no trust).
  virtual DetachedSignature CheckDetached(const std::string& signature, const std::string& content) = 0;
};

// The platform's verifier (win32/, posix/).
std::unique_ptr<SignatureVerifier> NewSignatureVerifier();

// Whether the Windows program `path` carries an Authenticode signature: its
// PE header names a certificate table. Read as plain bytes: a file that is
// not a Windows program carries none. A program that cannot be opened at all
// (no path, missing, locked by another program) is unreadable: setup.exe
// cannot tell then whether it is signed, and must not take it as unsigned.
enum class ProgramSignature { kNone, kCarried, kUnreadable };
ProgramSignature CarriesProgramSignature(FileSystem& fs, const Text& path);

}  // namespace qs

#endif  // QS_COMMON_SIGNATURES_H_
