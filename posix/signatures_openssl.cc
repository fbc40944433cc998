// The vendor's signatures through OpenSSL's library: a detached CMS
// signature is verified with CMS_verify (which also compares the digest that
// signed attributes hold with the content's). The signer's certificate is
// not judged here: no chain, no trust store. Programs' Authenticode
// signatures are not read on this platform.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/x509.h>

#include <memory>

#include "common/cp1252.h"
#include "common/signatures.h"

namespace qs {

namespace {

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct CmsFree {
  void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct SignersFree {
  void operator()(STACK_OF(X509) * s) const { sk_X509_free(s); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

Bio MemoryBio(const std::string& bytes) {
  return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

Certificate Describe(X509* cert) {
  Certificate c;
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  if (n > 0) c.encoded.assign(reinterpret_cast<const char*>(der), static_cast<size_t>(n));
  OPENSSL_free(der);
  // "CN=..., O=...", UTF-8 characters as they are.
  Bio out(BIO_new(BIO_s_mem()));
  const unsigned long flags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  if (out && X509_NAME_print_ex(out.get(), X509_get_subject_name(cert), 0, flags) >= 0) {
    char* text = nullptr;
    const long len = BIO_get_mem_data(out.get(), &text);
    if (len > 0) c.subject = FromUtf8(std::string(text, static_cast<size_t>(len)));
  }
  return c;
}

class OpenSslVerifier final : public SignatureVerifier {
 public:
  std::optional<Certificate> ProgramSigner(const Text&) override { return std::nullopt; }

  DetachedSignature CheckDetached(const std::string& signature, const std::string& content) override {
    DetachedSignature result;
    result.check = DetachedSignature::Check::kBroken;
    Bio in = MemoryBio(signature), data = MemoryBio(content);
    if (!in || !data) {
      result.check = DetachedSignature::Check::kNotChecked;
      return result;
    }
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(in.get(), nullptr));
    if (!cms || sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms.get())) != 1) return result;
    if (CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
      return result;
    }
    std::unique_ptr<STACK_OF(X509), SignersFree> signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) != 1) return result;
    result.check = DetachedSignature::Check::kHolds;
    result.signer = Describe(sk_X509_value(signers.get(), 0));
    return result;
  }
};

}  // namespace

std::unique_ptr<SignatureVerifier> NewSignatureVerifier() { return std::make_unique<OpenSslVerifier>(); }

}  // namespace qs
