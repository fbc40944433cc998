// The block decoders: LZRW1-KH blocks, and the ECS and EC2 section readers
// with their limits, failures, skipping and progress steps; whole gzip
// streams; SHA-256.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "backup/format.h"
#include "backup/gzip.h"
#include "backup/lzrw1kh.h"
#include "backup/memory_file.h"
#include "backup/sections.h"
#include "backup/sha256.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace qs::bck {
namespace {

// Builds the string byte by byte, so zero bytes and values above 0x7F stay in it; a string made
// from a plain C literal would end at the first zero.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

struct Decoded {
  LzrwStatus status;
  std::string out;
};

// The buffer is kLzrwSlack bytes longer than the capacity the decoder is told. The 0xEE filling
// makes a byte that was counted in the length but not written show up in the comparison, where a
// zero might pass unnoticed.
Decoded Decode(const std::string& block, size_t capacity = kEcsBlockMax) {
  std::vector<uint8_t> dst(capacity + kLzrwSlack, 0xEE);
  LzrwResult r = Lzrw1KHDecompress(reinterpret_cast<const uint8_t*>(block.data()), block.size(),
                                   dst.data(), capacity);
  return {r.status, std::string(reinterpret_cast<char*>(dst.data()), r.length)};
}

// The archive's integers: four bytes, the lowest first, read and written alike.
TEST(Int32Field, LittleEndian) {
  const std::pair<std::string, int32_t> cases[] = {
      {Bytes({0, 0, 0, 0}), 0},
      {Bytes({1, 0, 0, 0}), 1},
      {Bytes({0x78, 0x56, 0x34, 0x12}), 0x12345678},
      {Bytes({0xFF, 0xFF, 0xFF, 0x7F}), INT32_MAX},
      {Bytes({0, 0, 0, 0x80}), INT32_MIN},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1},
  };
  // Each pair is checked in both directions, so loading and storing cannot agree on a wrong byte
  // order.
  for (const auto& [bytes, value] : cases) {
    EXPECT_EQ(LoadInt32(reinterpret_cast<const uint8_t*>(bytes.data())), value) << value;
    uint8_t stored[4];
    StoreInt32(stored, value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), 4), bytes) << value;
  }
}

// ---- LZRW1-KH ----

std::string Gzip(const std::string& bytes) {
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  // The output is sized from deflateBound beforehand because the single deflate call with Z_FINISH
  // must end the stream; with too little room it would not return Z_STREAM_END.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The program's compressed pictures: a damaged one gives nothing rather
// than a broken picture.
TEST(Gunzip, WholeStreamsOnly) {
  // The picture has 100,002 bytes, well below the limit of 1 << 20, so the failures expected of
  // its damaged forms do not come from its size.
  std::string picture = "BM";
  for (int i = 0; i < 100000; ++i) picture += static_cast<char>(i * 7 % 251);
  const std::string packed = Gzip(picture);
  const size_t max = 1 << 20;
  EXPECT_EQ(Gunzip(packed, max), picture);
  EXPECT_FALSE(Gunzip(packed.substr(0, packed.size() - 1), max)) << "cut short";
  EXPECT_FALSE(Gunzip(packed + "x", max)) << "trailing bytes";
  std::string flipped = packed;
  flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x55);
  EXPECT_FALSE(Gunzip(flipped, max)) << "damaged";
  EXPECT_FALSE(Gunzip(picture, max)) << "not gzip";
  EXPECT_FALSE(Gunzip("", max));
  EXPECT_FALSE(Gunzip(Gzip(""), max)) << "empty";
  // The limit is inclusive: one byte more than max gives nothing, while the next check unpacks
  // exactly max bytes. An empty result counts as a failure too, even from a well-formed stream.
  EXPECT_FALSE(Gunzip(Gzip(std::string(max + 1, 'a')), max)) << "too large";
  EXPECT_EQ(Gunzip(Gzip(std::string(max, 'a')), max)->size(), max);
}

// The published test vectors, given whole and in pieces of every size.
TEST(Sha256, Vectors) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
       "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  // The inputs of 55, 56 and 64 bytes stand around the padding boundary. SHA-256 adds a 0x80 byte
  // and an eight-byte length, so 55 bytes just fill one 64-byte block (55 + 1 + 8), while 56 need
  // a second one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    EXPECT_EQ(DigestHex(Sha256Of(c.input)), c.digest);
    // The piece loop hashes the input once per piece size, so its cost grows with the square of
    // the length. The million-byte input would need a million passes and is checked whole only.
    if (c.input.size() > 200) continue;
    for (size_t piece = 1; piece <= c.input.size(); ++piece) {
      Sha256 h;
      for (size_t at = 0; at < c.input.size(); at += piece) {
        h.Update(c.input.data() + at, std::min(piece, c.input.size() - at));
      }
      EXPECT_EQ(DigestHex(h.Finish()), c.digest) << "pieces of " << piece;
    }
  }
  // Finish starts the hash over.
  Sha256 h;
  // The first digest is dropped on purpose. If Finish left any state behind, the second "abc"
  // would not give the digest of "abc" alone.
  h.Update("abc", 3);
  h.Finish();
  h.Update("abc", 3);
  EXPECT_EQ(DigestHex(h.Finish()), cases[1].digest);
}

// The processor's SHA instructions give what the plain code gives, block by
// block and over many blocks at once.
TEST(Sha256, InstructionsAgreeWithThePlainCode) {
  // The fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string data(64 * 300, '\0');
  for (char& c : data) c = static_cast<char>(random());
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (size_t blocks : {size_t{1}, size_t{2}, size_t{3}, size_t{17}, size_t{300}}) {
    // Both codes start from the same made-up state. The comparison needs only equal inputs, not
    // the real starting values of SHA-256, and it covers the state carried from block to block.
    uint32_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8}, fast[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Sha256CompressPlain(plain, bytes, blocks);
    // A false return means the processor lacks the instructions; the test is then skipped rather
    // than passed, as nothing was compared.
    if (!Sha256CompressFast(fast, bytes, blocks)) GTEST_SKIP() << "no SHA instructions on this processor";
    EXPECT_EQ(std::memcmp(plain, fast, sizeof plain), 0) << blocks << " blocks";
  }
}

// After the flag byte comes a 16-bit control word, high byte first, whose bits are used from the
// top: 0 for a literal, 1 for a copy or run. In 0x00 0x21 the upper twelve bits give offset 2 and
// the low four give length 1 + 3 = 4, so "ab" grows to "ababab". Offset 0 marks a run: the low
// four bits and the next byte form a number, to which 16 is added, so 0x00 0x0F 0xFF gives 4095 +
// 16 = 4111 bytes.
TEST(Lzrw1KH, Vectors) {
  struct Case {
    const char* what;
    std::string block;
    std::string out;
  } cases[] = {
      {"empty block", "", ""},
      {"stored", Bytes({0x80, 'a', 'b', 'c'}), "abc"},
      {"stored, flag only", Bytes({0x80}), ""},
      {"literal, literal, overlapping copy", Bytes({0x00, 0x20, 0x00, 'a', 'b', 0x00, 0x21}), "ababab"},
      {"run of 4 + 16", Bytes({0x00, 0x80, 0x00, 0x00, 0x00, 0x04, 'x'}), std::string(20, 'x')},
      {"longest run", Bytes({0x00, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'r'}), std::string(4111, 'r')},
      {"offset 1 length 18", Bytes({0x00, 0x40, 0x00, 'q', 0x00, 0x1F}), std::string(19, 'q')},
      {"any flag but 0x80 codes", Bytes({0x7F, 0x00, 0x00, 'z'}), "z"},
      {"control word only", Bytes({0x00, 0x00, 0x00}), ""},
      {"coded block shorter than a control word", Bytes({0x00, 0x00}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = Decode(c.block);
    EXPECT_EQ(d.status, LzrwStatus::kOk);
    EXPECT_EQ(d.out, c.out);
  }
}

TEST(Lzrw1KH, SecondControlWordAfterSixteenItems) {
  // 16 literals under an all-literal control word, then no further bytes.
  std::string sixteen = Bytes({0x00, 0x00, 0x00}) + "ABCDEFGHIJKLMNOP";
  // The input ends right after a full group. That is a proper end of the block, so the decoder
  // must not ask for another control word here.
  Decoded d = Decode(sixteen);
  EXPECT_EQ(d.status, LzrwStatus::kOk);
  EXPECT_EQ(d.out, "ABCDEFGHIJKLMNOP");

  // A 17th item: the two bytes after the 16th item are the next control word
  // (0x8000: a copy), not items.
  Decoded e = Decode(sixteen + Bytes({0x80, 0x00, 0x01, 0x03}));
  EXPECT_EQ(e.status, LzrwStatus::kOk);
  EXPECT_EQ(e.out, "ABCDEFGHIJKLMNOP" "ABCDEF");  // offset 16, length 6
}

TEST(Lzrw1KH, CopiesOfEveryOffsetAndLength) {
  // The wide copy steps must give exactly the byte-by-byte result, in
  // particular where a copy overlaps its own output. The copy is the last
  // item of a short block (items checked one by one) or stands early in a
  // long one (whole groups decoded without input checks).
  const std::string lit = "0123456789abcdefghijklmnopqrstuv";  // 32 literals
  // The copy is the first item under its control word 0x8000, so 15 literals complete that group
  // of 16. The loop then adds four groups of 16 literals, each under its own zero control word;
  // without this exact count, literals would be taken for control words.
  std::string tail_items = std::string(15, 'T');
  std::string tail_out = tail_items;
  for (int g = 0; g < 4; ++g) {
    tail_items += Bytes({0x00, 0x00}) + "ghijklmnopqrstuv";
    tail_out += "ghijklmnopqrstuv";
  }
  for (bool long_block : {false, true}) {
    for (size_t offset = 1; offset <= lit.size(); ++offset) {
      // A copy's length is stored in four bits as length - 3, so 3 to 18 is its full range. The
      // offsets run up to all 32 literals, which covers both overlapping copies and those lying
      // wholly before the output position.
      for (size_t length = 3; length <= 18; ++length) {
        std::string block = Bytes({0x00, 0x00, 0x00}) + lit.substr(0, 16) + Bytes({0x00, 0x00}) +
                            lit.substr(16) + Bytes({0x80, 0x00});
        // The offset's upper eight bits fill the first byte; its low four bits share the second
        // with the length. Offset 32 with length 18 becomes 0x02 0x0F.
        block += static_cast<char>(offset >> 4);
        block += static_cast<char>(((offset & 0x0F) << 4) | (length - 3));
        std::string want = lit;
        // Bytes are appended one at a time, so later steps can read what earlier ones added. With
        // offset 1 this repeats the last literal, 'v', length times.
        for (size_t k = 0; k < length; ++k) want += want[want.size() - offset];
        if (long_block) {
          block += tail_items;
          want += tail_out;
        }
        SCOPED_TRACE("offset " + std::to_string(offset) + " length " + std::to_string(length) +
                     (long_block ? ", long block" : ""));
        Decoded d = Decode(block);
        ASSERT_EQ(d.status, LzrwStatus::kOk);
        EXPECT_EQ(d.out, want);
      }
    }
  }
}

// Compresses inputs of very different kinds and expects the decoder to return them unchanged. Only
// the round trip is checked, so the encoder may choose its items freely.
TEST(Lzrw1KH, RoundTripsThroughTheEncoder) {
  std::mt19937 rng(7);
  auto text = [&] {
    static const char* words[] = {"the ", "archive ", "restore ", "volume ", "block ", "\r\n", "a", "  "};
    std::string s;
    while (s.size() < kLzrwBlockInput) s += words[rng() % 8];
    return s.substr(0, kLzrwBlockInput);
  };
  // Random bytes offer hardly any repeats, the opposite of the text and the one-letter input.
  auto noise = [&] {
    std::string s(kLzrwBlockInput, 0);
    for (char& c : s) c = static_cast<char>(rng());
    return s;
  };
  // A text that repeats every `period` letters invites copies at that distance. Periods from 2 to
  // 20 lie on both sides of the longest plain copy, 18 bytes, so many such copies overlap their
  // own output.
  auto periodic = [&](size_t period) {
    std::string s;
    while (s.size() < 20000) s += static_cast<char>('a' + s.size() % period);
    return s;
  };
  std::vector<std::string> inputs = {text(), noise(), std::string(kLzrwBlockInput, 'z'), "x", "xyz"};
  for (size_t p = 2; p <= 20; ++p) inputs.push_back(periodic(p));
  // One buffer serves all inputs, so only the first n bytes belong to the current block; what lies
  // behind them may be left from an earlier one.
  std::vector<uint8_t> block(kLzrwOutputRoom);
  for (const std::string& in : inputs) {
    size_t n = Lzrw1KHCompress(reinterpret_cast<const uint8_t*>(in.data()), in.size(), block.data());
    Decoded d = Decode(std::string(reinterpret_cast<char*>(block.data()), n));
    ASSERT_EQ(d.status, LzrwStatus::kOk);
    EXPECT_EQ(d.out, in);
  }
}

// The sizes here miss by as little as possible. The run needs 4111 bytes and gets 4110; the copy
// needs 1 + 18 = 19 and gets 18. In the first case, 0x00 0x20 asks for offset 2 when only 'a' has
// been written. A first control word that is cut short ends the block without an error, as the
// Vectors test shows, but a second one cut short is an input overrun.
TEST(Lzrw1KH, DamagedBlocksFailInsideTheBuffers) {
  struct Case {
    const char* what;
    std::string block;
    size_t capacity;
    LzrwStatus status;
  } cases[] = {
      {"copy before the block's start", Bytes({0x00, 0x40, 0x00, 'a', 0x00, 0x20}), kEcsBlockMax,
       LzrwStatus::kOffsetBeforeStart},
      {"copy as first item", Bytes({0x00, 0x80, 0x00, 0x00, 0x10}), kEcsBlockMax, LzrwStatus::kOffsetBeforeStart},
      {"largest offset, little output", Bytes({0x00, 0x40, 0x00, 'a', 0xFF, 0xF0}), kEcsBlockMax,
       LzrwStatus::kOffsetBeforeStart},
      {"copy item cut to one byte", Bytes({0x00, 0x80, 0x00, 0x01}), kEcsBlockMax, LzrwStatus::kInputOverrun},
      {"run item cut to three bytes", Bytes({0x00, 0x80, 0x00, 0x00, 0x00, 0x04}), kEcsBlockMax,
       LzrwStatus::kInputOverrun},
      {"second control word cut short",
       Bytes({0x00, 0x00, 0x00}) + std::string(16, 'L') + Bytes({0x00}), kEcsBlockMax,
       LzrwStatus::kInputOverrun},
      // A control word always announces at least the item after it.
      {"second control word with no item after it",
       Bytes({0x00, 0x00, 0x00}) + std::string(16, 'L') + Bytes({0x00, 0x00}), kEcsBlockMax,
       LzrwStatus::kInputOverrun},
      {"run past the output buffer", Bytes({0x00, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'r'}), 4110,
       LzrwStatus::kOutputOverflow},
      {"copy past the output buffer", Bytes({0x00, 0x40, 0x00, 'q', 0x00, 0x1F}), 18,
       LzrwStatus::kOutputOverflow},
      {"literal past the output buffer", Bytes({0x00, 0x00, 0x00, 'a', 'b'}), 1, LzrwStatus::kOutputOverflow},
      {"stored block past the output buffer", Bytes({0x80, 'a', 'b', 'c'}), 2, LzrwStatus::kOutputOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the status is compared; how much was decoded before the failure is left open.
    EXPECT_EQ(Decode(c.block, c.capacity).status, c.status);
  }
}

TEST(Lzrw1KH, ManyRunsOverflowTheEcsBuffer) {
  // Nine runs of 4111 bytes: 36,999 bytes, more than one ECS block may hold.
  std::string block = Bytes({0x00, 0xFF, 0x80});
  // The control word 0xFF80 has its top nine bits set, one for each run. A single such run fits
  // the buffer, so the failure has to come from the running total.
  for (int i = 0; i < 9; ++i) block += Bytes({0x00, 0x0F, 0xFF, 'r'});
  EXPECT_EQ(Decode(block).status, LzrwStatus::kOutputOverflow);
}

TEST(Lzrw1KH, DamagedFastPathBlocks) {
  // Damage placed inside a long block, where whole groups take the fast path.
  std::string good = Bytes({0x00, 0x00, 0x00}) + std::string(16, 'L');
  // With the first group this makes 11 groups of 16 literals, 176 bytes of output. The checks
  // below count on that number.
  for (int g = 0; g < 10; ++g) good += Bytes({0x00, 0x00}) + std::string(16, 'L');
  // Offset 4095 reaches far before the 176 bytes decoded so far. The 80 letters behind the copy
  // keep the end of the input away, so the damage does not fall among the last items.
  std::string before = good + Bytes({0x80, 0x00, 0xFF, 0xF0}) + std::string(80, 'L');
  EXPECT_EQ(Decode(before).status, LzrwStatus::kOffsetBeforeStart);
  std::string overflow = good + Bytes({0xFF, 0xFF});
  // All 16 items of the group are runs of 4111 bytes, 65,776 bytes in all, so the output limit is
  // passed in the middle of a group.
  for (int i = 0; i < 16; ++i) overflow += Bytes({0x00, 0x0F, 0xFF, 'r'});
  overflow += std::string(80, 'L');
  EXPECT_EQ(Decode(overflow).status, LzrwStatus::kOutputOverflow);
  // Six groups give 96 bytes, so the seventh crosses the capacity of 100 with literals alone. A
  // capacity of exactly 176 must still succeed, which the next check shows.
  EXPECT_EQ(Decode(good + std::string(80, 'L'), 100).status, LzrwStatus::kOutputOverflow);  // literal rows
  Decoded fits = Decode(good, 176);
  EXPECT_EQ(fits.status, LzrwStatus::kOk);
  EXPECT_EQ(fits.out, std::string(176, 'L'));
}

// ---- Section readers ----

std::string I32(int32_t v) {
  // The value is shifted as unsigned, which gives the two's complement bytes of negative numbers:
  // -5 becomes FB FF FF FF. StoreInt32 is not used, so the sections built here do not depend on
  // it.
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}
// The explicit length takes all four signature bytes, even if one of them is zero.
const std::string kEcs(kSignatureEcs, 4);
const std::string kEc2(kSignatureEc2, 4);

std::string Zlib(const std::string& data, int level = 6) {
  // compress2 takes the room available in n and puts the stream's real length there, to which the
  // string is then cut.
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                      data.size(), level),
            Z_OK);
  out.resize(n);
  return out;
}

// A zlib stream whose first `good` bytes decode and which is damaged after
// them (a reserved block type right after a full flush).
std::string ZlibDamagedAfter(const std::string& data, size_t good) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 6), Z_OK);
  std::string out(compressBound(data.size()) + 64, '\0');
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  // Only the first `good` bytes are offered to the first call. The full flush writes all of them
  // out and ends on a byte boundary, so `cut` is the exact place where the next deflate block
  // starts. zlib has moved next_in on by itself, and the second call needs just the remaining
  // count.
  zs.avail_in = static_cast<uInt>(good);
  EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
  size_t cut = out.size() - zs.avail_out;
  zs.avail_in = static_cast<uInt>(data.size() - good);
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - zs.avail_out);
  deflateEnd(&zs);
  out[cut] = static_cast<char>(0x07);  // final block, type 3 (reserved)
  return out;
}

// `s` without its last n bytes.
std::string Cut(std::string s, size_t n) {
  // n must not exceed the size of s, as the unsigned subtraction would wrap round to a huge
  // length.
  s.resize(s.size() - n);
  return s;
}

// The sign of an EC2 length tells the coding: positive for a zlib stream, negative for stored
// bytes, and zero for the end marker. Stored "hello" therefore starts with -5.
std::string Ec2Block(const std::string& zlib) { return I32(static_cast<int32_t>(zlib.size())) + zlib; }
std::string Ec2Stored(const std::string& raw) { return I32(-static_cast<int32_t>(raw.size())) + raw; }
std::string EcsBlock(const std::string& lzrw) { return I32(static_cast<int32_t>(lzrw.size())) + lzrw; }
// An ECS length counts the flag byte too: "abc" gives length 4 and takes 8 bytes with its length
// field. The 0x80 stands in a literal of its own because a hex escape would swallow following
// letters such as 'a'.
std::string EcsStoredBlock(const std::string& raw) { return EcsBlock("\x80" + raw); }

// One section read with a listener recording its progress steps (as the
// restorer forms them: the percentage of 1000 bytes) and message processing.
class SectionTest : public ::testing::Test, public SectionListener {
 protected:
  bool Continuing() override { return go_on_; }
  // Every call counts as a pump, but only those marked as progress steps add to done_ and record a
  // percentage.
  void BlockDone(int64_t decoded, bool progress_step) override {
    ++pumps_;
    if (!progress_step) return;
    done_ += decoded;
    progress_.push_back(PercentOf(done_, 1000));
    // Stopping is asked for from within the step, so the reader learns of it through Continuing
    // after the block is done. A stop_after_ of 0 means never.
    if (stop_after_ > 0 && static_cast<int>(progress_.size()) == stop_after_) go_on_ = false;
  }

  // Reads `section` (restoring when `restore`) and returns what was written.
  std::string Read(const std::string& section, bool restore = true, bool finish = false) {
    // The tail shows whether the reader took exactly the section's bytes: too few leave section
    // bytes before it, too many eat into it. The counters are not cleared here, so a test that
    // reads twice and checks them must call Reset in between.
    archive_ = MemoryFile(section + "TAIL");
    VolumeReader in(archive_);
    SectionReader reader;
    MemoryFile target;
    int64_t decoded = 0;
    status_ = reader.ReadBody(*this, SectionReader::ReadSignature(in), in, restore ? &target : nullptr, restore,
                              finish, &decoded);
    // The reader's count must match what reached the target, also after a failure. When skipping,
    // the target stays empty and the count must be 0.
    EXPECT_EQ(decoded, static_cast<int64_t>(target.bytes().size()));
    // The reader fetches more than it hands out. Giving the unused bytes back puts archive_ right
    // behind the section, which Rest depends on.
    in.GiveBack();
    return target.bytes();
  }
  // What follows the section in the archive after the read.
  std::string Rest() {
    // At most 64 bytes are returned, and the archive moves on by as many, so a second call does
    // not give the same text.
    std::string rest(64, '\0');
    rest.resize(static_cast<size_t>(archive_.Read(rest.data(), rest.size())));
    return rest;
  }
  // stop_after_ keeps its value, so a test can repeat a stop with another section.
  void Reset() {
    go_on_ = true;
    done_ = 0;
    progress_.clear();
    pumps_ = 0;
  }

  MemoryFile archive_;
  SectionStatus status_ = SectionStatus::kComplete;
  bool go_on_ = true;
  int64_t done_ = 0;
  std::vector<int> progress_;
  int pumps_ = 0;
  int stop_after_ = 0;
};

TEST_F(SectionTest, Signatures) {
  struct Case {
    std::string sig;
    bool valid;
  } cases[] = {
      {kEcs, true},
      {kEc2, true},
      {"ECSX", false},
      {std::string("ecs\0", 4), false},
      {std::string("EC\0\0", 4), false},
      {"ECS ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sig);
    // Four zero bytes make a complete empty section for both kinds, so the same body serves each
    // signature and only the signature decides the result.
    std::string body = I32(0);  // ECS: section size 0; EC2: the end marker
    if (c.valid) {
      EXPECT_NO_THROW(Read(c.sig + body));
      EXPECT_EQ(Rest(), "TAIL");
    } else {
      try {
        Read(c.sig + body);
        ADD_FAILURE() << "no exception";
      } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::kDamagedData);
        EXPECT_STREQ(e.what(), "Invalid archive type");
      }
    }
  }
}

TEST_F(SectionTest, Ec2Blocks) {
  std::string big(40000, '\0');
  // The mix of a steady letter and changing bytes gives 40,000 bytes that still compress well. The
  // block limit applies to the coded length, so one block may decode to more than 16,384 bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 7 == 0 ? i : 'k');
  std::string exact(kEc2BlockMax, 'e');
  exact[100] = 'X';
  struct Case {
    const char* what;
    std::string body;
    std::string written;
    int64_t done;
  } cases[] = {
      {"end marker only", I32(0), "", 0},
      {"stored -5", Ec2Stored("hello") + I32(0), "hello", 5},
      {"zlib then stored", Ec2Block(Zlib("abcabcabc")) + Ec2Stored("!") + I32(0), "abcabcabc!", 10},
      {"zlib block of exactly 16384 bytes", Ec2Block(Zlib(exact)) + I32(0), exact, 16384},
      {"zlib block decoding to more than 16384 bytes", Ec2Block(Zlib(big)) + I32(0), big, 40000},
      {"stored zlib coding", Ec2Block(Zlib("plain", 0)) + I32(0), "plain", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    EXPECT_EQ(Read(kEc2 + c.body), c.written);
    EXPECT_EQ(Rest(), "TAIL");
    // done_ adds up decoded bytes, not archive bytes: the block holding "abcabcabc" counts 9 and
    // the stored "!" counts 1.
    EXPECT_EQ(done_, c.done);
    EXPECT_EQ(status_, SectionStatus::kComplete);
  }
}

TEST_F(SectionTest, Ec2EndMarkerTakesAProgressStep) {
  Read(kEc2 + Ec2Stored("abc") + I32(0));
  EXPECT_EQ(progress_, (std::vector<int>{0, 0}));  // 3 of 1000 bytes, then + 0
  // One call comes from the block and one from the end marker, which decodes nothing but still
  // lets messages be processed.
  EXPECT_EQ(pumps_, 2);
}

TEST_F(SectionTest, Ec2DamagedBlocks) {
  std::string data(30000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * i) >> 5);
  std::string good = Zlib("0123456789");
  std::string bad_check = good;
  // The last byte belongs to the Adler-32 sum, so all the data decodes and only the final check
  // fails. The sum is four bytes long: cutting 4 bytes removes it whole, cutting 2 leaves half of
  // it.
  bad_check.back() ^= 1;
  struct Case {
    const char* what;
    std::string body;
    std::string written;  // what reaches the target before the fault
  } cases[] = {
      {"damaged after 5000 bytes", Ec2Block(ZlibDamagedAfter(data, 5000)) + Ec2Stored("never") + I32(0),
       data.substr(0, 5000)},
      {"damaged after 20000 bytes", Ec2Block(ZlibDamagedAfter(data, 20000)) + I32(0), data.substr(0, 20000)},
      {"wrong Adler-32", Ec2Block(bad_check) + I32(0), "0123456789"},
      {"not zlib at all", Ec2Block("garbage!") + I32(0), ""},
      // A stream that does not end within its block's bytes is not a short
      // block: the rest of the block would be missing from the file.
      {"stream without its check", Ec2Block(Cut(good, 4)) + I32(0), "0123456789"},
      {"stream cut inside its check", Ec2Block(Cut(good, 2)) + I32(0), "0123456789"},
      {"stream of 20000 bytes without its check", Ec2Block(Cut(Zlib(data.substr(0, 20000)), 4)) + I32(0),
       data.substr(0, 20000)},
  };
  for (const auto& c : cases) {
    for (bool finish : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (finish ? ", finishing the section" : ""));
      // What decoded before the damage stays in the target, whether or not the section is
      // finished; the stored block "never" must not follow it.
      std::string written = Read(kEc2 + c.body, true, finish);
      EXPECT_EQ(written, c.written);
      EXPECT_EQ(status_, SectionStatus::kDecodingFailed);
      // Finishing reads the rest of the section, writing nothing more, so
      // that the entry list can go on.
      if (finish) {
        EXPECT_EQ(Rest(), "TAIL");
      }
    }
  }
}

TEST_F(SectionTest, BlocksOverTheLimitsBreakTheSection) {
  struct Case {
    const char* what;
    std::string section;
  } cases[] = {
      {"EC2 zlib block of 16385 bytes", kEc2 + I32(16385) + std::string(16385, 'z') + I32(0)},
      {"EC2 stored block of 16385 bytes", kEc2 + I32(-16385) + std::string(16385, 's') + I32(0)},
      {"EC2 block length INT32_MIN", kEc2 + I32(INT32_MIN) + I32(0)},
      {"ECS block of 32784 bytes", kEcs + I32(32788) + I32(32784) + std::string(32784, '\x80')},
      {"ECS negative block length", kEcs + I32(100) + I32(-4) + I32(8)},
      {"ECS negative block length INT32_MIN", kEcs + I32(100) + I32(INT32_MIN)},
  };
  // The limits hold when skipping as well. The first two cases exceed 16,384 by one byte, once per
  // sign, and INT32_MIN has no positive counterpart in 32 bits, so its length cannot be had by
  // plain negation.
  for (bool restore : {true, false}) {
    for (bool finish : {false, true}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (restore ? ", restoring" : ", skipping") + (finish ? ", finishing" : ""));
        EXPECT_EQ(Read(c.section, restore, finish), "");
        // Once a length is unusable, the start of the next block is unknown. Even finishing
        // therefore ends as broken, and the position in the archive is not checked.
        EXPECT_EQ(status_, SectionStatus::kBroken);
      }
    }
  }
}

TEST_F(SectionTest, EcsBlocks) {
  // These 7 bytes decode to "ababab". With the length field the block takes 11, which is the
  // second number in the section size 8 + 11 below.
  std::string ab = Bytes({0x00, 0x20, 0x00, 'a', 'b', 0x00, 0x21});
  struct Case {
    const char* what;
    std::string body;
    std::string written;
    size_t steps;
  } cases[] = {
      {"section size 0", I32(0), "", 0},
      {"one stored block", I32(8) + EcsStoredBlock("abc"), "abc", 1},
      {"stored and coded", I32(8 + 11) + EcsStoredBlock("abc") + EcsBlock(ab), "abcababab", 2},
      {"empty block", I32(4) + EcsBlock(""), "", 1},
      {"negative section size", I32(-8) + EcsStoredBlock("abc"), "", 0},
  };
  // An ECS section ends by its size and has no end marker, so it takes one step per block and none
  // extra. An empty block still takes its step. The negative size has to stay the last case,
  // because the check after the loop looks at the archive it leaves.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    EXPECT_EQ(Read(kEcs + c.body), c.written);
    EXPECT_EQ(progress_.size(), c.steps);
    EXPECT_EQ(status_, SectionStatus::kComplete);
  }
  // A negative section size reads nothing more.
  EXPECT_EQ(Rest(), EcsStoredBlock("abc") + "TAIL");
}

TEST_F(SectionTest, EcsDamagedBlockStopsTheWriting) {
  std::string bad = Bytes({0x00, 0x40, 0x00, 'a', 0x00, 0x20});  // copy before the start
  // The section size counts each block with its length field: 4 + 4, 4 + 6 and 4 + 4 bytes.
  std::string section = kEcs + I32(8 + 10 + 8) + EcsStoredBlock("abc") + EcsBlock(bad) + EcsStoredBlock("xyz");
  // The 'a' decoded ahead of the bad copy is not written. An ECS block reaches the target only as
  // a whole, unlike an EC2 stream, which leaves the part before its damage.
  EXPECT_EQ(Read(section), "abc");
  EXPECT_EQ(status_, SectionStatus::kDecodingFailed);
  EXPECT_EQ(Rest().substr(0, 8), EcsStoredBlock("xyz"));
  // Finishing passes over the rest without writing it.
  EXPECT_EQ(Read(section, true, true), "abc");
  EXPECT_EQ(status_, SectionStatus::kDecodingFailed);
  EXPECT_EQ(Rest(), "TAIL");
}

TEST_F(SectionTest, SkippingPassesOverTheBlocks) {
  // EC2: no progress step at all; ECS: one per block, adding nothing.
  EXPECT_EQ(Read(kEc2 + Ec2Block(Zlib("abc")) + Ec2Stored("xyz") + Ec2Stored(std::string(9000, 'p')) + I32(0),
                 false),
            "");
  EXPECT_EQ(Rest(), "TAIL");
  EXPECT_TRUE(progress_.empty());
  // Three blocks and the end marker each make one call, so messages are processed even while
  // nothing is restored.
  EXPECT_EQ(pumps_, 4);

  EXPECT_EQ(Read(kEcs + I32(16) + EcsStoredBlock("abc") + EcsStoredBlock("xyz"), false), "");
  EXPECT_EQ(Rest(), "TAIL");
  EXPECT_EQ(progress_.size(), 2u);
  EXPECT_EQ(done_, 0);
}

TEST_F(SectionTest, StopAfterTheCurrentBlock) {
  // The first progress step turns Continuing false. The block in hand is written in full, and the
  // next one stays in the archive untouched.
  stop_after_ = 1;
  EXPECT_EQ(Read(kEc2 + Ec2Stored("one") + Ec2Stored("two") + I32(0)), "one");
  EXPECT_EQ(Rest().substr(0, 7), Ec2Stored("two"));
  EXPECT_EQ(status_, SectionStatus::kStopped);

  // Continuing must be turned on again, or the second read would start out stopped. The stop after
  // one step remains set.
  Reset();
  EXPECT_EQ(Read(kEcs + I32(16) + EcsStoredBlock("one") + EcsStoredBlock("two")), "one");
  EXPECT_EQ(Rest().substr(0, 8), EcsStoredBlock("two"));
  EXPECT_EQ(status_, SectionStatus::kStopped);
}

TEST_F(SectionTest, CutShortSectionsRaiseReadErrors) {
  const std::string cases[] = {
      "EC",
      kEc2,
      kEc2 + I32(-10) + "short",
      kEc2 + Ec2Stored("abc"),
      kEcs + I32(8),
      kEcs + I32(8) + I32(4) + "\x80",
  };
  // The cases end inside the signature, before a length, inside stored bytes, before the end
  // marker, before an announced block and inside a block. No tail is added, as its bytes would be
  // read in place of the missing ones.
  for (const std::string& c : cases) {
    for (bool restore : {true, false}) {
      MemoryFile archive(c);
      VolumeReader in(archive);
      SectionReader reader;
      MemoryFile target;
      try {
        reader.ReadDataSection(*this, in, &target, restore);
        in.ReadInt32();  // a skip past the end shows at the next read
        ADD_FAILURE() << "no exception for a section of " << c.size() << " bytes";
      } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::kDamagedData);
        EXPECT_STREQ(e.what(), "Stream read error");
      }
    }
  }
}

TEST_F(SectionTest, ShortWritesAreWriteFailures) {
  const std::string cases[] = {
      kEc2 + Ec2Stored("stored") + Ec2Stored("more") + I32(0),
      kEc2 + Ec2Block(Zlib("zlib coded")) + Ec2Stored("more") + I32(0),
      kEc2 + Ec2Block(Zlib(std::string(50000, 'w'))) + Ec2Stored("more") + I32(0),
      kEcs + I32(10 + 8) + EcsStoredBlock("abcdef") + EcsStoredBlock("xyz"),
  };
  for (const std::string& c : cases) {
    // The write failure is reported either way; finishing changes only how far the archive is
    // read.
    for (bool finish : {false, true}) {
      MemoryFile archive(c + "TAIL");
      VolumeReader in(archive);
      SectionReader reader;
      // A target whose writes take less than they are given.
      MemoryFileSystem disk;
      FaultInjectingFileSystem fs(disk);
      fs.short_write = "target.bin";
      std::unique_ptr<File> target = fs.Create("C:\\target.bin");
      ASSERT_TRUE(target);
      int64_t decoded = 0;
      EXPECT_EQ(reader.ReadBody(*this, SectionReader::ReadSignature(in), in, target.get(), true, finish, &decoded),
                SectionStatus::kWriteFailed);
      if (finish) {
        std::string rest(4, '\0');
        // The tail is read through the same reader, so its buffered bytes need not be given back
        // first.
        in.Read(rest.data(), 4);
        EXPECT_EQ(rest, "TAIL");
      }
    }
  }
}

TEST(ProgressPercent, Table) {
  struct Case {
    int32_t total;
    int64_t done;
    int percent;
  } cases[] = {
      {1000, 0, 0},
      {1000, 999, 99},
      {1000, 1000, 100},
      {1000, 5000, 100},  // more decoded than announced
      {0, 0, 100},        // no 100 % mark
      {0, 12345, 100},
      {-7, 10, 0},  // 2^32 - 7: the total of a set over 2 GiB as stored
      {TotalSizeField(int64_t{3} << 30), int64_t{3} << 29, 50},
      {INT32_MAX, INT32_MAX / 2, 49},
      {INT32_MAX, INT32_MAX - 1, 99},
      {INT32_MAX, INT32_MAX, 100},
      {INT32_MAX, 3 * int64_t{INT32_MAX}, 100},
  };
  // Percentages are rounded down, so 999 of 1000 gives 99, and they stop at 100. The total is
  // taken as unsigned: 3 GiB is stored as a negative number, and 1.5 GiB of it must still give 50.
  // A total of 0 gives 100 without a division.
  for (const auto& c : cases) EXPECT_EQ(PercentOf(c.done, c.total), c.percent) << c.total << " " << c.done;
}

TEST(VolumeReaderTest, ReadsAcrossItsBufferAndGivesBackWhatItDidNotUse) {
  std::string data(3 * VolumeReader::kBufferSize + 5, '\0');
  // Neighbouring bytes differ, so a read that starts a few bytes off does not compare equal.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
  MemoryFile file(data);
  VolumeReader in(file);
  std::string a(10, '\0'), b(VolumeReader::kBufferSize + 3, '\0'), c(4, '\0');
  in.Read(a.data(), a.size());
  // With a buffer of B bytes, this read goes from 10 to B + 13 and so crosses a buffer's end. The
  // skip leads to 2B + 13, and the last four bytes end at 2B + 17, where GiveBack must leave the
  // file.
  in.Read(b.data(), b.size());
  in.Skip(VolumeReader::kBufferSize);
  in.Read(c.data(), c.size());
  EXPECT_EQ(a, data.substr(0, 10));
  EXPECT_EQ(b, data.substr(10, b.size()));
  EXPECT_EQ(c, data.substr(2 * VolumeReader::kBufferSize + 13, 4));
  in.GiveBack();
  EXPECT_EQ(file.Position(), int64_t(2 * VolumeReader::kBufferSize + 17));
}

}  // namespace
}  // namespace qs::bck
