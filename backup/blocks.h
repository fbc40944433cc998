// How a data section is framed into blocks and how its blocks are decoded, as
// both readers of an archive follow them: the restore's own (SectionReader,
// backup/sections.h) and the one that reads ahead on a thread of its own
// (ReadAhead, backup/read_ahead.h).
//
// A data section opens with a 4-byte signature that says how its blocks are
// framed and coded:
// - "ECS": an int32 section size, then blocks framed by an int32 length (0 to
//   kEcsBlockMax), each one LZRW1-KH block, until the size is used up (a
//   block counting its length and the 4 bytes of its length field);
// - "EC2": blocks framed by an int32 length: a positive one frames a zlib
//   stream of that many bytes, a negative one that many stored bytes (at most
//   kEc2BlockMax either way); a length of 0 ends the section.
// A length beyond its limits breaks the framing: nothing after it can be read.
//
// SectionFraming follows one section's lengths; BlockDecoder decodes one block
// of any coding, keeps the state of the decoders it calls and belongs to one
// thread. Neither reads anything: the readers read, and raise their faults.
#ifndef QS_BACKUP_BLOCKS_H_
#define QS_BACKUP_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "backup/format.h"
#include "backup/lzrw1kh.h"
#include "common/fs.h"

namespace qs::bck {

// How a data block is coded.
enum class BlockCoding {
  kStored,  // EC2, a negative length: the bytes themselves
  kZlib,    // EC2, a positive length: one zlib stream
  kLzrw,    // ECS: one LZRW1-KH block
};

// The buffer a block is decoded into: the most a block decodes to whole, and
// the slack the LZRW1-KH decoder writes into.
static_assert(kEcsBlockMax >= kEc2BlockMax);
inline constexpr size_t kBlockBufferSize = kEcsBlockMax + kLzrwSlack;

// What one length field of a section frames.
struct FramedBlock {
  enum class Kind {
    kBlock,   // a block of `coding`, `size` bytes long, follows
    kEnd,     // the section ends here (EC2's closing 0)
    kBroken,  // the length breaks its limits: nothing after it can be framed
  };
  Kind kind = Kind::kEnd;
  BlockCoding coding = BlockCoding::kStored;
  size_t size = 0;
};

// One section's framing, followed length by length:
//   if (framing.HasSize()) framing.SetSize(<int32>);
//   while (framing.More()) { FramedBlock b = framing.Next(<int32>); ... }
class SectionFraming {
 public:
  // The framing that `signature` opens; none for a signature no reader knows.
  static std::optional<SectionFraming> ForSignature(const char (&signature)[kSignatureSize]);

  // Whether the section's size follows its signature (ECS); it is given to
  // SetSize before the first block.
  bool HasSize() const { return lzrw_; }
  void SetSize(int32_t size) { remaining_ = size; }
  // Whether a block length follows: until an ECS section's size is used up,
  // or up to an EC2 section's closing 0 (or a broken length).
  bool More() const { return !ended_ && (!lzrw_ || remaining_ > 0); }
  // What the length just read frames.
  FramedBlock Next(int32_t length);
  // Whether a block that is passed over still makes a progress step (ECS);
  // an EC2 section makes steps only while it is restored.
  bool StepsWhenPassedOver() const { return lzrw_; }

 private:
  explicit SectionFraming(bool lzrw) : lzrw_(lzrw) {}

  bool lzrw_;
  bool ended_ = false;
  int64_t remaining_ = 0;
};

// What a section's blocks came to.
enum class SectionStatus {
  kComplete,        // every block was read
  kStopped,         // the listener said stop
  kDecodingFailed,  // a block cannot be decoded
  kBroken,          // a block's length breaks the limits: nothing after it can be framed
  kWriteFailed,     // the target took fewer bytes than it was given
};

// A block's decoded bytes.
struct BlockBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

class BlockDecoder {
 public:
  BlockDecoder();
  ~BlockDecoder();
  BlockDecoder(const BlockDecoder&) = delete;
  BlockDecoder& operator=(const BlockDecoder&) = delete;

  // Decodes the n bytes at `data`, coded as `coding`, whole into `out`
  // (kBlockBufferSize bytes). True with *decoded set: in `out`, or, for a
  // stored block, `data` itself. False when the block does not decode whole
  // within kEcsBlockMax (LZRW1-KH) or kEc2BlockMax (zlib) bytes: damaged, not
  // ending within its n bytes, or decoding to more.
  bool Decode(BlockCoding coding, const uint8_t* data, size_t n, uint8_t* out, BlockBytes* decoded);

  // Decodes the block as Decode does, through `out`, and writes what it
  // decodes to into `target`. Returns the bytes written. A zlib stream that
  // does not decode whole is decoded again by zlib, which writes all of it
  // when it only decodes to more than the buffer, and what comes before the
  // fault otherwise; any other block that does not decode writes nothing.
  // Sets *status to kDecodingFailed for a block that does not decode, and to
  // kWriteFailed when the target takes fewer bytes.
  size_t DecodeInto(BlockCoding coding, const uint8_t* data, size_t n, uint8_t* out, File& target,
                    SectionStatus* status);

 private:
  size_t InflateWithZlib(const uint8_t* data, size_t n, uint8_t* out, File& target, SectionStatus* status);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_BLOCKS_H_
