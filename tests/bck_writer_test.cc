// The archive writer and the LZRW1-KH encoder, checked by an independent,
// strict reader of the archive layout: every limit the restore engine relies
// on (block sizes, volume sizes, section framing, marker numbering) and the
// bytes and dates of every entry. And the check of a volume against the
// checksum list written beside the archive.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "backup/checksum_list.h"
#include "backup/format.h"
#include "backup/lzrw1kh.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "tools/bck/archive_writer.h"
#include "tools/bck/lzrw1kh_encoder.h"
#include "tests/test_support.h"

namespace qs::bck {
namespace {

// A bounds-checked LZRW1-KH decoder: fails the test on any item that reaches
// outside its block or before the start of the output.
std::string DecodeLzrw(const uint8_t* in, size_t len) {
  // A block opens with a flag byte. When it is kLzrwStoredFlag the rest is raw data; otherwise
  // control words follow, each ruling the next 16 items, one bit per item from the top bit down: 0
  // for a literal byte, 1 for a copy or a run.
  std::string out;
  if (len == 0) return out;
  if (in[0] == kLzrwStoredFlag) return std::string(reinterpret_cast<const char*>(in + 1), len - 1);
  EXPECT_GE(len, 3u);
  // The first control word sits in bytes 1 and 2, high byte first, so the items start at 3.
  size_t x = 3;
  unsigned control = static_cast<unsigned>(in[1]) << 8 | in[2];
  int bits = 16;
  while (x < len) {
    // A further control word is read only when bytes remain, so a block that ends exactly on its
    // 16th item must not carry a spare one: it would be read as a control word with no items.
    if (bits == 0) {
      EXPECT_LE(x + 2, len);
      control = static_cast<unsigned>(in[x]) << 8 | in[x + 1];
      x += 2;
      bits = 16;
    }
    if ((control & 0x8000) == 0) {
      out += static_cast<char>(in[x++]);
    } else {
      EXPECT_LE(x + 2, len);
      // The offset has 12 bits: the whole first byte, then the top nibble of the second. Bytes 00
      // 23 give offset 0 * 16 + 2 = 2, and the largest offset is 4095.
      size_t offset = static_cast<size_t>(in[x]) * 16 + (in[x + 1] >> 4);
      // Offset 0 cannot name a copy source, so it marks a run: a 12-bit count plus 16, that is 16
      // to 4111, followed by the byte to repeat.
      if (offset == 0) {
        EXPECT_LE(x + 4, len);
        size_t count = static_cast<size_t>(in[x + 1] & 0x0F) * 256 + in[x + 2] + 16;
        out.append(count, static_cast<char>(in[x + 3]));
        x += 4;
      } else {
        // The low nibble holds the length less 3, so a copy makes 3 to 18 bytes.
        size_t count = (in[x + 1] & 0x0F) + 3u;
        EXPECT_LE(offset, out.size());
        // EXPECT_LE records the failure but goes on, so this return keeps the subtraction below
        // from wrapping to a huge index.
        if (offset > out.size()) return out;
        // Copied byte by byte because source and output may overlap. The index is taken from the
        // growing size, so with "ab" written, offset 2 and count 6 it reads bytes this same loop
        // has just added and gives "ababab".
        for (size_t k = 0; k < count; ++k) out += out[out.size() - offset];
        x += 2;
      }
    }
    // The used bit is shifted out at the top and masked off, which brings the next item's bit to
    // 0x8000.
    control = (control << 1) & 0xFFFF;
    --bits;
  }
  EXPECT_EQ(x, len) << "an item runs past the end of its block";
  return out;
}

// The encoder writes into a buffer of kLzrwOutputRoom bytes and returns how many it used; only
// those are handed back.
std::string EncodeLzrw(const std::string& data) {
  std::vector<uint8_t> out(kLzrwOutputRoom);
  size_t n = Lzrw1KHCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out.data());
  return std::string(reinterpret_cast<const char*>(out.data()), n);
}

// The same seed gives the same bytes on every platform, since the standard fixes the output of
// mt19937. Tests rely on this when they call it again to rebuild the data they expect.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// Words from a small vocabulary: compresses like source code or reports.
std::string TextLike(size_t n, unsigned seed) {
  static const char* const kWords[] = {"Quentaro ", "cliente ", "valor ", "data ", "nota ",
                                       "fiscal ", "1999 ", "total\r\n", "imposto ", "; "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 10];
  // The loop stops at or past n, so the last word is cut to make the length exact.
  s.resize(n);
  return s;
}

struct LzrwCase {
  const char* name;
  std::string data;
  bool stored;  // expected to be stored rather than coded
};

TEST(Lzrw1KHEncoder, RoundTripsAndStaysWithinBlockLimits) {
  // 40 random bytes met again exactly 4095 bytes later, the farthest offset.
  std::string near_window = RandomBytes(40, 7) + TextLike(4055, 8);
  // The first 40 bytes and the 4055 of text make 4095, so the appended copy lies exactly one full
  // 12-bit offset after its source.
  near_window += near_window.substr(0, 40);
  // Coding must gain at least a byte, or the block is stored. "ababab" coded takes flag 1, control
  // word 2, two literals and a 2-byte copy, 7 bytes, the same as stored (1 + 6), so it is stored.
  // "abababab" also codes to 7 but would take 9 stored, so it is coded.
  const LzrwCase cases[] = {
      {"one byte", "x", true},
      {"too short to gain", "ababab", true},
      {"pattern copy overlapping itself", "abababab", false},
      {"run of exactly 16", std::string(16, 'z') + "0123456789", false},
      {"run of 4111 and more", std::string(5000, '\0'), false},
      {"16 items then nothing", "abcdefghijklmn" + std::string(40, 'q'), false},
      {"random bytes", RandomBytes(kLzrwBlockInput, 1), true},
      {"text, full block", TextLike(kLzrwBlockInput, 2), false},
      {"copy at the window's edge", near_window, false},
      {"runs between random bytes",
       RandomBytes(100, 3) + std::string(300, 'a') + RandomBytes(100, 4) + std::string(17, 'b'),
       false},
  };
  for (const LzrwCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string block = EncodeLzrw(c.data);
    ASSERT_FALSE(block.empty());
    // The worst case is a stored block: the data plus its flag byte.
    EXPECT_LE(block.size(), c.data.size() + 1);
    EXPECT_LE(block.size(), kEcsBlockMax);
    EXPECT_EQ(static_cast<uint8_t>(block[0]) == kLzrwStoredFlag, c.stored);
    const auto* b = reinterpret_cast<const uint8_t*>(block.data());
    EXPECT_EQ(DecodeLzrw(b, block.size()), c.data);
    // The restore engine's decoder, with the reader's buffer size.
    std::vector<uint8_t> out(kEcsBlockMax + kLzrwSlack);
    // The limit passed is kEcsBlockMax, not the size of the buffer, which has kLzrwSlack bytes
    // more behind that limit.
    LzrwResult r = Lzrw1KHDecompress(b, block.size(), out.data(), kEcsBlockMax);
    EXPECT_EQ(r.status, LzrwStatus::kOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), r.length), c.data);
  }
}

// Pins the exact bytes, which a round trip alone would not. The copy item 00 23 is offset 2 and
// length 3 + 3 = 6; the run item 00 00 18 is offset 0 and count 0x18 + 16 = 40. The first literal
// is split before "ab" because a and b are hex digits and would join the \x00 escape, and the
// lengths are given because the strings hold zero bytes.
TEST(Lzrw1KHEncoder, CodesAPatternAsLiteralsAndOneCopy) {
  // Literal 'a', literal 'b', copy 2 back for 6 bytes: control word 0x2000.
  EXPECT_EQ(EncodeLzrw("abababab"), std::string("\x00\x20\x00" "ab\x00\x23", 7));
  // One run item: count 40 = 16 + 24.
  EXPECT_EQ(EncodeLzrw(std::string(40, 'x')), std::string("\x00\x80\x00\x00\x00\x18x", 7));
}

// ---------------------------------------------------------------------------
// A strict reader of the writer's output.

struct Entry {
  // The data of an entry that spans volumes is joined here in order, while name and date come from
  // the place where the entry starts.
  std::string name;
  int32_t date = 0;
  std::string data;
  int parts = 0;  // data sections (one per volume it spans)
};

struct Parsed {
  std::string title;
  int32_t total_size = 0;
  int32_t header_extra = 0;
  std::vector<Entry> entries;
};

// Reads the volumes through one cursor, the pair v_ and at_, that moves forward through Bytes. It
// keeps a reference to the vector, which must outlive it, and the cursor is not rewound, so a
// Walker serves for one Walk.
class Walker {
 public:
  explicit Walker(const std::vector<std::string>& volumes) : volumes_(volumes) {}

  // Expected order: title length, title, total size, extra header value, then for each entry a
  // name length, name, date and data section. A name length of 0 closes the archive.
  Parsed Walk() {
    Parsed p;
    int32_t t = I32();
    p.title = Bytes(static_cast<size_t>(t));
    p.total_size = I32();
    p.header_extra = I32();
    for (;;) {
      int32_t n = I32();
      if (n == 0) break;
      EXPECT_GT(n, 0) << "the writer never writes negative name lengths";
      std::string name = Bytes(static_cast<size_t>(n));
      // A volume marker stands where an entry's name would, told apart by its first nine
      // characters. This is why the writer has to refuse a real name that begins the same way.
      if (name.compare(0, 9, kVolumeMarker) == 0) {
        char digits[4];
        // v_ counts from 0 and the marker names the volume that follows, so the first volume (v_ =
        // 0) must end with 002.
        std::snprintf(digits, sizeof digits, "%03zu", v_ + 2);
        EXPECT_EQ(name, std::string(kVolumeMarker) + digits);
        EXPECT_EQ(at_, volumes_[v_].size()) << "a marker is the last thing in its volume";
        ++v_;
        at_ = 0;
        EXPECT_FALSE(p.entries.empty());
        // Without an entry to continue or a volume to read from, the walk ends here rather than
        // index outside either vector.
        if (p.entries.empty() || v_ >= volumes_.size()) return p;
        // A continuation has no name or date of its own: the next volume opens directly with a
        // data section, which belongs to the last entry read.
        Section(&p.entries.back());
        continue;
      }
      Entry e;
      e.name = name;
      e.date = I32();
      Section(&e);
      // Added only after its first section has been read; later sections reach it through
      // entries.back().
      p.entries.push_back(e);
    }
    // The closing 0 must be in the last volume, with no volume left unread.
    EXPECT_EQ(v_ + 1, volumes_.size());
    EXPECT_EQ(at_, volumes_[v_].size()) << "bytes after the closing 0";
    return p;
  }

 private:
  // Reads one data section and appends what it decodes to e. It returns void because the ASSERT
  // macros need that; a failed ASSERT leaves this method, while Walk goes on from wherever the
  // cursor stands.
  void Section(Entry* e) {
    ++e->parts;
    std::string sig = Bytes(4);
    // The signature is compared with an explicit length of 4 because its last byte is a zero,
    // which a plain C string would drop.
    if (sig == std::string(kSignatureEc2, 4)) {
      for (;;) {
        int32_t len = I32();
        if (len == 0) break;
        // Widened before the sign is changed, since the lowest int32_t has no positive counterpart
        // in 32 bits.
        size_t n = static_cast<size_t>(len < 0 ? -static_cast<int64_t>(len) : len);
        EXPECT_LE(n, kEc2BlockMax);
        std::string b = Bytes(n);
        // The sign tells the kind of block: -5 means five raw bytes follow, 5 means five bytes of
        // zlib data.
        if (len < 0) {
          e->data += b;
          continue;
        }
        std::string out(kEc2BlockMax, '\0');
        uLongf out_len = static_cast<uLongf>(out.size());
        // The output buffer holds kEc2BlockMax bytes, so a block that expands beyond the limit
        // makes uncompress fail here.
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &out_len,
                             reinterpret_cast<const Bytef*>(b.data()), static_cast<uLong>(b.size())),
                  Z_OK);
        EXPECT_LT(b.size(), out_len) << "a zlib block that does not help is stored";
        e->data.append(out, 0, out_len);
      }
    } else if (sig == std::string(kSignatureEcs, 4)) {
      // An ECS section has no closing 0: its size comes first and covers the blocks with their
      // 4-byte lengths. A single 7-byte block gives a size of 11.
      int64_t left = I32();
      while (left > 0) {
        int32_t len = I32();
        // A zero length would still use up 4 bytes of the section, but a negative one could make
        // the count grow, so the section is given up at either.
        ASSERT_GT(len, 0);
        EXPECT_LE(static_cast<size_t>(len), kEcsBlockMax);
        std::string b = Bytes(static_cast<size_t>(len));
        std::string d = DecodeLzrw(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        EXPECT_LE(d.size(), kEcsBlockMax);
        e->data += d;
        left -= 4 + len;
      }
      EXPECT_EQ(left, 0) << "SectionSize is the sum of its blocks";
    } else {
      ADD_FAILURE() << "bad signature in volume " << v_ + 1 << " at " << at_ - 4;
    }
  }

  // Takes n bytes from the current volume; a read never runs over into the next one. On a short
  // volume it records a failure, moves the cursor to the end of the last volume and returns zeros.
  // I32 then yields 0, which ends the loops over entries and EC2 blocks instead of leaving them
  // running.
  std::string Bytes(size_t n) {
    if (v_ >= volumes_.size() || volumes_[v_].size() - at_ < n) {
      ADD_FAILURE() << "read past the end of volume " << v_ + 1;
      v_ = volumes_.size() - 1;
      at_ = volumes_[v_].size();
      return std::string(n, '\0');
    }
    std::string s = volumes_[v_].substr(at_, n);
    at_ += n;
    return s;
  }
  int32_t I32() {
    std::string b = Bytes(4);
    uint32_t u = 0;
    // Little-endian, built from the last byte down: D0 07 00 00 gives 2000. The cast to uint8_t
    // keeps bytes from 0x80 up from being sign-extended over the others.
    for (int i = 3; i >= 0; --i) u = u << 8 | static_cast<uint8_t>(b[static_cast<size_t>(i)]);
    return static_cast<int32_t>(u);
  }

  const std::vector<std::string>& volumes_;
  size_t v_ = 0;
  // Stays within the size of the current volume, which lets Bytes compute what is left by
  // subtraction without wrapping.
  size_t at_ = 0;
};

// Sets contents and leaves path alone, so the entry is written from memory with no file behind it.
Input Mem(const std::string& name, std::string data, DosTime date) {
  Input in;
  in.stored_name = name;
  in.contents = std::move(data);
  in.date = date;
  return in;
}

// Built once and shared. The mix matters: text that compresses, an empty file, random bytes that
// do not compress, a name with a byte above 0x7F, and zeros long enough to need many run items.
const std::vector<Input>& SampleFiles() {
  static const std::vector<Input> files = {
      Mem("C:\\Quentaro\\SIS\\LEIAME.TXT", TextLike(50000, 11), 0x2A3B4C5D),
      Mem("C:\\Quentaro\\SIS\\vazio.dat", "", 0x21000000),
      Mem("C:\\Quentaro\\SIS\\dados\\bin\xE1rio.bin", RandomBytes(70000, 12), 0x3C214000),
      Mem("C:\\Quentaro\\SIS\\zeros.bin", std::string(100000, '\0'), 0x28210000),
  };
  return files;
}

struct VolumeCase {
  Coding coding;
  int64_t volume_size;
};

class WriterRoundTrip : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(WriterRoundTrip, EveryEntryReadsBackWithinTheLimits) {
  WriterOptions opt;
  opt.coding = GetParam().coding;
  opt.volume_size = GetParam().volume_size;
  opt.title = "Sistema de teste";
  opt.header_extra = 77;
  std::vector<std::string> volumes = WriteArchiveToMemory(SampleFiles(), opt);
  ASSERT_FALSE(volumes.empty());
  // A volume size of 0 means one volume without a limit.
  if (opt.volume_size > 0) {
    for (const std::string& v : volumes) EXPECT_LE(static_cast<int64_t>(v.size()), opt.volume_size);
  } else {
    EXPECT_EQ(volumes.size(), 1u);
  }

  Parsed p = Walker(volumes).Walk();
  EXPECT_EQ(p.title, "Sistema de teste");
  EXPECT_EQ(p.header_extra, 77);
  // The total counts the files' plain sizes, 220000 here, whatever the coding makes of them.
  EXPECT_EQ(p.total_size, 50000 + 0 + 70000 + 100000);
  ASSERT_EQ(p.entries.size(), SampleFiles().size());
  for (size_t i = 0; i < p.entries.size(); ++i) {
    SCOPED_TRACE(p.entries[i].name);
    EXPECT_EQ(p.entries[i].name, SampleFiles()[i].stored_name);
    EXPECT_EQ(p.entries[i].date, SampleFiles()[i].date);
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 100000 bytes.
    EXPECT_TRUE(p.entries[i].data == *SampleFiles()[i].contents);
  }
  // Blocks coded on several threads make the same bytes.
  opt.jobs = 8;
  EXPECT_TRUE(WriteArchiveToMemory(SampleFiles(), opt) == volumes);
}

// Many inputs of every size around the block sizes, codings mixed, over
// volumes: batches of blocks coded ahead on threads end inside inputs and
// between them, and the archive is the same bytes for any number of jobs.
TEST(ArchiveWriter, SameBytesWhateverTheNumberOfJobs) {
  std::vector<Input> files;
  const size_t sizes[] = {0, 1, 16383, 16384, 16385, 32768, 32769, 50000, 7};
  for (int i = 0; i < 120; ++i) {
    // i / 9 climbs from 0 to 13, so each base size is also tried a few bytes larger: 16383 becomes
    // 16384 at i = 11.
    const size_t n = sizes[i % 9] + static_cast<size_t>(i / 9);
    Input in = Mem("C:\\f" + std::to_string(i), i % 2 ? TextLike(n, i) : RandomBytes(n, i), 0x2A3B4C5D);
    if (i % 7 == 3) in.coding = Coding::kEcs;
    // Comes second, so it wins where both rules apply, as for i = 38 (38 % 7 = 3 and 38 % 11 = 5).
    if (i % 11 == 5) in.coding = Coding::kEc2Stored;
    files.push_back(std::move(in));
  }
  for (int64_t volume_size : {int64_t{0}, int64_t{100000}}) {
    WriterOptions opt;
    opt.volume_size = volume_size;
    opt.jobs = 1;
    // The one-job archive is the reference. It is also walked below, since equal bytes alone would
    // not show that they are right.
    const std::vector<std::string> one = WriteArchiveToMemory(files, opt);
    for (int jobs : {2, 3, 8}) {
      opt.jobs = jobs;
      EXPECT_TRUE(WriteArchiveToMemory(files, opt) == one) << jobs << " jobs, volumes of " << volume_size;
    }
    Parsed p = Walker(one).Walk();
    ASSERT_EQ(p.entries.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(p.entries[i].data == *files[i].contents) << i;
  }
}

// Inputs read from files, in memory and on disk, while threads code what was
// read before: the archive is the same for any number of jobs, and a read
// that fails part way into an input stops the archive with that input's name.
TEST(ArchiveWriter, ReadsFilesOnEveryLayerWithAnyNumberOfJobs) {
  qs::testing::TempTree tree("bck_writer_files");
  MemoryFileSystem memory;
  std::vector<Input> files;
  // Input i: the file name_of(i) in the tree, in_memory(name_of(i)) in memory
  // and as stored (names are appended: gcc 12 warns falsely on "x" + string).
  auto name_of = [](size_t i) { return std::string("f").append(std::to_string(i)); };
  auto in_memory = [](const std::string& name) { return Text("C:\\").append(name); };
  for (size_t i = 0; i < 40; ++i) {
    const std::string name = name_of(i);
    const unsigned seed = static_cast<unsigned>(i);
    // Input 0 is an empty file and the sizes grow from there, so the later inputs take more than
    // one block.
    const std::string data = i % 3 ? TextLike(i * 1500, seed) : RandomBytes(i * 700, seed);
    tree.Write(name, data);
    ASSERT_TRUE(memory.AddFile(in_memory(name), data, 0x2A3B4C5D));
    Input in;
    in.stored_name = in_memory(name);
    files.push_back(in);
  }
  struct Layer {
    const char* what;
    FileSystem& fs;
    std::function<Text(const std::string&)> path;
  };
  const Layer layers[] = {
      {"in memory", memory, in_memory},
      {"on disk", RealFileSystem(), [&](const std::string& name) { return tree.Path(name); }},
  };
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.what);
    // Only the path changes between layers; the stored name stays. After the loop the paths are
    // those of the last layer, the disk, and the failing reads below depend on that order.
    for (size_t i = 0; i < files.size(); ++i) files[i].path = layer.path(name_of(i));
    WriterOptions opt;
    opt.jobs = 1;
    // Job counts are compared within a layer, not across layers: only the files in memory are
    // given a fixed date.
    const std::vector<std::string> one = WriteArchiveToMemory(layer.fs, files, opt);
    Parsed p = Walker(one).Walk();
    ASSERT_EQ(p.entries.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(p.entries[i].data, tree.Read(name_of(i))) << i;
    for (int jobs : {2, 8}) {
      opt.jobs = jobs;
      EXPECT_TRUE(WriteArchiveToMemory(layer.fs, files, opt) == one) << jobs << " jobs";
    }
  }
  FaultInjectingFileSystem faulty(RealFileSystem());
  faulty.fail_read_after = "f31";
  // f31 holds 31 * 1500 = 46500 bytes of text, so a failure after 20000 falls part way into it,
  // with earlier inputs already read.
  faulty.fail_read_bytes = 20000;
  for (int jobs : {1, 3, 8}) {
    WriterOptions opt;
    opt.jobs = jobs;
    try {
      WriteArchiveToMemory(faulty, files, opt);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << jobs << " jobs: a failed read made an archive";
    } catch (const ArchiveWriteError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot read"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("f31"), std::string::npos) << e.what();
    }
  }
}

// The random sample file has 70000 bytes that do not compress, more than the largest volume size
// here, so every case with a size limit has to split at least that file.
INSTANTIATE_TEST_SUITE_P(
    CodingsAndVolumes, WriterRoundTrip,
    ::testing::Values(VolumeCase{Coding::kEc2, 0}, VolumeCase{Coding::kEc2Stored, 0},
                      VolumeCase{Coding::kEcs, 0}, VolumeCase{Coding::kEc2, 30000},
                      VolumeCase{Coding::kEc2Stored, 45000}, VolumeCase{Coding::kEcs, 20000},
                      VolumeCase{Coding::kEc2, kMinVolumeSize}, VolumeCase{Coding::kEcs, 5000}));

TEST(ArchiveWriter, SpreadsOneFileOverThreeVolumesWithAMiddlePartAlone) {
  WriterOptions opt;
  opt.coding = Coding::kEc2Stored;
  // Two volumes of 4096 hold at most 8192 bytes and three hold 12288, so 9000 stored bytes plus
  // framing need exactly three.
  opt.volume_size = 4096;
  std::vector<std::string> volumes =
      WriteArchiveToMemory({Mem("C:\\a.bin", RandomBytes(9000, 5), 1)}, opt);
  ASSERT_EQ(volumes.size(), 3u);
  Parsed p = Walker(volumes).Walk();
  ASSERT_EQ(p.entries.size(), 1u);
  EXPECT_EQ(p.entries[0].parts, 3);
  EXPECT_TRUE(p.entries[0].data == RandomBytes(9000, 5));
  // The middle volume: a data section, directly followed by the next marker.
  EXPECT_EQ(volumes[1].compare(0, 4, kSignatureEc2, 4), 0);
  // The marker takes 12 bytes, and the second volume names the third.
  EXPECT_EQ(volumes[1].substr(volumes[1].size() - 12), "NEXT:DISK003");
}

TEST(ArchiveWriter, EntryThatDoesNotFitStartsTheNextVolumeAfterAnEmptyContinuation) {
  WriterOptions opt;
  opt.volume_size = kMinVolumeSize;
  std::string name(960, 'n');
  // The second entry's name has 963 bytes, too long for what the first entry leaves of the
  // smallest volume, yet short enough for a fresh one.
  name = "C:\\" + name;
  std::vector<std::string> volumes =
      WriteArchiveToMemory({Mem("C:\\first", "1", 1), Mem(name, "2", 2)}, opt);
  ASSERT_EQ(volumes.size(), 2u);
  // Eight bytes: the EC2 signature with its zero byte, then a block length of 0. A new volume has
  // to open with a section for the previous entry even when that entry is complete, which is why
  // "first" counts two parts below.
  EXPECT_EQ(volumes[1].substr(0, 8), std::string("EC2\0\0\0\0\0", 8));
  Parsed p = Walker(volumes).Walk();
  ASSERT_EQ(p.entries.size(), 2u);
  EXPECT_EQ(p.entries[0].data, "1");
  EXPECT_EQ(p.entries[0].parts, 2);
  EXPECT_EQ(p.entries[1].data, "2");
}

TEST(ArchiveWriter, EmptyInputListIsHeaderAndClosingZero) {
  WriterOptions opt;
  opt.title = "T";
  std::vector<std::string> v = WriteArchiveToMemory({}, opt);
  ASSERT_EQ(v.size(), 1u);
  // 17 bytes: title length 4, "T" 1, total 4, extra 4 and the closing length 4.
  EXPECT_EQ(v[0], std::string("\x01\0\0\0T\0\0\0\0\0\0\0\0\0\0\0\0", 17));
}

TEST(ArchiveWriter, PerEntryCodingMixesSectionKinds) {
  std::vector<Input> files = {Mem("C:\\a", TextLike(1000, 1), 1), Mem("C:\\b", TextLike(1000, 2), 2)};
  files[1].coding = Coding::kEcs;
  std::vector<std::string> v = WriteArchiveToMemory(files, WriterOptions{});
  size_t a = v[0].find("C:\\a");
  size_t b = v[0].find("C:\\b");
  // Both names have four characters; skipping the name and then the 4-byte date lands on the
  // section's signature.
  EXPECT_EQ(v[0].compare(a + 4 + 4, 4, kSignatureEc2, 4), 0);
  EXPECT_EQ(v[0].compare(b + 4 + 4, 4, kSignatureEcs, 4), 0);
  Parsed p = Walker(v).Walk();
  EXPECT_EQ(p.entries[1].data, TextLike(1000, 2));
}

TEST(ArchiveWriter, RefusesWhatTheReaderCouldNotTakeBack) {
  struct Case {
    const char* what;
    std::vector<Input> files;
    int64_t volume_size;
  };
  // The 1100-byte name is refused because of the volume size, the 40000-byte one even without a
  // limit. "NEXT:DISKette" shares the nine characters by which a marker is known.
  const Case cases[] = {
      {"volume size below the minimum", {Mem("C:\\a", "x", 1)}, kMinVolumeSize - 1},
      {"negative volume size", {Mem("C:\\a", "x", 1)}, -1},
      {"a name that reads as a volume marker", {Mem("NEXT:DISKette", "x", 1)}, 0},
      {"a name longer than the reader takes", {Mem("C:\\" + std::string(40000, 'a'), "x", 1)}, 0},
      {"a first name that does not fit a volume", {Mem("C:\\" + std::string(1100, 'a'), "x", 1)},
       kMinVolumeSize},
      {"a missing input file", {Input{"/nonexistent/dir/file", {}, {}, 0, {}}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriterOptions opt;
    opt.volume_size = c.volume_size;
    EXPECT_THROW(WriteArchiveToMemory(c.files, opt), ArchiveWriteError);
  }
}

// The header carries the exact sum of the files' sizes (over 2 GiB, the sum
// modulo 2^32: not written here, where coding 2 GiB takes half a minute), and
// the files their dates.
TEST(ArchiveWriter, HeaderCarriesTheTotal) {
  Input a;
  a.path = "C:\\a";
  Input b = a;
  b.path = "C:\\b";
  MemoryFileSystem fs;
  // The files get a date while the inputs leave theirs unset, so the date checked at the end must
  // come from the file system.
  ASSERT_TRUE(fs.AddFile(a.path, std::string(1000, '\0'), 0x30000000));
  ASSERT_TRUE(fs.AddFile(b.path, std::string(1000, '\0'), 0x30000000));
  std::vector<std::string> v = WriteArchiveToMemory(fs, {a, b}, WriterOptions{});
  // The title is empty, so the total follows its 4-byte length directly. 2000 is 0x7D0, stored as
  // D0 07 00 00.
  EXPECT_EQ(v[0].substr(4, 4), std::string("\xD0\x07\0\0", 4));
  EXPECT_EQ(Walker(v).Walk().entries.at(1).date, 0x30000000);
}

TEST(ArchiveWriter, StoredNames) {
  // A drive letter is kept, and other rooted paths, network ones included, go under C:. A ".." is
  // dropped without removing the folder before it, so "./a/../b//c" keeps its a; a path made only
  // of dots leaves an empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\dados\\a.txt", "D:\\dados\\a.txt"},
      {"d:dados\\a.txt", "d:\\dados\\a.txt"},
      {"/tmp/x/f.txt", "C:\\tmp\\x\\f.txt"},
      {"\\\\server\\share\\f", "C:\\server\\share\\f"},
      {"\\dados\\f", "C:\\dados\\f"},
      // Relative paths stay relative.
      {"dir/sub/f.txt", "dir\\sub\\f.txt"},
      {"dir\\Sub\\F.TXT", "dir\\Sub\\F.TXT"},
      {"./a/../b//c", "a\\b\\c"},
      {"../../etc/passwd", "etc\\passwd"},
      {"f", "f"},
      {"..", ""},
      {".", ""},
  };
  for (const auto& [path, stored] : cases) EXPECT_EQ(StoredNameFor(path), stored) << path;
}

// One naming rule for the writer, the restorer and the installer.
TEST(ArchiveWriter, VolumeNames) {
  // The number has three digits and replaces the last extension. A dot in a folder name does not
  // count: "C:\a.b\SIS" gets .002 added at its end.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"C:\\inst\\SIS.BCK", 2, "C:\\inst\\SIS.002"},
      {"D:fire2.BCK", 2, "D:fire2.002"},
      {"C:\\a.b\\SIS", 2, "C:\\a.b\\SIS.002"},
      {"A:\\X.BCK", 12, "A:\\X.012"},
      {"/tmp/a.b/SIS.BCK", 10, "/tmp/a.b/SIS.010"},
      {"/tmp/a.b/SIS", 3, "/tmp/a.b/SIS.003"},
      {"C:\\x.y\\arq", 999, "C:\\x.y\\arq.999"},
      {"arq.tar.bck", 2, "arq.tar.002"},
  };
  for (const auto& [first, n, name] : cases) EXPECT_EQ(VolumeName(first, n), name) << first;
  EXPECT_EQ(ChecksumListName("C:\\inst\\SIS.BCK"), "C:\\inst\\SIS.SUM");
  EXPECT_EQ(ChecksumListName("/tmp/a.b/SIS"), "/tmp/a.b/SIS.SUM");
}

// bck and the installation check a volume against its line in the checksum
// list alike: by its size when it is read later anyway, whole when it must
// be known good before anything is written.
TEST(ChecksumList, MatchVolume) {
  MemoryFileSystem fs;
  const std::string volume1 = "the first volume of SIS, as bck wrote it";
  std::string damaged = volume1;
  // Turns the "v" of "volume" into "V": the bytes differ, but the size is still 40.
  damaged[10] ^= 0x20;
  fs.AddFile("C:\\set\\SIS.BCK", volume1);
  fs.AddFile("C:\\set\\SHORT.BCK", volume1.substr(1));
  fs.AddFile("C:\\set\\DAMAGED.BCK", damaged);
  fs.AddFile("C:\\set\\SIS.002", "the second volume of SIS");
  fs.AddFile("C:\\other\\SIS.BCK", "the first volume of another set of SIS");
  // What the list would say of the first volume: its size and the SHA-256 of its bytes.
  const EntryDigest want{static_cast<int64_t>(volume1.size()), Sha256Of(volume1)};
  // Two answers for each path, by size alone and after reading it whole. They differ only for the
  // damaged copy; the two foreign volumes have other lengths (24 and 38 bytes), so their size
  // gives them away.
  const struct {
    const char* what;
    const char* path;
    VolumeMatch by_size, whole;
  } cases[] = {
      {"the right volume", "C:\\set\\SIS.BCK", VolumeMatch::kMatches, VolumeMatch::kMatches},
      {"a byte short", "C:\\set\\SHORT.BCK", VolumeMatch::kWrongSize, VolumeMatch::kWrongSize},
      // Its size alone cannot tell it.
      {"the size, other bytes", "C:\\set\\DAMAGED.BCK", VolumeMatch::kMatches, VolumeMatch::kWrongBytes},
      {"missing", "C:\\set\\NONE.BCK", VolumeMatch::kMissing, VolumeMatch::kMissing},
      {"a folder of that name", "C:\\set", VolumeMatch::kMissing, VolumeMatch::kMissing},
      {"this set's next volume", "C:\\set\\SIS.002", VolumeMatch::kWrongSize, VolumeMatch::kWrongSize},
      {"another set's volume", "C:\\other\\SIS.BCK", VolumeMatch::kWrongSize, VolumeMatch::kWrongSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MatchVolume(fs, c.path, want, VolumeRead::kSize), c.by_size);
    EXPECT_EQ(MatchVolume(fs, c.path, want, VolumeRead::kWhole), c.whole);
    // Read into memory: kept only when it matches.
    std::string held = "earlier";
    EXPECT_EQ(MatchVolume(fs, c.path, want, VolumeRead::kWhole, &held), c.whole);
    // The text put in beforehand shows that a volume that does not match leaves the caller's
    // buffer as it was.
    EXPECT_EQ(held, c.whole == VolumeMatch::kMatches ? volume1 : "earlier");
  }
}

}  // namespace
}  // namespace qs::bck
