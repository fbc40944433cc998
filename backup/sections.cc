#include "backup/sections.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "backup/format.h"
#include "backup/lzrw1kh.h"

#ifdef QS_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace qs::bck {

namespace {

[[noreturn]] void ThrowReadError() { throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError); }

// Writes n bytes; false when the target takes fewer.
bool WriteAll(File& target, const uint8_t* p, size_t n) { return n == 0 || target.Write(p, n) == n; }

}  // namespace

// ---- VolumeReader ----

VolumeReader::VolumeReader(File& file) : file_(&file), buf_(new uint8_t[kBufferSize]) {
  int64_t at = file.Position();
  start_ = at < 0 ? 0 : at;
}

void VolumeReader::Fill() {
  int64_t got = file_->Read(buf_.get(), kBufferSize);
  if (got < 0) ThrowReadError();
  pos_ = 0;
  len_ = static_cast<size_t>(got);
}

void VolumeReader::Read(void* buf, size_t n) {
  auto* out = static_cast<uint8_t*>(buf);
  while (n > 0) {
    if (pos_ == len_) {
      if (n >= kBufferSize) {
        // Large reads go straight into the caller's buffer.
        int64_t got = file_->Read(out, n);
        if (got > 0) consumed_ += got;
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
  consumed_ += static_cast<int64_t>(n);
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
  pos_ = len_ = 0;
  consumed_ = position - start_;
  if (!file_->Seek(position)) ThrowReadError();
}

void VolumeReader::GiveBack() {
  size_t unread = len_ - pos_;
  if (unread == 0) return;
  int64_t at = file_->Position();
  if (at >= 0) file_->Seek(at - static_cast<int64_t>(unread));
  pos_ = len_ = 0;
}

// ---- SectionReader ----

struct SectionReader::Buffers {
  // EC2 blocks use the first kEc2BlockMax bytes of the same buffers.
  uint8_t in[kEcsBlockMax];
  uint8_t out[kEcsBlockMax + kLzrwSlack];
  z_stream zs{};
  bool zs_ready = false;
#ifdef QS_HAVE_LIBDEFLATE
  libdeflate_decompressor* deflate = nullptr;
#endif
};

SectionReader::SectionReader() : b_(new Buffers) {
#ifdef QS_HAVE_LIBDEFLATE
  b_->deflate = libdeflate_alloc_decompressor();
#endif
}

SectionReader::~SectionReader() {
  if (b_->zs_ready) inflateEnd(&b_->zs);
#ifdef QS_HAVE_LIBDEFLATE
  if (b_->deflate != nullptr) libdeflate_free_decompressor(b_->deflate);
#endif
}

int32_t BlockSource::ReadInt32() {
  uint8_t b[4];
  Read(b, 4);
  return LoadInt32(b);
}

size_t VolumeSource::RestoreBlock(BlockCoding coding, size_t n, File& target, SectionStatus* status) {
  uint8_t* buf = sections_->InputBuffer();
  in_->Read(buf, n);
  return sections_->DecodeBlock(coding, buf, n, target, status);
}

namespace {

SectionReader::Coding CodingOf(const char (&sig)[kSignatureSize]) {
  if (std::memcmp(sig, kSignatureEcs, kSignatureSize) == 0) return SectionReader::Coding::kEcs;
  if (std::memcmp(sig, kSignatureEc2, kSignatureSize) == 0) return SectionReader::Coding::kEc2;
  throw ArchiveError(ErrorKind::kDamagedData, kInvalidArchiveType);
}

}  // namespace

SectionReader::Coding SectionReader::ReadSignature(VolumeReader& in) {
  char sig[kSignatureSize];
  in.Read(sig, sizeof sig);
  return CodingOf(sig);
}

SectionReader::Coding SectionReader::ReadSignature(BlockSource& in) {
  char sig[kSignatureSize];
  in.Read(sig, sizeof sig);
  return CodingOf(sig);
}

uint8_t* SectionReader::InputBuffer() { return b_->in; }

SectionStatus SectionReader::ReadBody(SectionListener& listener, Coding coding, VolumeReader& in, File* target,
                                      bool restore, bool finish, int64_t* decoded) {
  VolumeSource source(in, *this);
  return ReadBody(listener, coding, source, target, restore, finish, decoded);
}

SectionStatus SectionReader::ReadBody(SectionListener& listener, Coding coding, BlockSource& in, File* target,
                                      bool restore, bool finish, int64_t* decoded) {
  restore = restore && target != nullptr;
  *decoded = 0;
  in.BeginSection(restore);
  if (coding == Coding::kEcs) return ReadEcsSection(listener, in, target, restore, finish, decoded);
  return ReadEc2Section(listener, in, target, restore, finish, decoded);
}

SectionStatus SectionReader::ReadEcsSection(SectionListener& listener, BlockSource& in, File* target,
                                            bool restore, bool finish, int64_t* decoded) {
  SectionStatus status = SectionStatus::kComplete;
  int64_t remaining = in.ReadInt32();
  while (remaining > 0) {
    if (!listener.Continuing()) return SectionStatus::kStopped;
    int32_t length = in.ReadInt32();
    size_t got = 0;
    if (length < 0 || static_cast<size_t>(length) > kEcsBlockMax) {
      // The rest of the section cannot be framed.
      listener.BlockDone(0, true);
      return SectionStatus::kBroken;
    }
    if (!restore) {
      in.SkipBlock(static_cast<size_t>(length));
    } else {
      got = in.RestoreBlock(BlockCoding::kLzrw, static_cast<size_t>(length), *target, &status);
    }
    remaining -= int64_t{length} + 4;
    *decoded += static_cast<int64_t>(got);
    listener.BlockDone(static_cast<int64_t>(got), true);
    if (status != SectionStatus::kComplete) {
      if (!finish) return status;
      if (restore) in.PassOverRest();
      restore = false;
    }
  }
  return status;
}

SectionStatus SectionReader::ReadEc2Section(SectionListener& listener, BlockSource& in, File* target,
                                            bool restore, bool finish, int64_t* decoded) {
  SectionStatus status = SectionStatus::kComplete;
  const bool counting = restore;  // progress steps for the section's blocks
  for (;;) {
    if (!listener.Continuing()) return SectionStatus::kStopped;
    int32_t length = in.ReadInt32();
    size_t got = 0;
    if (length != 0) {
      bool zlib_coded = length > 0;
      int64_t n = zlib_coded ? int64_t{length} : -int64_t{length};
      if (n > static_cast<int64_t>(kEc2BlockMax)) {
        // The rest of the section cannot be framed.
        listener.BlockDone(0, counting);
        return SectionStatus::kBroken;
      }
      if (!restore) {
        in.SkipBlock(static_cast<size_t>(n));
      } else {
        got = in.RestoreBlock(zlib_coded ? BlockCoding::kZlib : BlockCoding::kStored, static_cast<size_t>(n),
                              *target, &status);
      }
    }
    *decoded += static_cast<int64_t>(got);
    listener.BlockDone(static_cast<int64_t>(got), counting);
    if (length == 0) return status;
    if (status != SectionStatus::kComplete) {
      if (!finish) return status;
      if (restore) in.PassOverRest();
      restore = false;
    }
  }
}

size_t SectionReader::DecodeBlock(BlockCoding coding, const uint8_t* data, size_t n, File& target,
                                  SectionStatus* status) {
  switch (coding) {
    case BlockCoding::kStored:
      if (WriteAll(target, data, n)) return n;
      *status = SectionStatus::kWriteFailed;
      return 0;
    case BlockCoding::kZlib:
      return InflateBlock(data, n, target, status);
    case BlockCoding::kLzrw: {
      LzrwResult r = Lzrw1KHDecompress(data, n, b_->out, kEcsBlockMax);
      if (r.status != LzrwStatus::kOk) {
        *status = SectionStatus::kDecodingFailed;
        return 0;
      }
      if (WriteAll(target, b_->out, r.length)) return r.length;
      *status = SectionStatus::kWriteFailed;
      return 0;
    }
  }
  return 0;
}

size_t SectionReader::InflateBlock(const uint8_t* data, size_t n, File& target, SectionStatus* status) {
#ifdef QS_HAVE_LIBDEFLATE
  if (b_->deflate != nullptr) {
    size_t got = 0;
    libdeflate_result r = libdeflate_zlib_decompress(b_->deflate, data, n, b_->out, kEc2BlockMax, &got);
    if (r == LIBDEFLATE_SUCCESS) {
      if (WriteAll(target, b_->out, got)) return got;
      *status = SectionStatus::kWriteFailed;
      return 0;
    }
    // A damaged or unfinished block, or one that decodes to more than the
    // buffer: zlib decodes it again, writing what comes before the fault, or
    // all of it.
  }
#endif
  return InflateWithZlib(data, n, target, status);
}

size_t SectionReader::InflateWithZlib(const uint8_t* data, size_t n, File& target, SectionStatus* status) {
  z_stream& zs = b_->zs;
  if (!b_->zs_ready) {
    zs = z_stream{};
    if (inflateInit(&zs) != Z_OK) {
      *status = SectionStatus::kDecodingFailed;
      return 0;
    }
    b_->zs_ready = true;
  } else if (inflateReset(&zs) != Z_OK) {
    *status = SectionStatus::kDecodingFailed;
    return 0;
  }
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(n);
  size_t total = 0;
  for (;;) {
    zs.next_out = b_->out;
    zs.avail_out = static_cast<uInt>(kEc2BlockMax);
    int r = inflate(&zs, Z_NO_FLUSH);
    size_t got = kEc2BlockMax - zs.avail_out;
    if (!WriteAll(target, b_->out, got)) {
      *status = SectionStatus::kWriteFailed;
      return total;
    }
    total += got;
    if (r == Z_STREAM_END) return total;
    // A full buffer may have more to come.
    if (r == Z_OK && zs.avail_out == 0) continue;
    // Anything else is a damaged stream, or one that does not end within the
    // block's bytes: the file would silently miss the rest of the block, so
    // it is a decoding failure, after what came out before it was written.
    *status = SectionStatus::kDecodingFailed;
    return total;
  }
}

}  // namespace qs::bck
