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
};

std::string FormatChecksumList(const ChecksumList& list);
// Nothing when `text` is not a checksum list of this format.
std::optional<ChecksumList> ParseChecksumList(const std::string& text);

// The size and SHA-256 of a whole file; nothing when it cannot be read.
std::optional<EntryDigest> DigestOfFile(FileSystem& fs, const Text& path);

}  // namespace qs::bck

#endif  // QS_BACKUP_CHECKSUM_LIST_H_
