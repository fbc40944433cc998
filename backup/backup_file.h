// TBackupFile: the archive component that restores backup archives (format in
// backup/format.h) into a folder, following volumes from disk to disk.
//
// The component works through a FileSystem (the machine's by default) and
// never touches a window: the two boxes it shows when no handler is assigned
// go through BackupBoxes, and the window's message processing after every data
// block goes through the ProcessMessages hook. Without boxes the error report
// is dropped and the next-disk question is answered with Cancel, so the
// component runs headless.
//
// Restore owns the archive volume and the target file that it opens, for the
// duration of the call. ArchiveStream is the caller's: it is read, never closed.
// Restore is not re-entrant; everything runs on the calling thread, and every
// event handler is called on it.
#ifndef QS_BACKUP_BACKUP_FILE_H_
#define QS_BACKUP_BACKUP_FILE_H_

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "common/fs.h"
#include "common/text.h"

namespace qs::bck {

class TBackupFile;

// The component's exception: what() is one of the English texts below.
class EBackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Messages of EBackupError.
inline constexpr char kCannotReadArchive[] = "Cannot read archive";
inline constexpr char kInvalidArchiveType[] = "Invalid archive type";
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kStreamWriteError[] = "Stream write error";

// Error codes that a restore reports at its end (ReportError).
inline constexpr int32_t kErrorCannotReadFile = 1;
inline constexpr int32_t kErrorCompression = 6;

// 0..100.
using TPercentage = uint8_t;

enum TBackupMode : uint8_t { bmAll, bmIncremental };
enum TRestoreMode : uint8_t { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };
enum TCompressionLevel : uint8_t { clFastest, clNone, clDefault, clMax };

// Progress after data blocks and once at the end ("" and 100). Clearing
// Continue stops the restore after the current block.
using TProgressEvent =
    std::function<void(TBackupFile& Sender, const Text& Filename, TPercentage Percent, bool& Continue)>;
// Asked at a volume marker, again until volume DiskID exists. Clearing
// Continue stops the restore.
using TNeedDiskEvent = std::function<void(TBackupFile& Sender, uint16_t DiskID, bool& Continue)>;
// Per file entry, after the restore mode has decided: may change the target
// path and the decision. FA is the entry's MS-DOS date-time.
using TRestoreFileEvent =
    std::function<void(TBackupFile& Sender, Text& Filename, int32_t FA, bool& DoRestore)>;
// The error report at the end of a restore, in place of the error box.
using TBackupErrorEvent = std::function<void(TBackupFile& Sender, int32_t Error, const Text& ErrString)>;

// The two boxes the component shows when no handler is assigned.
class BackupBoxes {
 public:
  virtual ~BackupBoxes() = default;
  // Modal error box with `text` and OK.
  virtual void ShowError(const Text& text) = 0;
  // Modal information box with `text` ("Please insert disk 2 and click OK to
  // continue."), OK and Cancel. True for OK.
  virtual bool AskNextDisk(const Text& text) = 0;
};

// The text of an error code, "" for codes without one.
Text ErrorText(int32_t code);

class TBackupFile {
 public:
  explicit TBackupFile(FileSystem& fs = RealFileSystem()) : fs_(&fs) {}
  TBackupFile(const TBackupFile&) = delete;
  TBackupFile& operator=(const TBackupFile&) = delete;

  // --- Published properties. Only RestoreMode, RestoreFullPath and the
  // events take part in a restore; the others are the archive writer's
  // settings, kept and not used.

  // Always "3.00"; assigning it has no effect.
  Text Version() const { return "3.00"; }
  void SetVersion(const Text&) {}
  Text BackupTitle;
  TBackupMode BackupMode() const { return backup_mode_; }
  // Switching to bmIncremental from another mode also sets SetArchiveFlag.
  void SetBackupMode(TBackupMode mode);
  TCompressionLevel CompressionLevel = clFastest;
  TRestoreMode RestoreMode = rmAll;
  int32_t MaxSize = 0;
  bool SetArchiveFlag = false;
  TProgressEvent OnProgress;
  TNeedDiskEvent OnNeedDisk;
  TRestoreFileEvent OnRestoreFile;
  TBackupErrorEvent OnError;
  // Keep the stored folders (below DestFolder) instead of the file name alone.
  bool RestoreFullPath = false;
  bool SaveFileID = false;

  // --- Hooks of the host program.

  // The boxes shown when OnError / OnNeedDisk are not assigned; not owned,
  // may be null (no error box; the next-disk box answers Cancel).
  BackupBoxes* Boxes = nullptr;
  // Called after every data block: the window processes its pending messages.
  std::function<void()> ProcessMessages;

  // --- Run-time state.

  // HeaderExtra, TotalSize and DoneSize are set when a header is read;
  // RestoredCount, ContinueFlag and ErrorCode at the start of each restore;
  // CurrentFile with every file entry (the last one stays).
  int32_t HeaderExtra = 0;
  int32_t RestoredCount = 0;
  int32_t TotalSize = 0;
  // Decoded bytes so far; 64 bits so that no archive can make it wrap.
  int64_t DoneSize = 0;
  Text CurrentFile;
  bool Restoring = false;
  // The Continue argument of OnProgress and OnNeedDisk refers to this field;
  // false ends the restore.
  bool ContinueFlag = false;
  int32_t ErrorCode = 0;
  // The in-memory archive read for the archive name ":STREAM", from its
  // current position. Not owned; never closed.
  File* ArchiveStream = nullptr;

  // Restores the archive whose first volume is `ArchiveName` (":STREAM" for
  // ArchiveStream) into `DestFolder` (empty: every file to its stored path).
  // True when the whole entry list was handled with no error and nobody
  // stopped. False at once, with nothing reported, when the first volume does
  // not exist. Raises EBackupError "Cannot read archive" when the archive
  // cannot be opened or its header read, and lets errors in records that are
  // not being written (a cut-short entry list, a bad section of a skipped
  // entry, a continuation volume) reach the caller.
  bool Restore(const Text& ArchiveName, const Text& DestFolder);

  // Reports `Code` with its text through OnError, or the error box.
  void ReportError(int32_t Code);

  // The file layer the component works through.
  FileSystem& Fs() { return *fs_; }

  // One progress step of `amount` decoded bytes: DoneSize grows and
  // OnProgress hears CurrentFile and the percentage.
  void ProgressStep(int64_t amount);
  // DoneSize x 100 / TotalSize in 64 bits, clamped to 0..100; 100 when
  // TotalSize is 0 or less (no 100 % mark: everything counts as done).
  TPercentage Percent() const;

 private:
  FileSystem* fs_;
  TBackupMode backup_mode_ = bmAll;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_BACKUP_FILE_H_
