// Reading archive volumes and the data sections inside them.
//
// VolumeReader buffers one volume (64 KiB at a time) and raises "Stream read
// error" when a record is cut short. SectionReader decodes or passes over one
// data section (ECS: LZRW1-KH blocks; EC2: zlib or stored blocks) through
// fixed buffers that it allocates once, so a restore's memory does not depend
// on the archive. Neither owns the volume or the target file.
#ifndef QS_BACKUP_SECTIONS_H_
#define QS_BACKUP_SECTIONS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "backup/backup_file.h"
#include "common/fs.h"

namespace qs::bck {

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

 private:
  void Fill();

  File* file_;
  std::unique_ptr<uint8_t[]> buf_;
  size_t pos_ = 0;
  size_t len_ = 0;
};

class SectionReader {
 public:
  enum class Coding { kEcs, kEc2 };

  SectionReader();
  ~SectionReader();
  SectionReader(const SectionReader&) = delete;
  SectionReader& operator=(const SectionReader&) = delete;

  // Reads the 4 signature bytes; raises "Invalid archive type" for anything
  // but "ECS" or "EC2" with its terminating zero.
  static Coding ReadSignature(VolumeReader& in);

  // Reads one section body from `in`. With `restore` the blocks are decoded
  // and written to `target` (raising "Stream write error" when it takes fewer
  // bytes); without, they are passed over and `target` may be null. Before
  // every block `state.ContinueFlag` is tested; after every block the window
  // processes its messages and a progress step follows (EC2: only while
  // restoring; ECS: always, a skipped block counting 0 bytes as nothing was
  // decoded). A block that cannot be decoded or breaks the block limits sets
  // `state.ErrorCode` to 6 and clears `state.ContinueFlag`: the section ends
  // there, with the bytes decoded before the fault written.
  void ReadBody(TBackupFile& state, Coding coding, VolumeReader& in, File* target, bool restore);

  // ReadSignature then ReadBody.
  void ReadDataSection(TBackupFile& state, VolumeReader& in, File* target, bool restore) {
    ReadBody(state, ReadSignature(in), in, target, restore);
  }

 private:
  void ReadEcsSection(TBackupFile& state, VolumeReader& in, File* target, bool restore);
  void ReadEc2Section(TBackupFile& state, VolumeReader& in, File* target, bool restore);
  // Decodes one zlib block of n bytes from the input buffer into `target`.
  // Returns the bytes written; sets *failed when the stream is damaged or
  // does not end within the n bytes (what it decoded so far is written).
  size_t InflateBlock(size_t n, File& target, bool* failed);
  size_t InflateWithZlib(size_t n, File& target, bool* failed);

  struct Buffers;
  std::unique_ptr<Buffers> b_;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_SECTIONS_H_
