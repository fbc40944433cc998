#include "backup/read_ahead.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "backup/entry_list.h"
#include "backup/format.h"
#include "backup/restorer.h"

namespace qs::bck {

struct ReadAhead::Piece {
  enum class Kind : uint8_t {
    kBytes,  // framing bytes, as read
    kBlock,  // a block's data
    kFault,  // reading ended with `fault`
    kVolumeEnd,  // the volume read to its end: `volume`
  };
  enum class Block : uint8_t {
    kDecoded,   // `data` holds what the block decodes to (a stored block's bytes)
    kCoded,     // left to the restore, or it did not decode: `data` holds its coded bytes
    kSkipped,   // passed over, as the restore said
    kCutShort,  // it could not be read whole (`fault`); passing it over gave `skip_fault`, if anything
  };
  Kind kind = Kind::kBytes;
  Block block = Block::kDecoded;
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  size_t taken = 0;          // kBytes: how many the restore took
  int64_t position = 0;      // in the volume, after the piece
  int64_t skip_position = 0;  // kCutShort: after the block passed over
  std::exception_ptr fault;
  std::exception_ptr skip_fault;
  std::optional<EntryDigest> volume;  // kVolumeEnd
};

ReadAhead::ReadAhead(std::unique_ptr<VolumeReader> reader, SectionReader& sections, bool hash_volumes)
    : sections_(sections),
      hash_volumes_(hash_volumes),
      reader_(std::move(reader)),
      decoder_(new BlockDecoder),
      coded_(new uint8_t[kEcsBlockMax]),
      out_(new uint8_t[kBlockBufferSize]),
      position_(reader_->Tell()),
      thread_(&ReadAhead::Run, this) {}

ReadAhead::~ReadAhead() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  room_.SignalAll();
  // thread_, the last member, is destroyed first: it waits for the reading
  // thread to end.
}

// ---- The reading thread ----

void ReadAhead::Run(void* self) { static_cast<ReadAhead*>(self)->Walk(); }

void ReadAhead::Walk() {
  try {
    WalkEntryList();
  } catch (const Stopped&) {
  } catch (...) {
    Piece fault;
    fault.kind = Piece::Kind::kFault;
    fault.fault = std::current_exception();
    fault.position = reader_ ? reader_->Tell() : 0;
    try {
      Push(std::move(fault));
    } catch (const Stopped&) {
    }
  }
  {
    MutexLock lock(mutex_);
    reading_ = false;
  }
  ready_.SignalAll();
}

// The entry list as WalkEntryList follows it, the restore's way, read into
// pieces.
struct ReadAhead::Records {
  ReadAhead& ahead;
  bool GoOn() const { return true; }
  int32_t NameLength() { return ahead.Int32Piece(); }
  Text Name(size_t n) {
    Text name(n, '\0');
    ahead.BytesPiece(name.size(), reinterpret_cast<uint8_t*>(name.data()));
    return name;
  }
  void Damaged() {}  // the restore stops there
  bool VolumeMarker(const Text&) {
    ahead.NextVolumePiece();
    return ahead.WalkSection();
  }
  bool FileEntry(const Text&) {
    ahead.Int32Piece();  // the date
    return ahead.WalkSection();
  }
};

void ReadAhead::WalkEntryList() {
  Records records{*this};
  if (bck::WalkEntryList(records)) VolumeEndPiece();
}

// At a volume marker: the volume read so far ends, and reading waits for
// the next one.
void ReadAhead::NextVolumePiece() {
  VolumeEndPiece();
  reader_.reset();
  File* next = nullptr;
  Stall();
  {
    MutexLock lock(mutex_);
    room_.WaitUntil([this] { return stop_ || next_volume_ != nullptr; });
    if (stop_) throw Stopped{};
    next = std::exchange(next_volume_, nullptr);
  }
  Unstall();
  reader_ = std::make_unique<VolumeReader>(*next);
  if (hash_volumes_) reader_->HashEveryByte();
}

bool ReadAhead::WalkSection() {
  char sig[kSignatureSize];
  BytesPiece(sizeof sig, reinterpret_cast<uint8_t*>(sig));
  std::optional<SectionFraming> framing = SectionFraming::ForSignature(sig);
  if (!framing) return false;  // the restore stops at a signature it does not know
  ++section_;
  if (framing->HasSize()) framing->SetSize(Int32Piece());
  while (framing->More()) {
    const FramedBlock block = framing->Next(Int32Piece());
    if (block.kind == FramedBlock::Kind::kBroken) return false;
    if (block.kind == FramedBlock::Kind::kEnd) return true;
    if (!BlockPiece(block.coding, block.size)) return false;
  }
  return true;
}

int32_t ReadAhead::Int32Piece() {
  uint8_t b[4];
  BytesPiece(4, b);
  return LoadInt32(b);
}

void ReadAhead::BytesPiece(size_t n, uint8_t* copy) {
  Piece piece;
  piece.data.reset(new uint8_t[n == 0 ? 1 : n]);
  piece.size = n;
  reader_->Read(piece.data.get(), n);
  std::memcpy(copy, piece.data.get(), n);
  piece.position = reader_->Tell();
  Push(std::move(piece));
}

void ReadAhead::VolumeEndPiece() {
  if (!hash_volumes_) return;
  Piece piece;
  piece.kind = Piece::Kind::kVolumeEnd;
  piece.position = reader_->Tell();
  piece.volume = reader_->Finish();
  Push(std::move(piece));
}

bool ReadAhead::BlockPiece(BlockCoding coding, size_t n) {
  Piece piece;
  piece.kind = Piece::Kind::kBlock;
  if (skip_section_.load(std::memory_order_relaxed) == section_) {
    reader_->Skip(n);
    piece.block = Piece::Block::kSkipped;
    piece.position = reader_->Tell();
    Push(std::move(piece));
    return true;
  }
  int64_t start = reader_->Tell();
  try {
    reader_->Read(coded_.get(), n);
  } catch (const ArchiveError&) {
    // Where a restore that wants the block stops, and where one that passes
    // it over goes on.
    piece.block = Piece::Block::kCutShort;
    piece.fault = std::current_exception();
    piece.position = reader_->Tell();
    piece.skip_position = start + static_cast<int64_t>(n);
    try {
      reader_->SkipTo(piece.skip_position);
    } catch (const ArchiveError&) {
      piece.skip_fault = std::current_exception();
    }
    bool ends = piece.skip_fault != nullptr;
    Push(std::move(piece));
    return !ends && WaitForWord();
  }
  piece.position = reader_->Tell();
  BlockBytes bytes;
  const bool leave = static_cast<int>(blocks_++ % kShareSteps) < left_to_restore_;
  if (!leave && decoder_->Decode(coding, coded_.get(), n, out_.get(), &bytes)) {
    piece.block = Piece::Block::kDecoded;
  } else {
    // The block's own bytes: the restore decodes them (again, for a block
    // that did not decode here, to meet its fault).
    piece.block = Piece::Block::kCoded;
    bytes = {coded_.get(), n};
  }
  piece.size = bytes.size;
  // A block of some size goes over in the buffer it is in, which is
  // replaced; a smaller one in a buffer of its own size. Either way the
  // queue holds at most about twice what it counts.
  std::unique_ptr<uint8_t[]>* holder = bytes.data == out_.get()     ? &out_
                                       : bytes.data == coded_.get() ? &coded_
                                                                    : nullptr;
  const size_t capacity = holder == &out_ ? kBlockBufferSize : kEcsBlockMax;
  if (holder != nullptr && bytes.size >= capacity / 2) {
    piece.data = std::exchange(*holder, std::unique_ptr<uint8_t[]>(new uint8_t[capacity]));
  } else {
    piece.data.reset(new uint8_t[bytes.size == 0 ? 1 : bytes.size]);
    std::memcpy(piece.data.get(), bytes.data, bytes.size);
  }
  Push(std::move(piece));
  return true;
}

void ReadAhead::Push(Piece piece) {
  bool wake = false;
  {
    MutexLock lock(mutex_);
    if (queued_bytes_ >= kQueueBytes || queue_.size() >= kQueuePieces) {
      // Full: wait until the restore took half of it, not for every piece.
      // The restore is the slower: it is left fewer blocks to decode.
      full_ = true;
      if (left_to_restore_ > 0) --left_to_restore_;
      if (taker_waiting_) {
        taker_waiting_ = false;
        ready_.Signal();
      }
      room_.WaitUntil([this] { return stop_ || !full_; });
    }
    if (stop_) throw Stopped{};
    if (std::exchange(taker_waited_, false) && left_to_restore_ < kShareSteps) {
      // The restore waited for this thread: it is left more to decode.
      ++left_to_restore_;
    }
    queued_bytes_ += piece.size;
    queue_.push_back(std::move(piece));
    // A restore that waits is woken for a batch, not for every piece.
    wake = taker_waiting_ && (queued_bytes_ >= kWakeBytes || queue_.size() >= kWakePieces);
    if (wake) taker_waiting_ = false;
  }
  if (wake) ready_.Signal();
}

void ReadAhead::Stall() {
  // What is queued is all the restore gets before the reading thread waits
  // (or ends): it is woken for it now.
  bool wake = false;
  {
    MutexLock lock(mutex_);
    stalled_ = true;
    wake = std::exchange(taker_waiting_, false);
  }
  if (wake) ready_.Signal();
}

void ReadAhead::Unstall() {
  MutexLock lock(mutex_);
  stalled_ = false;
}

bool ReadAhead::WaitForWord() {
  Stall();
  MutexLock lock(mutex_);
  room_.WaitUntil([this] { return stop_ || passed_over_; });
  if (stop_) throw Stopped{};
  passed_over_ = false;
  stalled_ = false;
  return true;
}

// ---- The restore's thread ----

ReadAhead::Piece& ReadAhead::Front() {
  if (front_) return *front_;
  if (taken_.empty()) TakeQueued();
  front_ = std::make_unique<Piece>(std::move(taken_.front()));
  taken_.pop_front();
  return *front_;
}

void ReadAhead::TakeQueued() {
  bool wake = false;
  {
    MutexLock lock(mutex_);
    if (queue_.empty() || !(stalled_ || !reading_ || full_ || queued_bytes_ >= kWakeBytes ||
                            queue_.size() >= kWakePieces)) {
      taker_waiting_ = true;
      taker_waited_ = reading_ && !stalled_;
      ready_.WaitUntil([this] {
        return !taker_waiting_ || !reading_ || (stalled_ && !queue_.empty());
      });
      taker_waiting_ = false;
    }
    if (queue_.empty() && reading_) {
      // Woken for what turned out to be nothing: a stall with an empty queue.
      ready_.WaitUntil([this] { return !queue_.empty() || !reading_; });
    }
    if (queue_.empty()) {
      // Reading ended where the restore should have stopped: the archive's
      // framing is not what it reads.
      Piece& fault = taken_.emplace_back();
      fault.kind = Piece::Kind::kFault;
      fault.fault = std::make_exception_ptr(ArchiveError(ErrorKind::kDamagedData, kStreamReadError));
      fault.position = position_;
      return;
    }
    // Everything queued at once: the reading thread fills the queue again
    // while the restore works through these.
    taken_.swap(queue_);
    queued_bytes_ = 0;
    wake = std::exchange(full_, false);
  }
  if (wake) room_.SignalAll();
}

void ReadAhead::Pop() {
  position_ = front_->position;
  front_.reset();
}

void ReadAhead::Raise(Piece& piece) {
  position_ = piece.position;
  std::rethrow_exception(piece.fault);
}

void ReadAhead::Read(void* buf, size_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  while (n > 0) {
    Piece& piece = Front();
    if (piece.kind == Piece::Kind::kFault) Raise(piece);
    if (piece.kind != Piece::Kind::kBytes) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
    size_t take = std::min(n, piece.size - piece.taken);
    std::memcpy(out, piece.data.get() + piece.taken, take);
    piece.taken += take;
    out += take;
    n -= take;
    if (piece.taken == piece.size) Pop();
  }
}

void ReadAhead::BeginSection(bool restore) {
  ++taken_section_;
  if (!restore) skip_section_.store(taken_section_, std::memory_order_relaxed);
}

void ReadAhead::PassOverRest() { skip_section_.store(taken_section_, std::memory_order_relaxed); }

void ReadAhead::SkipBlock(size_t) {
  Piece& piece = Front();
  if (piece.kind == Piece::Kind::kFault) Raise(piece);
  if (piece.kind != Piece::Kind::kBlock) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
  if (piece.block == Piece::Block::kCutShort) {
    if (piece.skip_fault) {
      position_ = piece.skip_position;
      std::rethrow_exception(piece.skip_fault);
    }
    piece.position = piece.skip_position;
    {
      MutexLock lock(mutex_);
      passed_over_ = true;
    }
    room_.SignalAll();
  }
  Pop();
}

size_t ReadAhead::RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) {
  Piece& piece = Front();
  if (piece.kind == Piece::Kind::kFault) Raise(piece);
  if (piece.kind != Piece::Kind::kBlock || piece.block == Piece::Block::kSkipped) {
    throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
  }
  if (piece.block == Piece::Block::kCutShort) Raise(piece);
  Piece taken = std::move(piece);
  Pop();
  if (taken.block == Piece::Block::kCoded) return sections_.DecodeBlock(coding, taken.data.get(), n, target, status);
  if (taken.size == 0 || target.Write(taken.data.get(), taken.size)) return taken.size;
  *status = SectionStatus::kWriteFailed;
  return 0;
}

std::optional<EntryDigest> ReadAhead::EndVolume() {
  Piece& piece = Front();
  if (piece.kind == Piece::Kind::kFault) Raise(piece);
  if (piece.kind != Piece::Kind::kVolumeEnd) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
  std::optional<EntryDigest> volume = piece.volume;
  Pop();
  return volume;
}

void ReadAhead::NextVolume(File& file) {
  {
    MutexLock lock(mutex_);
    next_volume_ = &file;
  }
  room_.SignalAll();
}

}  // namespace qs::bck
