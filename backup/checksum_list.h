// The checksum list that `bck create` writes beside an archive (<name>.SUM),
// since the archive format itself has none: each volume's size and SHA-256,
// then each entry's decoded size and SHA-256, in archive order.
//
// A Windows-1252 text file, lines ended by CR LF:
//   BCK SHA-256 1
//   volume <bytes> <64 hex digits> <file name>
//   entry <bytes> <64 hex digits> <stored name>
// The names come last and run to the line's end; they are for people, a
// reader goes by the order (volume i is VolumeName(first, i)).
#ifndef QS_BACKUP_CHECKSUM_LIST_H_
#define QS_BACKUP_CHECKSUM_LIST_H_

#include <optional>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "backup/sha256.h"
#include "common/fs.h"
#include "common/signatures.h"
#include "common/text.h"

namespace qs::bck {

struct ChecksumList {
  struct Volume {
    Text name;
    EntryDigest digest;
  };
  struct Entry {
    Text stored_name;
    EntryDigest digest;
  };
  std::vector<Volume> volumes;
  std::vector<Entry> entries;

  std::vector<EntryDigest> EntryDigests() const;
  std::vector<EntryDigest> VolumeDigests() const;
};

std::string FormatChecksumList(const ChecksumList& list);
// Nothing when `text` is not a checksum list of this format.
std::optional<ChecksumList> ParseChecksumList(const std::string& text);

// The size and SHA-256 of a whole file; nothing when it cannot be read.
std::optional<EntryDigest> DigestOfFile(FileSystem& fs, const Text& path);

// How a volume's file stands against its line in the checksum list.
enum class VolumeMatch {
  kMatches,     // its size, and its bytes when they were read
  kMissing,     // no file of that name
  kWrongSize,   // a volume of another archive, or of this one out of order
  kWrongBytes,  // the size, other bytes: damaged, or another set's of that size
  kUnreadable,  // there, but it cannot be opened or read
};
// How much of the volume is looked at: its size, or every byte.
enum class VolumeRead { kSize, kWhole };

// Checks the file `path` against `want`, its volume's line in the checksum
// list. With `held`, a volume read whole is read into memory and, when it
// matches, left there (a disk is read once: checked, then restored from
// what was read); `held` is left as it was otherwise.
VolumeMatch MatchVolume(FileSystem& fs, const Text& path, const EntryDigest& want, VolumeRead read,
                        std::string* held = nullptr);

// Reads the whole of a small file (a checksum list, a signature) into `bytes`;
// false when it is missing, unreadable or larger than `limit`.
bool ReadSmallFile(FileSystem& fs, const Text& path, int64_t limit, std::string* bytes);

// How a checksum list stands against the vendor's signature beside it
// (ChecksumSignatureName).
struct ListSignature {
  enum class State {
    kUnsigned,    // no signature beside the list
    kHolds,       // signed by `signer`, and the list is what was signed
    kBroken,      // the list was changed after signing, or the signature is damaged
    kNotChecked,  // the platform could not check it
  };
  State state = State::kUnsigned;
  Certificate signer;
};
// Checks the signature file `signature_path` against `list`, the list's bytes
// as read. A signer that signed attributes must have signed the list's own
// SHA-256 among them.
ListSignature CheckListSignature(FileSystem& fs, SignatureVerifier& verifier, const Text& signature_path,
                                 const std::string& list);

}  // namespace qs::bck

#endif  // QS_BACKUP_CHECKSUM_LIST_H_
