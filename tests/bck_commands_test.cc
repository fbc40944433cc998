// bck run in-process, as the command line runs it, over an in-memory disk.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "backup/format.h"
#include "common/memory_fs.h"
#include "tools/bck/bck_cli.h"

namespace qs::bck {
namespace {

class RecordingConsole final : public Console {
 public:
  void Out(const Text& text) override { out += text; }
  void Err(const Text& text) override { err += text; }
  Text out, err;
};

std::string I32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

std::string Name(const std::string& name) { return I32(static_cast<int32_t>(name.size())) + name; }

// An archive of one file of `blocks` x 16 KiB of zeros, each block the same
// small zlib stream, whose header's total is `total`: a set larger than its
// own archive by far.
std::string ZerosArchive(int64_t blocks, int32_t total) {
  std::string zeros(kEc2BlockMax, '\0');
  uLongf n = compressBound(zeros.size());
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9);
  z.resize(n);
  const std::string block = I32(static_cast<int32_t>(z.size())) + z;
  std::string a = Name("T") + I32(total) + I32(0) + Name("C:\\SIS\\grande.dat") + I32(0x5A6B0000);
  a.reserve(a.size() + static_cast<size_t>(blocks) * block.size() + 16);
  a.append(kSignatureEc2, kSignatureSize);
  for (int64_t i = 0; i < blocks; ++i) a += block;
  return a + I32(0) + I32(0);
}

// The header's total is an int32: a set over 2 GiB stores its sum modulo
// 2^32 (an int32 that reads negative), and the decoded bytes are checked
// against it so (a total they do not make is found: backup_restore_test).
TEST(BckLargeSet, ItsTotalCountsModulo2To32) {
  const int64_t blocks = (int64_t{1} << 31) / static_cast<int64_t>(kEc2BlockMax) + 1;  // 2 GiB and 16 KiB
  const int64_t size = blocks * static_cast<int64_t>(kEc2BlockMax);
  ASSERT_LT(TotalSizeField(size), 0);
  EXPECT_EQ(TotalSizeAsStored(TotalSizeField(size)), size);
  MemoryFileSystem fs("A");
  ASSERT_TRUE(fs.AddFile("A:\\SIS.BCK", ZerosArchive(blocks, TotalSizeField(size))));
  RecordingConsole console;
  EXPECT_EQ(RunBck(fs, {"test", "A:\\SIS.BCK"}, console), kExitOk) << console.err;
  EXPECT_NE(console.err.find("1 entries OK"), Text::npos) << console.err;
}

}  // namespace
}  // namespace qs::bck
