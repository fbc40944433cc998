// ReadAhead: a second thread that reads an archive's volumes and decodes their
// blocks ahead of the restore, which writes the files (and calls every
// handler) on its own thread.
//
// The reading thread follows the archive's framing as the restore does, by
// the one description of it (WalkEntryList in entry_list.h, SectionFraming
// in blocks.h), and decides nothing: what it reads it hands over, in the
// order of the volume, as pieces through a
// bounded queue (at most kQueueBytes of block data and kQueuePieces pieces,
// and as much again that the restore took from it at once),
// and the restore takes them through the BlockSource calls it would make on a
// volume of its own, so that both ways give the same bytes, results and
// faults at the same places:
// - a fault met while reading is handed over where it happened and raised
//   there, on the restore's thread;
// - a block that does not decode is handed over as it is and decoded again by
//   the restore's SectionReader, whose partial output and fault are then
//   those of a restore on one thread;
// - the decoding is shared: the reading thread hands some blocks over coded,
//   and the restore decodes them as it would on one thread. How many follows
//   which thread waits for the other: when the restore waits for pieces it
//   is given more to decode, when the queue is full it is given less;
// - a section the restore passes over is skipped, not read, from the moment
//   the restore says so; a block that could not be read whole waits for the
//   restore's word: when it passes the block over, reading goes on after it.
// At a volume marker the reading thread waits for NextVolume: the restore
// asks for the disk on its own thread. The destructor stops the reading
// thread and waits for it.
#ifndef QS_BACKUP_READ_AHEAD_H_
#define QS_BACKUP_READ_AHEAD_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include "backup/blocks.h"
#include "backup/sections.h"
#include "common/fs.h"
#include "common/threads.h"

namespace qs::bck {

class ReadAhead final : public BlockSource {
 public:
  // The queue's bounds. A small queue is enough to keep both threads busy,
  // and what it holds (twice over, with the batch the restore took) stays in
  // the program's memory for the rest of its run: a heap seldom gives back.
  static constexpr size_t kQueueBytes = 128 * 1024;
  static constexpr size_t kQueuePieces = 1024;
  // A restore waiting for pieces is woken once this much is queued (or the
  // reading thread waits or ends): a wake-up costs more than a piece.
  static constexpr size_t kWakeBytes = 32 * 1024;
  static constexpr size_t kWakePieces = 256;
  // Of every kShareSteps blocks, the reading thread hands left_to_restore_
  // over coded (0 at first: everything is decoded ahead).
  static constexpr int kShareSteps = 8;

  // Reads on from where `reader` stands (after the archive's header); the
  // reader's file must stay open until NextVolume or the destructor.
  // `sections` decodes again, on the calling thread, the blocks that did not
  // decode ahead; it must outlive this object.
  // With `hash_volumes` every volume is hashed as it is read (the first one
  // by `reader`'s own HashEveryByte, the others here), and handed over whole
  // at EndVolume.
  ReadAhead(std::unique_ptr<VolumeReader> reader, SectionReader& sections, bool hash_volumes = false);
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  void Read(void* buf, size_t n) override;
  void BeginSection(bool restore) override;
  void PassOverRest() override;
  void SkipBlock(size_t n) override;
  size_t RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) override;
  std::optional<EntryDigest> EndVolume() override;

  // After a volume marker's name was read: reading goes on in `file`, from
  // its position now; it must stay open until the next NextVolume or the
  // destructor. The previous volume is no longer touched once the marker's
  // name was read.
  void NextVolume(File& file);

  // The position in the volume right after what the restore took.
  int64_t Position() const { return position_; }

 private:
  struct Piece;
  struct Records;  // the entry list as the reading thread walks it
  struct Stopped {};

  // The reading thread.
  static void Run(void* self);
  void Walk();
  void WalkEntryList();
  void NextVolumePiece();  // at a volume marker: waits for NextVolume
  bool WalkSection();  // false: nothing after it can be framed
  int32_t Int32Piece();
  void BytesPiece(size_t n, uint8_t* copy);
  void VolumeEndPiece();  // with hash_volumes_: the volume read to its end
  bool BlockPiece(BlockCoding coding, size_t n);  // false: reading ends here
  void Push(Piece piece);
  bool WaitForWord();  // a block cut short: whether the restore passed it over
  void Stall();    // the reading thread is about to wait: the restore takes what is queued
  void Unstall();

  // The restore's thread.
  Piece& Front();
  void TakeQueued();  // everything queued into taken_, waiting for it as need be
  void Pop();
  [[noreturn]] void Raise(Piece& piece);

  SectionReader& sections_;
  const bool hash_volumes_;
  std::unique_ptr<VolumeReader> reader_;  // the reading thread's
  std::unique_ptr<BlockDecoder> decoder_;  // the reading thread's
  std::unique_ptr<uint8_t[]> coded_;       // the reading thread's: a block's coded bytes
  std::unique_ptr<uint8_t[]> out_;         // the reading thread's: what a block decodes to
  int64_t section_ = -1;                  // the reading thread's count of sections
  int left_to_restore_ = 0;               // the reading thread's: see kShareSteps
  unsigned blocks_ = 0;                   // the reading thread's count of blocks

  Mutex mutex_;
  CondVar ready_{mutex_};  // the restore waits for pieces
  CondVar room_{mutex_};   // the reading thread waits for room, a volume or a word
  std::deque<Piece> queue_;
  size_t queued_bytes_ = 0;
  bool reading_ = true;            // the reading thread has not ended
  bool stop_ = false;
  File* next_volume_ = nullptr;
  bool passed_over_ = false;       // the restore's word on a block cut short
  bool full_ = false;              // the reading thread waits for the queue to drain to half
  bool stalled_ = false;           // the reading thread waits for a volume or a word
  bool taker_waiting_ = false;     // the restore waits for a batch of pieces
  bool taker_waited_ = false;      // it waited since the reading thread last looked
  std::atomic<int64_t> skip_section_{-1};  // the section the restore passes over

  // The restore's: the pieces it took from the queue at once (one lock for
  // a batch, not one for each piece), and the piece being taken.
  std::deque<Piece> taken_;
  std::unique_ptr<Piece> front_;
  int64_t taken_section_ = -1;     // the restore's count of sections
  int64_t position_ = 0;

  Thread thread_;  // last: started once everything above stands
};

}  // namespace qs::bck

#endif  // QS_BACKUP_READ_AHEAD_H_
