/*
 * Buffers a volume's bytes and walks its data sections block by block. The volume reader counts
 * consumed bytes itself, so its position is known without asking the file, and the optional digest
 * is fed wherever bytes arrive from the file. The section loop takes each block length from a
 * source, lets the framing classify it, and has the source decode the block or pass over it. A
 * volume source closes the circle: it reads into the section reader's own input buffer and hands
 * the block back to it for decoding.
 */
#include "backup/sections.h"

#include <algorithm>
#include <cstring>

#include "backup/format.h"

namespace qs::bck {

namespace {

[[noreturn]] void ThrowReadError() { throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError); }

}  // namespace

// ---- VolumeReader ----

VolumeReader::VolumeReader(File& file) : file_(&file), buf_(new uint8_t[kBufferSize]) {
  // A file that cannot tell its position counts as standing at 0.
  int64_t at = file.Position();
  start_ = at < 0 ? 0 : at;
}

// Replaces the buffer, so it may run only once everything buffered is consumed. Afterwards len_ ==
// 0 means the end of the file, and the caller decides whether that is a fault. The digest takes in
// the whole buffer here, ahead of its consumption.
void VolumeReader::Fill() {
  int64_t got = file_->Read(buf_.get(), kBufferSize);
  if (got < 0) ThrowReadError();
  pos_ = 0;
  len_ = static_cast<size_t>(got);
  if (hash_) hash_->Update(buf_.get(), len_);
}

void VolumeReader::HashEveryByte() { hash_ = std::make_unique<Sha256>(); }

void VolumeReader::ReadOnTo(int64_t position) {
  // With 65536 bytes buffered from the file's start and 100 consumed, going on to 70000 takes
  // 65436 bytes, refills, then takes 4464. A position already reached does nothing.
  for (int64_t at = Tell(); at < position;) {
    if (pos_ == len_) {
      Fill();
      if (len_ == 0) ThrowReadError();
    }
    size_t take = static_cast<size_t>(std::min<int64_t>(position - at, static_cast<int64_t>(len_ - pos_)));
    pos_ += take;
    consumed_ += static_cast<int64_t>(take);
    at += static_cast<int64_t>(take);
  }
}

std::optional<EntryDigest> VolumeReader::Finish() {
  try {
    for (;;) {
      // What is still buffered counts as consumed before the refill discards it, so Tell() ends at
      // the end of the file.
      consumed_ += static_cast<int64_t>(len_ - pos_);
      pos_ = len_;
      Fill();
      if (len_ == 0) break;
    }
  } catch (const ArchiveError&) {
    return std::nullopt;
  }
  EntryDigest whole;
  whole.size = Tell();
  if (hash_) whole.digest = hash_->Finish();
  return whole;
}

void VolumeReader::Read(void* buf, size_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  while (n > 0) {
    if (pos_ == len_) {
      // The buffer is empty here, so no earlier bytes are bypassed. These bytes never pass through
      // Fill and must be hashed here.
      if (n >= kBufferSize) {
        // Large reads go straight into the caller's buffer.
        int64_t got = file_->Read(out, n);
        if (got > 0) consumed_ += got;
        if (got > 0 && hash_) hash_->Update(out, static_cast<size_t>(got));
        if (got < 0 || static_cast<size_t>(got) != n) ThrowReadError();
        return;
      }
      Fill();
      if (len_ == 0) ThrowReadError();
    }
    size_t take = std::min(n, len_ - pos_);
    std::memcpy(out, buf_.get() + pos_, take);
    pos_ += take;
    consumed_ += static_cast<int64_t>(take);
    out += take;
    n -= take;
  }
}

int32_t VolumeReader::ReadInt32() {
  uint8_t b[4];
  Read(b, 4);
  return LoadInt32(b);
}

void VolumeReader::Skip(size_t n) {
  if (hash_) return ReadOnTo(Tell() + static_cast<int64_t>(n));
  consumed_ += static_cast<int64_t>(n);
  // With 10 bytes buffered and 25 to skip, the file already stands 10 bytes ahead, so it seeks
  // only 15 further.
  size_t buffered = len_ - pos_;
  if (n <= buffered) {
    pos_ += n;
    return;
  }
  // Past the buffer: the file stands at the buffer's end; seek from there.
  int64_t at = file_->Position();
  pos_ = len_ = 0;
  if (at < 0 || !file_->Seek(at + static_cast<int64_t>(n - buffered))) ThrowReadError();
}

void VolumeReader::SkipTo(int64_t position) {
  if (hash_) {
    // The digest cannot take bytes back, so a hashing reader refuses to move backwards.
    if (position < Tell()) ThrowReadError();
    return ReadOnTo(position);
  }
  pos_ = len_ = 0;
  consumed_ = position - start_;
  if (!file_->Seek(position)) ThrowReadError();
}

void VolumeReader::GiveBack() {
  size_t unread = len_ - pos_;
  if (unread == 0) return;
  // The file is ahead by the unread bytes. consumed_ never counted them and stays as it is.
  int64_t at = file_->Position();
  if (at >= 0) file_->Seek(at - static_cast<int64_t>(unread));
  pos_ = len_ = 0;
}

// ---- SectionReader ----

struct SectionReader::Buffers {
  uint8_t in[kEcsBlockMax];  // a block's coded bytes (kEcsBlockMax >= kEc2BlockMax)
  uint8_t out[kBlockBufferSize];
  BlockDecoder decoder;
};

SectionReader::SectionReader() : b_(new Buffers) {}

SectionReader::~SectionReader() = default;

int32_t BlockSource::ReadInt32() {
  uint8_t b[4];
  Read(b, 4);
  return LoadInt32(b);
}

size_t VolumeSource::RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) {
  uint8_t* buf = sections_->InputBuffer();
  // The whole block is read before decoding, so after a decoding fault the reader still stands at
  // the next block's length.
  in_->Read(buf, n);
  return sections_->DecodeBlock(coding, buf, n, target, status);
}

namespace {

SectionFraming FramingOf(const char (&sig)[kSignatureSize]) {
  std::optional<SectionFraming> framing = SectionFraming::ForSignature(sig);
  if (!framing) throw ArchiveError(ErrorKind::kDamagedData, kInvalidArchiveType);
  return *framing;
}

}  // namespace

SectionFraming SectionReader::ReadSignature(VolumeReader& in) {
  char sig[kSignatureSize];
  in.Read(sig, sizeof sig);
  return FramingOf(sig);
}

SectionFraming SectionReader::ReadSignature(BlockSource& in) {
  char sig[kSignatureSize];
  in.Read(sig, sizeof sig);
  return FramingOf(sig);
}

uint8_t* SectionReader::InputBuffer() { return b_->in; }

SectionStatus SectionReader::ReadBody(SectionListener& listener, SectionFraming framing, VolumeReader& in,
                                      File* target, bool restore, bool finish, int64_t* decoded) {
  VolumeSource source(in, *this);
  return ReadBody(listener, framing, source, target, restore, finish, decoded);
}

SectionStatus SectionReader::ReadBody(SectionListener& listener, SectionFraming framing, BlockSource& in,
                                      File* target, bool restore, bool finish, int64_t* decoded) {
  restore = restore && target != nullptr;
  *decoded = 0;
  in.BeginSection(restore);
  // Settled before the loop: a section that turns to passing over after a fault keeps reporting
  // steps as it began.
  const bool steps = restore || framing.StepsWhenPassedOver();
  SectionStatus status = SectionStatus::kComplete;
  if (framing.HasSize()) framing.SetSize(in.ReadInt32());
  while (framing.More()) {
    if (!listener.Continuing()) return SectionStatus::kStopped;
    const FramedBlock block = framing.Next(in.ReadInt32());
    // An end record returns the status so far, which with `finish` may be an earlier block's
    // fault.
    if (block.kind != FramedBlock::Kind::kBlock) {
      listener.BlockDone(0, steps);
      // A broken length: the rest of the section cannot be framed.
      return block.kind == FramedBlock::Kind::kBroken ? SectionStatus::kBroken : status;
    }
    size_t got = 0;
    if (!restore) {
      in.SkipBlock(block.size);
    } else {
      got = in.RestoreBlock(block.coding, block.size, *target, &status);
    }
    *decoded += static_cast<int64_t>(got);
    listener.BlockDone(static_cast<int64_t>(got), steps);
    // The status stays faulty for the remaining blocks, but `restore` is cleared the first time,
    // so PassOverRest is called once.
    if (status != SectionStatus::kComplete) {
      if (!finish) return status;
      if (restore) in.PassOverRest();
      restore = false;
    }
  }
  return status;
}

size_t SectionReader::DecodeBlock(BlockCoding coding, const uint8_t* data, size_t n, File& target,
                                  SectionStatus* status) {
  return b_->decoder.DecodeInto(coding, data, n, b_->out, target, status);
}

}  // namespace qs::bck
