// ArchiveRestorer: restores backup archives (format in backup/format.h) into a
// folder, following volumes from disk to disk.
//
// The restorer works through the FileSystem it is given and never touches a
// window: the next-disk question goes to on_need_disk (unassigned, it is
// answered with Cancel) and the window's message processing after every data
// block goes through the process_messages hook.
//
// Restore reports every fault in what it returns: each entry's in its result,
// and what ended the restore, the archive's own faults included, in the
// summary's `stop`. An exception that leaves it is one of its handlers'.
//
// An entry whose name is free is written under it directly, and removed again
// when it fails before it is whole and, when a checksum is known, matches; an
// entry that replaces something is written to a temporary file beside its
// target and moved over it only then: a failed, cancelled or cut-short entry
// leaves an existing file as it was and no partial file behind. The move
// replaces a symbolic link or hard link that stands under the entry's name
// instead of writing through it (a new file is never made through one); a link among
// the folders of a full path refuses the entry, as do names that lead outside
// the destination and device names (CON, NUL, COM1, ...).
// The restorer walks the archive; putting its entries on the disk is the
// entry writer's (entry_writer.h).
//
// Restore owns the archive volume and the target file that it opens, for the
// duration of the call. archive_stream is the caller's: read, never closed.
// Restore is not re-entrant. Files are written and every handler is called on
// the calling thread; with Threading::kReadAhead a second thread, which Restore
// starts and ends, reads the volumes and decodes the blocks ahead of it (some
// hundreds of KiB at most), with the same results, events and errors.
#ifndef QS_BACKUP_RESTORER_H_
#define QS_BACKUP_RESTORER_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backup/sha256.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs::bck {

// What went wrong, for callers to act on; the texts are for people.
enum class ErrorKind {
  kUnreadableHeader,  // the archive cannot be opened or its header read
  kDamagedData,       // the entry list or a data section cannot be decoded
  kWriteFailed,       // a file or folder of the destination cannot be written
  kRefusedPath,       // an entry's name may not be written where it points
  kMissingVolume,     // a volume file is not there
  kForeignVolume,     // the volumes do not add up to this archive
  kCancelled,         // the caller stopped the restore
};

// What of the archive did not decode, for damaged data (kDamagedData,
// kForeignVolume): the reason in a form callers can put in their own words.
enum class Damage {
  kUnknown,
  kBadBlock,      // a coded block does not decode
  kBadLayout,     // the archive's records cannot be read (cut short, garbled)
  kNotAsListed,   // a file or volume is not what the checksum list holds
  kNotListed,     // an entry that the checksum list does not hold
  kWrongTotal,    // the files do not add up to the header's total, or end early
};

struct RestoreError {
  ErrorKind kind = ErrorKind::kDamagedData;
  Text subject;  // the entry's target (or stored name), or the archive's or volume's file
  Text reason;   // for people: "Compression error", "cannot create the file: Access denied", ...
  // The system's own text of the call that failed (in the user's language),
  // when one did: "Access denied".
  Text system_text{};
  Damage damage = Damage::kUnknown;
};

// The reasons of the archive's own faults (RestoreError::reason).
inline constexpr char kCannotReadArchive[] = "Cannot read archive";
inline constexpr char kInvalidArchiveType[] = "Invalid archive type";
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kCompressionError[] = "Compression error";

// 0..100.
using Percentage = uint8_t;

enum class RestoreMode { kAll, kNoOverwrite, kNewer, kExisting, kExistingNewer };

// How a restore uses the machine: on the calling thread alone, or with a
// second thread that reads and decodes ahead while the calling one writes.
// kAuto reads ahead where the machine has more than one core and the first
// volume holds more than kReadAheadFrom bytes: for a smaller archive starting
// the thread costs more than it saves.
enum class Threading { kSingle, kReadAhead, kAuto };
inline constexpr int64_t kReadAheadFrom = 256 * 1024;
// kAuto, unless SetDefaultThreading chose for the whole program.
Threading DefaultThreading();
// What restorers made from now on start with.
void SetDefaultThreading(Threading threading);

// One file entry, offered to the caller before it is handled.
struct EntryDecision {
  int index = 0;      // file entries counted from 0, in archive order
  Text stored_name;   // as the archive holds it
  Text target;        // where it goes; the caller may change it
  DosTime date = 0;   // the entry's MS-DOS date-time
  bool restore = false;  // the restore mode's decision; the caller may change it
};

enum class EntryOutcome {
  kWritten,     // the file is in place, whole
  kPassedOver,  // not written: the mode or the caller said so
  kFailed,      // not written: `error` says why; an existing file is untouched
};

struct EntryResult {
  int index = 0;
  Text stored_name;
  Text target;
  DosTime date = 0;
  EntryOutcome outcome = EntryOutcome::kPassedOver;
  int64_t size = 0;  // bytes decoded
  bool dated = false;  // a file written was given `date`
  std::optional<RestoreError> error;
};

struct RestoreSummary {
  // The whole entry list was read, every entry wanted was written and
  // nobody stopped.
  bool succeeded = false;
  int entries = 0;
  int written = 0;
  int passed_over = 0;
  int failed = 0;
  int volumes = 0;
  int32_t total_size = 0;  // the header's
  int64_t decoded = 0;
  // What ended the restore before the end of its entry list, or what was
  // found wrong with the archive as a whole: when every entry was decoded and
  // the header gives a total (not 0), the decoded bytes must add up to it
  // modulo 2^32 (TotalSizeAsStored), or a volume is of another archive or out of order (kForeignVolume)
  // or the single volume is damaged (kDamagedData); the subject is the archive.
  std::optional<RestoreError> stop;
  // The stop is where the archive could no longer be read: its header
  // (kUnreadableHeader), or its entry list outside an entry being written (a
  // record cut short, a bad section of a passed-over entry, a continuation
  // volume, a volume that cannot be opened). The subject is the archive;
  // nothing after it was read.
  bool unreadable = false;
  // The stop is a volume (its subject) that is not what expected_volumes
  // holds at its place; the entries after it were read on.
  bool volume_not_as_listed = false;
};

// What a checksum list says one entry must decode to.
struct EntryDigest {
  int64_t size = 0;
  Sha256Digest digest{};
  // The entry's name as stored; empty: any name.
  Text stored_name = {};
};

// The reason of an entry that is not what the checksum list holds.
inline constexpr char kNotAsListed[] = "does not match the checksum list";

class ArchiveRestorer {
 public:
  explicit ArchiveRestorer(FileSystem& fs) : fs_(fs) {}
  ArchiveRestorer(const ArchiveRestorer&) = delete;
  ArchiveRestorer& operator=(const ArchiveRestorer&) = delete;

  RestoreMode mode = RestoreMode::kAll;
  // Keep the stored folders (below the destination) instead of the file name alone.
  bool full_path = false;
  // After an entry that fails while the archive's framing holds (a block that
  // cannot be decoded, a file that cannot be written), go on with the next
  // entry instead of stopping.
  bool keep_going = false;
  // Each file written is made durable (flushed to the disk) before it is
  // closed and put in place: a caller that records what it wrote may then
  // count on it after a power cut.
  bool flush_files = false;
  // When set, entry i must decode to expected_entries[i] and bear its name;
  // one that does not fails as damaged data and is not put in place, and an
  // archive that ends before the last of them stops the restore (kDamagedData,
  // or kForeignVolume when it spans volumes).
  const std::vector<EntryDigest>* expected_entries = nullptr;
  // When set with expected_entries, volume i (0: the first) must be
  // expected_volumes[i], size and SHA-256, which the restore reads as it
  // goes. A file written under a free name is then not hashed itself: it is
  // checked by the volumes it came from, and reported (on_entry_done, in
  // archive order with the entries after it) once the last of them checked
  // out. When one does not (the summary's stop names it, kForeignVolume for
  // a size of another volume, kDamagedData otherwise) or the restore ends
  // before, each such file is read back and checked against its entry's
  // digest, and removed when it does not match.
  const std::vector<EntryDigest>* expected_volumes = nullptr;
  Threading threading = DefaultThreading();

  // Progress after data blocks and once at the end ("" and 100); false stops
  // the restore after the current block.
  std::function<bool(const Text& file, Percentage percent)> on_progress;
  // Asked at a volume marker, again until volume `disk` exists; false stops.
  // Not assigned: the restore stops there.
  std::function<bool(uint16_t disk)> on_need_disk;
  // Opens volume `disk` (2 or more) once on_need_disk said it is there: the
  // file it is read from (one the caller already read and checked, say);
  // null, or not assigned: the volume's file `name`.
  std::function<std::unique_ptr<File>(uint16_t disk, const Text& name)> open_volume;
  // Per file entry (the writer's own list excepted), after the mode decided.
  std::function<void(EntryDecision& entry)> on_entry;
  // Per file entry, once its handling is over.
  std::function<void(const EntryResult& result)> on_entry_done;
  // Called after every data block: the window processes its pending messages.
  std::function<void()> process_messages;
  // The in-memory archive read for the archive name ":STREAM", from its
  // current position. Not owned; never closed.
  File* archive_stream = nullptr;

  // Restores the archive whose first volume is `archive` (":STREAM" for
  // archive_stream) into `dest` (empty: every file to its stored path).
  // An archive that cannot be opened or whose header cannot be read stops it
  // with kUnreadableHeader, an entry list that cannot be followed with
  // kDamagedData (or kMissingVolume): both `unreadable` in the summary.
  // Throws only what a handler throws, once the entry being written is
  // dropped.
  RestoreSummary Restore(const Text& archive, const Text& dest);

  // The header's total size of the archive last opened, and the bytes
  // decoded since.
  int32_t total_size() const { return total_size_; }
  int64_t done_size() const { return done_size_; }

 private:
  class Run;
  friend class Run;

  FileSystem& fs_;
  int32_t total_size_ = 0;
  int64_t done_size_ = 0;
};

// DoneSize x 100 / TotalSize in 64 bits, clamped to 0..100; TotalSize read as
// stored (TotalSizeAsStored: a set over 2 GiB has one that reads negative);
// 100 when it is 0 (no 100 % mark: everything counts as done).
Percentage PercentOf(int64_t done, int32_t total);

// The name a restore without full paths (the installation's) gives the entry
// stored as `stored`: what follows its last "\", "/" or ":".
Text RestoredName(const Text& stored);

// Why `name`, one part of a stored path, cannot be restored on Windows ("is a
// device name", "holds ?, which Windows names cannot"); empty when it can.
// The restore itself refuses a part that names no file (empty, "." or "..")
// and a device name; Windows refuses a control character, any of <>:"/\|?*
// and a name ending in a dot or a blank.
Text NameFault(const Text& name);

}  // namespace qs::bck

#endif  // QS_BACKUP_RESTORER_H_
