#include "backup/blocks.h"

#include <zlib.h>

#include <cstring>

#ifdef QS_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace qs::bck {

// ---- SectionFraming ----

std::optional<SectionFraming> SectionFraming::ForSignature(const char (&signature)[kSignatureSize]) {
  if (std::memcmp(signature, kSignatureEcs, kSignatureSize) == 0) return SectionFraming(true);
  if (std::memcmp(signature, kSignatureEc2, kSignatureSize) == 0) return SectionFraming(false);
  return std::nullopt;
}

FramedBlock SectionFraming::Next(int32_t length) {
  FramedBlock block;
  if (lzrw_) {
    if (length < 0 || static_cast<size_t>(length) > kEcsBlockMax) {
      ended_ = true;
      block.kind = FramedBlock::Kind::kBroken;
      return block;
    }
    remaining_ -= int64_t{length} + 4;
    block.kind = FramedBlock::Kind::kBlock;
    block.coding = BlockCoding::kLzrw;
    block.size = static_cast<size_t>(length);
    return block;
  }
  if (length == 0) {
    ended_ = true;
    block.kind = FramedBlock::Kind::kEnd;
    return block;
  }
  const int64_t n = length > 0 ? int64_t{length} : -int64_t{length};
  if (n > static_cast<int64_t>(kEc2BlockMax)) {
    ended_ = true;
    block.kind = FramedBlock::Kind::kBroken;
    return block;
  }
  block.kind = FramedBlock::Kind::kBlock;
  block.coding = length > 0 ? BlockCoding::kZlib : BlockCoding::kStored;
  block.size = static_cast<size_t>(n);
  return block;
}

// ---- BlockDecoder ----

struct BlockDecoder::State {
  z_stream zs{};
  bool zs_ready = false;
#ifdef QS_HAVE_LIBDEFLATE
  libdeflate_decompressor* deflate = nullptr;
#endif

  // zlib's stream, made once and reset for every block; false when it cannot be.
  bool ResetZlib() {
    if (zs_ready) return inflateReset(&zs) == Z_OK;
    zs = z_stream{};
    if (inflateInit(&zs) != Z_OK) return false;
    zs_ready = true;
    return true;
  }
};

BlockDecoder::BlockDecoder() : state_(new State) {
#ifdef QS_HAVE_LIBDEFLATE
  state_->deflate = libdeflate_alloc_decompressor();
#endif
}

BlockDecoder::~BlockDecoder() {
  if (state_->zs_ready) inflateEnd(&state_->zs);
#ifdef QS_HAVE_LIBDEFLATE
  if (state_->deflate != nullptr) libdeflate_free_decompressor(state_->deflate);
#endif
}

bool BlockDecoder::Decode(BlockCoding coding, const uint8_t* data, size_t n, uint8_t* out, BlockBytes* decoded) {
  switch (coding) {
    case BlockCoding::kStored:
      *decoded = {data, n};
      return true;
    case BlockCoding::kZlib: {
#ifdef QS_HAVE_LIBDEFLATE
      if (state_->deflate != nullptr) {
        size_t got = 0;
        if (libdeflate_zlib_decompress(state_->deflate, data, n, out, kEc2BlockMax, &got) != LIBDEFLATE_SUCCESS) {
          return false;
        }
        *decoded = {out, got};
        return true;
      }
#endif
      z_stream& zs = state_->zs;
      if (!state_->ResetZlib()) return false;
      zs.next_in = const_cast<Bytef*>(data);
      zs.avail_in = static_cast<uInt>(n);
      zs.next_out = out;
      zs.avail_out = static_cast<uInt>(kEc2BlockMax);
      if (inflate(&zs, Z_FINISH) != Z_STREAM_END) return false;
      *decoded = {out, kEc2BlockMax - zs.avail_out};
      return true;
    }
    case BlockCoding::kLzrw: {
      LzrwResult r = Lzrw1KHDecompress(data, n, out, kEcsBlockMax);
      if (r.status != LzrwStatus::kOk) return false;
      *decoded = {out, r.length};
      return true;
    }
  }
  return false;
}

namespace {

// Writes n bytes; false when the target takes fewer.
bool WriteAll(File& target, const uint8_t* p, size_t n) { return n == 0 || target.Write(p, n).ok(); }

}  // namespace

size_t BlockDecoder::DecodeInto(BlockCoding coding, const uint8_t* data, size_t n, uint8_t* out, File& target,
                                SectionStatus* status) {
  BlockBytes decoded;
  if (Decode(coding, data, n, out, &decoded)) {
    if (WriteAll(target, decoded.data, decoded.size)) return decoded.size;
    *status = SectionStatus::kWriteFailed;
    return 0;
  }
  // Only zlib tells what comes before a fault, and decodes a stream that
  // comes to more than the buffer holds.
  if (coding == BlockCoding::kZlib) return InflateWithZlib(data, n, out, target, status);
  *status = SectionStatus::kDecodingFailed;
  return 0;
}

size_t BlockDecoder::InflateWithZlib(const uint8_t* data, size_t n, uint8_t* out, File& target,
                                     SectionStatus* status) {
  z_stream& zs = state_->zs;
  if (!state_->ResetZlib()) {
    *status = SectionStatus::kDecodingFailed;
    return 0;
  }
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(n);
  size_t total = 0;
  for (;;) {
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(kEc2BlockMax);
    int r = inflate(&zs, Z_NO_FLUSH);
    size_t got = kEc2BlockMax - zs.avail_out;
    if (!WriteAll(target, out, got)) {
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
