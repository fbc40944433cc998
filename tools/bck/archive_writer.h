// The archive writer of the bck tool: makes backup archives that the
// installer's restore engine reads.
//
// An archive is a header (title, TotalSize, HeaderExtra), one file entry per
// input (stored name with a drive prefix, MS-DOS date, data section) and a
// closing int32 0. Data sections are EC2 (zlib blocks of at most 16,384
// decoded bytes, or stored blocks), EC2 with stored blocks only, or ECS
// (LZRW1-KH blocks). Given a volume size, the archive is cut into volumes
// (<name>.BCK, <name>.002, ...) that each end with a "NEXT:DISK" marker; a file
// that does not fit is continued, as a data section of its own, at the start of
// the next volume, over as many volumes as it needs.
//
// The writer reads each input in block-sized pieces and buffers its output, so
// its memory does not grow with the size of the files.
#ifndef QS_TOOLS_BCK_ARCHIVE_WRITER_H_
#define QS_TOOLS_BCK_ARCHIVE_WRITER_H_

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "backup/volume_name.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs::bck {

enum class Coding {
  kEc2,        // zlib blocks, stored blocks where zlib does not help
  kEc2Stored,  // EC2 sections of stored blocks only
  kEcs,        // LZRW1-KH blocks
};

// One file to archive: a file read through the file layer, or bytes in memory.
struct Input {
  Text path;                            // the file; ignored when `contents` is set
  std::optional<std::string> contents;  // the file's bytes, instead of `path`
  Text stored_name;                     // empty: StoredNameFor(path)
  DosTime date = 0;                     // with `contents`; a file's own date otherwise
  std::optional<Coding> coding;         // this entry's coding instead of the archive's
};

struct WriterOptions {
  Coding coding = Coding::kEc2;
  Text title;
  int32_t header_extra = 0;
  // Largest size of one volume file in bytes; 0 makes a single volume.
  int64_t volume_size = 0;
  // Largest size of the first volume, when it differs (disk 1 of a floppy
  // set also holds the set's other files); 0: volume_size.
  int64_t first_volume_size = 0;
  // The deflate level of EC2 blocks: 1..12 where the build codes them with
  // libdeflate, 1..9 (higher ones taken as 9) where it uses zlib; 0: the
  // level that beats `zip -9` within the format's blocks (libdeflate's 10,
  // zlib's 9).
  int zlib_level = 0;
  // Threads that code blocks; the archive is the same for any number.
  int jobs = 1;
};

struct WriteSummary {
  int volumes = 0;         // volume files written
  int64_t total_size = 0;  // the header's TotalSize
  // Each entry's size and SHA-256 as read, in archive order.
  std::vector<EntryDigest> entries;
  std::vector<Text> stored_names;
  // Each volume's size and SHA-256 as written, first volume first.
  std::vector<EntryDigest> volume_digests;
};

// Why an archive could not be written; the message names the file or setting.
class ArchiveWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The smallest volume size the writer accepts.
inline constexpr int64_t kMinVolumeSize = 1024;

// Writes the archive to `first_volume_path` and, with a volume size, its
// continuation volumes beside it (VolumeName). Throws ArchiveWriteError when an
// input cannot be read, a volume cannot be written, or the volume size is too
// small for a header or name. The header's total of inputs over 2 GiB is their
// sum modulo 2^32 (TotalSizeField).
WriteSummary WriteArchive(FileSystem& fs, const Text& first_volume_path,
                          const std::vector<Input>& files, const WriterOptions& options);
WriteSummary WriteArchive(const Text& first_volume_path, const std::vector<Input>& files,
                          const WriterOptions& options);

// The same archive as bytes: one string per volume. Inputs with a path are
// read through `fs`.
std::vector<std::string> WriteArchiveToMemory(const std::vector<Input>& files,
                                              const WriterOptions& options);
std::vector<std::string> WriteArchiveToMemory(FileSystem& fs, const std::vector<Input>& files,
                                              const WriterOptions& options);

// The stored name of a path: "\" separators; an absolute path gets the drive
// prefix "X:\" of the path, or "C:\" when it has no drive ("/tmp/f"); a
// relative path stays relative, as given. "." and ".." parts are dropped so
// that a restore with full paths stays below its target folder.
// "D:\a\b.txt" -> "D:\a\b.txt", "/tmp/f" -> "C:\tmp\f", "dir/f" -> "dir\f",
// "../f" -> "f".
Text StoredNameFor(const Text& path);

}  // namespace qs::bck

#endif  // QS_TOOLS_BCK_ARCHIVE_WRITER_H_
