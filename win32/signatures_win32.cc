// The vendor's signatures through crypt32: CryptQueryObject for the signer
// of a program's Authenticode signature, the CryptMsg functions for a
// detached CMS signature. crypt32.dll is loaded when first needed, from the
// system folder only, and not imported: a program that never looks at a
// signature never loads it.
#include <windows.h>

#include <wincrypt.h>

#include <memory>

#include "common/cp1252.h"
#include "common/signatures.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The crypt32 functions used here, from the DLL loaded at run time.
class Crypt32 {
 public:
  bool Load() {
    if (library_) return true;
    library_.Reset(LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!library_ && GetLastError() == ERROR_INVALID_PARAMETER) {
      // A Windows 7 without the update that brought the flag: the system
      // folder's file by its full name.
      wchar_t path[MAX_PATH];
      const UINT n = GetSystemDirectoryW(path, MAX_PATH - 13);
      if (n > 0 && n < MAX_PATH - 13) {
        lstrcpyW(path + n, L"\\crypt32.dll");
        library_.Reset(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
      }
    }
    if (!library_) return false;
    bool all = true;
    auto take = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
          reinterpret_cast<void*>(GetProcAddress(library_.get(), name)));
      all = all && fn != nullptr;
    };
    take(query_object, "CryptQueryObject");
    take(msg_open_to_decode, "CryptMsgOpenToDecode");
    take(msg_update, "CryptMsgUpdate");
    take(msg_get_param, "CryptMsgGetParam");
    take(msg_control, "CryptMsgControl");
    take(msg_close, "CryptMsgClose");
    take(open_store, "CertOpenStore");
    take(close_store, "CertCloseStore");
    take(subject_certificate, "CertGetSubjectCertificateFromStore");
    take(free_certificate, "CertFreeCertificateContext");
    take(name_to_str, "CertNameToStrW");
    if (!all) library_.Reset();
    return all;
  }

  void CloseMsg(HCRYPTMSG h) const { msg_close(h); }
  void CloseStore(HCERTSTORE h) const { close_store(h, 0); }
  void FreeCertificate(PCCERT_CONTEXT c) const { free_certificate(c); }

  decltype(&CryptQueryObject) query_object = nullptr;
  decltype(&CryptMsgOpenToDecode) msg_open_to_decode = nullptr;
  decltype(&CryptMsgUpdate) msg_update = nullptr;
  decltype(&CryptMsgGetParam) msg_get_param = nullptr;
  decltype(&CryptMsgControl) msg_control = nullptr;
  decltype(&CryptMsgClose) msg_close = nullptr;
  decltype(&CertOpenStore) open_store = nullptr;
  decltype(&CertCloseStore) close_store = nullptr;
  decltype(&CertGetSubjectCertificateFromStore) subject_certificate = nullptr;
  decltype(&CertFreeCertificateContext) free_certificate = nullptr;
  decltype(&CertNameToStrW) name_to_str = nullptr;

 private:
  win::Library library_;
};

// A crypt32 handle, freed through the loaded DLL when it goes.
template <typename H, void (Crypt32::*Free)(H) const>
class Held {
 public:
  explicit Held(const Crypt32& api, H h = nullptr) : api_(api), h_(h) {}
  ~Held() {
    if (h_ != nullptr) (api_.*Free)(h_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  H get() const { return h_; }
  H* Out() { return &h_; }

 private:
  const Crypt32& api_;
  H h_;
};
using Msg = Held<HCRYPTMSG, &Crypt32::CloseMsg>;
using Store = Held<HCERTSTORE, &Crypt32::CloseStore>;
using Cert = Held<PCCERT_CONTEXT, &Crypt32::FreeCertificate>;

// A parameter of the message that the system sizes, in a buffer aligned for
// the structure it holds; empty when the message has none.
std::unique_ptr<uint64_t[]> MsgParam(const Crypt32& api, HCRYPTMSG msg, DWORD type, DWORD* size) {
  *size = 0;
  if (!api.msg_get_param(msg, type, 0, nullptr, size) || *size == 0) return nullptr;
  auto buf = std::make_unique<uint64_t[]>((*size + 7) / 8);
  if (!api.msg_get_param(msg, type, 0, buf.get(), size)) return nullptr;
  return buf;
}

// The message's one signer's certificate, from `store`; null when the
// message has another count of signers or the certificate is not in it.
PCCERT_CONTEXT SignerCertificate(const Crypt32& api, HCRYPTMSG msg, HCERTSTORE store) {
  DWORD count = 0, size = sizeof count;
  if (!api.msg_get_param(msg, CMSG_SIGNER_COUNT_PARAM, 0, &count, &size) || count != 1) return nullptr;
  std::unique_ptr<uint64_t[]> info = MsgParam(api, msg, CMSG_SIGNER_CERT_INFO_PARAM, &size);
  if (!info) return nullptr;
  return api.subject_certificate(store, kEncoding, reinterpret_cast<PCERT_INFO>(info.get()));
}

Certificate Describe(const Crypt32& api, PCCERT_CONTEXT cert) {
  Certificate c;
  c.encoded.assign(reinterpret_cast<const char*>(cert->pbCertEncoded), cert->cbCertEncoded);
  wchar_t subject[512];
  const DWORD n = api.name_to_str(X509_ASN_ENCODING, &cert->pCertInfo->Subject, CERT_X500_NAME_STR, subject, 512);
  if (n > 1) c.subject = FromWide(std::wstring(subject, n - 1));
  return c;
}

class Crypt32Verifier final : public SignatureVerifier {
 public:
  std::optional<Certificate> ProgramSigner(const Text& path) override {
    if (!api_.Load()) return std::nullopt;
    const std::wstring wide = ToWide(path);
    DWORD encoding = 0, content = 0, format = 0;
    Store store(api_);
    Msg msg(api_);
    if (!api_.query_object(CERT_QUERY_OBJECT_FILE, wide.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                           CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, store.Out(), msg.Out(),
                           nullptr)) {
      return std::nullopt;
    }
    Cert cert(api_, SignerCertificate(api_, msg.get(), store.get()));
    if (cert.get() == nullptr) return std::nullopt;
    return Describe(api_, cert.get());
  }

  DetachedSignature CheckDetached(const std::string& signature, const std::string& content) override {
    DetachedSignature result;
    if (!api_.Load()) return result;
    result.check = DetachedSignature::Check::kBroken;
    Msg msg(api_, api_.msg_open_to_decode(kEncoding, CMSG_DETACHED_FLAG, 0, 0, nullptr, nullptr));
    if (msg.get() == nullptr) {
      result.check = DetachedSignature::Check::kNotChecked;
      return result;
    }
    const auto* sig = reinterpret_cast<const BYTE*>(signature.data());
    const auto* data = reinterpret_cast<const BYTE*>(content.data());
    if (!api_.msg_update(msg.get(), sig, static_cast<DWORD>(signature.size()), TRUE) ||
        !api_.msg_update(msg.get(), data, static_cast<DWORD>(content.size()), TRUE)) {
      return result;
    }
    Store store(api_, api_.open_store(CERT_STORE_PROV_MSG, kEncoding, 0, 0, msg.get()));
    if (store.get() == nullptr) return result;
    Cert cert(api_, SignerCertificate(api_, msg.get(), store.get()));
    if (cert.get() == nullptr ||
        !api_.msg_control(msg.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, cert.get()->pCertInfo)) {
      return result;
    }
    DWORD size = 0;
    if (std::unique_ptr<uint64_t[]> buf = MsgParam(api_, msg.get(), CMSG_SIGNER_AUTH_ATTR_PARAM, &size)) {
      const auto* attributes = reinterpret_cast<const CRYPT_ATTRIBUTES*>(buf.get());
      result.signed_attributes = attributes->cAttr > 0;
      for (DWORD i = 0; i < attributes->cAttr; ++i) {
        const CRYPT_ATTRIBUTE& a = attributes->rgAttr[i];
        if (std::string_view(a.pszObjId) == szOID_RSA_messageDigest && a.cValue == 1) {
          result.message_digest.assign(reinterpret_cast<const char*>(a.rgValue[0].pbData), a.rgValue[0].cbData);
        }
      }
    }
    result.check = DetachedSignature::Check::kHolds;
    result.signer = Describe(api_, cert.get());
    return result;
  }

 private:
  Crypt32 api_;
};

}  // namespace

std::unique_ptr<SignatureVerifier> NewSignatureVerifier() { return std::make_unique<Crypt32Verifier>(); }

}  // namespace qs
