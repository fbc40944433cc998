// Reading archive volumes and the data sections inside them.
//
// VolumeReader buffers one volume (64 KiB at a time) and raises ArchiveError
// "Stream read error" when a record is cut short. SectionReader decodes or passes over one
// data section (framed and coded as backup/blocks.h says) through fixed
// buffers that it allocates once, so a restore's memory does not depend on
// the archive. It reads through a BlockSource: VolumeSource reads and
// decodes on the calling thread, ReadAhead (backup/read_ahead.h) on a thread
// of its own. None of them owns the volume or the target file.
#ifndef QS_BACKUP_SECTIONS_H_
#define QS_BACKUP_SECTIONS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "backup/blocks.h"
#include "backup/restorer.h"
#include "backup/sha256.h"
#include "common/error.h"
#include "common/fs.h"

namespace qs::bck {

// The archive's framing cannot be followed any further (or its header not be
// read): raised by the readers below and caught by the restore, which turns
// it into its summary's stop. what() is one of restorer.h's reason texts.
class ArchiveError : public Error {
 public:
  ArchiveError(ErrorKind kind, const char* what) : Error(what), kind_(kind) {}
  ErrorKind kind() const { return kind_; }

 private:
  ErrorKind kind_;
};

class VolumeReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Reads `file` from its current position; `file` must outlive the reader.
  explicit VolumeReader(File& file);
  VolumeReader(const VolumeReader&) = delete;
  VolumeReader& operator=(const VolumeReader&) = delete;

  // Reads exactly n bytes; raises "Stream read error" when fewer are left.
  void Read(void* buf, size_t n);
  int32_t ReadInt32();
  // Moves on n bytes (0 or more) without reading them; a position past the
  // end shows at the next read.
  void Skip(size_t n);
  // Moves the file back to the position of the first byte not consumed, so
  // that its owner sees it stand right after what was read.
  void GiveBack();
  // The position in the file of the first byte not consumed (what GiveBack
  // would leave), from what was read and passed over; no call on the file.
  int64_t Tell() const { return start_ + consumed_; }
  // Moves to `position` of the file, dropping what is buffered; raises
  // "Stream read error" when the file cannot take it.
  void SkipTo(int64_t position);

  // From now on every byte of the file goes through a SHA-256 as it is
  // read; what is passed over is read too, and the reader only moves on.
  // For a reader that has read nothing yet, of a file that stands at its
  // start: the digest is then the whole file's.
  void HashEveryByte();
  // Reads the rest of the file: its size and, when HashEveryByte was
  // called, its SHA-256. Nothing when it cannot be read to its end. The
  // reader is of no further use.
  std::optional<EntryDigest> Finish();

 private:
  void Fill();
  // Reads on to `position` (a hashing reader does not seek).
  void ReadOnTo(int64_t position);

  File* file_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
  int64_t start_ = 0;     // the file's position when the reader was made
  int64_t consumed_ = 0;  // bytes read or passed over since
  std::unique_ptr<Sha256> hash_;  // with HashEveryByte
};

// What a section reader asks of the restore it serves.
class SectionListener {
 public:
  virtual ~SectionListener() = default;
  // Tested before every block: false ends the section there.
  virtual bool Continuing() = 0;
  // After every block: the window's messages, then, with `progress_step`, a
  // progress step of `decoded` bytes.
  virtual void BlockDone(int64_t decoded, bool progress_step) = 0;
};

class SectionReader;

// Where the entry list and the sections' blocks are read from: a volume read
// on the restore's own thread (VolumeSource), or one read and decoded ahead by
// another thread (backup/read_ahead.h). Both give the same bytes, results and
// faults at the same places.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Reads exactly n bytes of the entry list or of a section's framing;
  // raises ArchiveError "Stream read error" when fewer are left.
  virtual void Read(void* buf, size_t n) = 0;
  int32_t ReadInt32();
  // A section body begins: its blocks will be restored, or passed over.
  virtual void BeginSection(bool restore) { (void)restore; }
  // The rest of the section's blocks will be passed over.
  virtual void PassOverRest() {}
  // Passes over the n bytes of the block whose length was just read.
  virtual void SkipBlock(size_t n) = 0;
  // Reads the n bytes of the block whose length was just read, decodes them
  // and writes what they decode to into `target`. Returns the bytes written;
  // sets *status when the block cannot be decoded or the target takes fewer
  // bytes (what came before the fault is written).
  virtual size_t RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) = 0;
  // Of a source whose volumes are hashed: after a volume marker's name, or
  // the entry list's closing record, the volume read so far is read to its
  // end: its size and SHA-256, or nothing when it cannot be read.
  virtual std::optional<EntryDigest> EndVolume() = 0;
};

class SectionReader {
 public:
  SectionReader();
  ~SectionReader();
  SectionReader(const SectionReader&) = delete;
  SectionReader& operator=(const SectionReader&) = delete;

  // Reads the 4 signature bytes; raises ArchiveError "Invalid archive type"
  // for anything but "ECS" or "EC2" with its terminating zero.
  static SectionFraming ReadSignature(VolumeReader& in);
  static SectionFraming ReadSignature(BlockSource& in);

  // Reads one section body from `in`. With `restore` the blocks are decoded
  // and written to `target`; without, they are passed over and `target` may
  // be null. Before every block the listener is asked whether to go on; after
  // every block it hears of it, with a progress step for EC2 only while
  // restoring and for ECS always (a skipped block counting 0 bytes, as
  // nothing was decoded). A block that cannot be decoded, or a target that
  // takes fewer bytes, ends the writing with what came before it written:
  // with `finish` the rest of the section is then passed over so that the
  // entry list can go on; without, the section ends there. A block length
  // beyond the limits always ends the section (kBroken). `*decoded` receives
  // the bytes written.
  SectionStatus ReadBody(SectionListener& listener, SectionFraming framing, VolumeReader& in, File* target,
                         bool restore, bool finish, int64_t* decoded);
  SectionStatus ReadBody(SectionListener& listener, SectionFraming framing, BlockSource& in, File* target,
                         bool restore, bool finish, int64_t* decoded);

  // ReadSignature then ReadBody, without finishing after a fault.
  SectionStatus ReadDataSection(SectionListener& listener, VolumeReader& in, File* target, bool restore) {
    int64_t decoded = 0;
    return ReadBody(listener, ReadSignature(in), in, target, restore, false, &decoded);
  }

  // Decodes one block of n bytes at `data` (InputBuffer() or the caller's)
  // into `target` (BlockDecoder::DecodeInto, on the calling thread): what
  // BlockSource::RestoreBlock does once the bytes are read.
  size_t DecodeBlock(BlockCoding coding, const uint8_t* data, size_t n, File& target, SectionStatus* status);

  // A buffer of at least kEcsBlockMax bytes for a block's coded bytes, valid
  // as long as the reader; VolumeSource reads into it.
  uint8_t* InputBuffer();

 private:
  struct Buffers;
  std::unique_ptr<Buffers> b_;
};

// A volume read on the calling thread, block by block, decoded by `sections`.
class VolumeSource final : public BlockSource {
 public:
  VolumeSource(VolumeReader& in, SectionReader& sections) : in_(&in), sections_(&sections) {}
  void Read(void* buf, size_t n) override { in_->Read(buf, n); }
  void SkipBlock(size_t n) override { in_->Skip(n); }
  size_t RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) override;
  std::optional<EntryDigest> EndVolume() override { return in_->Finish(); }

 private:
  VolumeReader* in_;
  SectionReader* sections_;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_SECTIONS_H_
