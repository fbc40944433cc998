/*
 * Writes and reads the text form of a checksum list, and checks files on disk against it.
 * Formatting and parsing mirror each other line by line, and a parsed volume line supplies the
 * digest that MatchVolume compares a file with. The file checks go from cheap to costly: presence,
 * then size, then the bytes, hashed in blocks or held in memory. The signature check works on the
 * list's raw bytes, so it needs the text as read, not a list parsed and formatted again.
 */
#include "backup/checksum_list.h"

#include <memory>

namespace qs::bck {

namespace {

constexpr char kFirstLine[] = "BCK SHA-256 1";

// "<bytes> <hex> <name>" after the line's keyword.
std::optional<std::pair<EntryDigest, Text>> ParseFields(const std::string& rest) {
  size_t sp1 = rest.find(' ');
  // At most 18 digits, so the sum below stays under 10^18 and cannot overflow an int64_t. A
  // leading blank, meaning no digits, is refused too.
  if (sp1 == std::string::npos || sp1 == 0 || sp1 > 18) return std::nullopt;
  int64_t size = 0;
  for (size_t i = 0; i < sp1; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    size = size * 10 + (rest[i] - '0');
  }
  // With "5 <64 hex> a", sp1 is 1: the digest fills 2 to 65, the blank is at 66 and the name
  // starts at 67. The length test comes first so that rest[sp1 + 65] exists; an empty name passes.
  if (rest.size() < sp1 + 1 + 64 + 1 || rest[sp1 + 65] != ' ') return std::nullopt;
  auto digest = ParseDigestHex(rest.substr(sp1 + 1, 64));
  if (!digest) return std::nullopt;
  return std::make_pair(EntryDigest{size, *digest}, rest.substr(sp1 + 66));
}

// The size and SHA-256 of what is left to read of `f`.
std::optional<EntryDigest> DigestOfRest(File& f) {
  Sha256 sha;
  EntryDigest d;
  std::unique_ptr<char[]> buf(new char[1 << 16]);
  for (;;) {
    int64_t got = f.Read(buf.get(), 1 << 16);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    sha.Update(buf.get(), static_cast<size_t>(got));
    d.size += got;
  }
  d.digest = sha.Finish();
  return d;
}

}  // namespace

std::vector<EntryDigest> ChecksumList::VolumeDigests() const {
  std::vector<EntryDigest> out;
  for (const Volume& v : volumes) out.push_back(v.digest);
  return out;
}

std::vector<EntryDigest> ChecksumList::EntryDigests() const {
  std::vector<EntryDigest> out;
  for (const Entry& e : entries) {
    out.push_back(e.digest);
    // The parser puts the name in the entry, not in its digest, so it is copied over here.
    out.back().stored_name = e.stored_name;
  }
  return out;
}

std::string FormatChecksumList(const ChecksumList& list) {
  std::string out = std::string(kFirstLine) + "\r\n";
  for (const ChecksumList::Volume& v : list.volumes) {
    out += "volume " + std::to_string(v.digest.size) + " " + DigestHex(v.digest.digest) + " " + v.name + "\r\n";
  }
  for (const ChecksumList::Entry& e : list.entries) {
    out += "entry " + std::to_string(e.digest.size) + " " + DigestHex(e.digest.digest) + " " + e.stored_name +
           "\r\n";
  }
  return out;
}

std::optional<ChecksumList> ParseChecksumList(const std::string& text) {
  ChecksumList list;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line feed still counts; pos then passes the end and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Lines ended by a bare LF are therefore read as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      if (line != kFirstLine) return std::nullopt;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    if (line.starts_with("volume ")) {
      if (!list.entries.empty()) return std::nullopt;  // volumes come first
      auto f = ParseFields(line.substr(7));
      if (!f) return std::nullopt;
      list.volumes.push_back({f->second, f->first});
    } else if (line.starts_with("entry ")) {
      auto f = ParseFields(line.substr(6));
      if (!f) return std::nullopt;
      list.entries.push_back({f->second, f->first});
    } else {
      return std::nullopt;
    }
  }
  // Empty text never clears `first`. A list without entries passes, one without volumes does not.
  if (first || list.volumes.empty()) return std::nullopt;
  return list;
}

std::optional<EntryDigest> DigestOfFile(FileSystem& fs, const Text& path) {
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kDenyWrite);
  if (!f) return std::nullopt;
  return DigestOfRest(*f);
}

VolumeMatch MatchVolume(FileSystem& fs, const Text& path, const EntryDigest& want, VolumeRead read,
                        std::string* held) {
  if (!fs.FileExists(path)) return VolumeMatch::kMissing;
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kDenyWrite);
  if (!f) return VolumeMatch::kUnreadable;
  const int64_t size = f->Size();
  if (size < 0) return VolumeMatch::kUnreadable;
  // A wrong size settles the matter before a byte is read.
  if (size != want.size) return VolumeMatch::kWrongSize;
  if (read == VolumeRead::kSize) return VolumeMatch::kMatches;
  if (held != nullptr) {
    // Read into a local string, so that `held` stays untouched on every failure below.
    std::string bytes(static_cast<size_t>(size), '\0');
    for (size_t got = 0; got < bytes.size();) {
      const int64_t n = f->Read(bytes.data() + got, bytes.size() - got);
      // A read may bring less than asked, hence the loop; an end before `size` bytes counts as
      // unreadable here.
      if (n <= 0) return VolumeMatch::kUnreadable;
      got += static_cast<size_t>(n);
    }
    if (Sha256Of(bytes) != want.digest) return VolumeMatch::kWrongBytes;
    *held = std::move(bytes);
    return VolumeMatch::kMatches;
  }
  std::optional<EntryDigest> whole = DigestOfRest(*f);
  if (!whole) return VolumeMatch::kUnreadable;
  // Grown or shrunk since its size was taken: not the volume it was.
  if (whole->size != want.size) return VolumeMatch::kWrongSize;
  return whole->digest == want.digest ? VolumeMatch::kMatches : VolumeMatch::kWrongBytes;
}

bool ReadSmallFile(FileSystem& fs, const Text& path, int64_t limit, std::string* bytes) {
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kDenyWrite);
  if (!f) return false;
  const int64_t size = f->Size();
  // Checked before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // `limit` bytes is accepted.
  if (size < 0 || size > limit) return false;
  // From here on `bytes` is overwritten, even when the result is false.
  bytes->assign(static_cast<size_t>(size), '\0');
  for (size_t got = 0; got < bytes->size();) {
    const int64_t n = f->Read(bytes->data() + got, bytes->size() - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  char more;
  // Only a clean end of file gives 0: a file that grew since Size, or a failed read, returns
  // false.
  return f->Read(&more, 1) == 0;
}

ListSignature CheckListSignature(FileSystem& fs, SignatureVerifier& verifier, const Text& signature_path,
                                 const std::string& list) {
  using State = ListSignature::State;
  ListSignature result;
  if (!fs.FileExists(signature_path)) return result;
  // A signature with its certificates takes a few kilobytes.
  std::string signature;
  // A signature file that exists but cannot be read, or exceeds 1 MiB, counts as broken, not as
  // unsigned.
  if (!ReadSmallFile(fs, signature_path, 1 << 20, &signature)) {
    result.state = State::kBroken;
    return result;
  }
  DetachedSignature checked = verifier.CheckDetached(signature, list);
  if (checked.check == DetachedSignature::Check::kNotChecked) {
    result.state = State::kNotChecked;
    return result;
  }
  // Set ahead, so that each early return below reports a broken signature.
  result.state = State::kBroken;
  if (checked.check != DetachedSignature::Check::kHolds) return result;
  if (checked.signed_attributes) {
    // The attribute's value: a DER OCTET STRING of the 32 bytes.
    const Sha256Digest digest = Sha256Of(list);
    // Tag 0x04 and length 0x20 (32), then the digest: 34 bytes that must match exactly.
    std::string want = "\x04\x20";
    want.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    if (checked.message_digest != want) return result;
  }
  result.state = State::kHolds;
  result.signer = std::move(checked.signer);
  return result;
}

}  // namespace qs::bck
