// bck create, test and list run in-process, as the command line runs them,
// over an in-memory disk.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "backup/format.h"
#include "common/memory_fs.h"
#include "tools/bck/archive_writer.h"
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
  // Without a checksum list: nothing found wrong, but the stored data unchecked.
  EXPECT_NE(console.err.find("1 entries read, none found damaged; without a checksum list"), Text::npos)
      << console.err;
}

// create refuses, naming each, names that the installation could not give
// the files on Windows, and inputs that it would install as one file; it
// then writes nothing.
TEST(BckCreate, RefusesNamesTheInstallationCannotGive) {
  struct Case {
    const char* what;
    std::vector<Text> inputs;
    int rc;
    std::vector<Text> named;  // each in the error output
  } cases[] = {
      {"names Windows cannot hold",
       {"what?.dat", "star*.dat", "CON.dat", "trail.", "sub\\lpt1", "tab\x09.dat", "ok.dat"},
       kExitDamaged,
       {"\"what?.dat\" holds ?", "\"star*.dat\" holds *", "\"CON.dat\" is a device name",
        "\"trail.\" ends with a dot", "\"lpt1\" is a device name", "holds a control character"}},
      {"names that differ in case only", {"a\\Config.ini", "b\\config.ini"}, kExitDamaged,
       {"a\\Config.ini and b\\config.ini would both be installed as config.ini"}},
      {"accented names that differ in case only", {"a\\A\xC7\xC3O.dat", "b\\a\xE7\xE3o.dat"}, kExitDamaged,
       {"would both be installed as a\xE7\xE3o.dat"}},
      {"one name in two folders", {"a\\x.dat", "b\\x.dat"}, kExitDamaged, {"would both be installed as x.dat"}},
      {"names the installation takes", {"a\\x.dat", "b\\y.dat", "Pe\xE7" "as - lista (2).dat"}, kExitOk, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs("A");
    ASSERT_TRUE(fs.CreateDir("A:\\in"));
    ASSERT_TRUE(fs.SetCurrentDir("A:\\in"));
    std::vector<Text> args = {"create", "A:\\S.BCK"};
    for (const Text& input : c.inputs) {
      ASSERT_TRUE(fs.AddFile("A:\\in\\" + input, "data of " + input)) << input;
      args.push_back(input);
    }
    RecordingConsole console;
    EXPECT_EQ(RunBck(fs, args, console), c.rc) << console.err;
    for (const Text& n : c.named) EXPECT_NE(console.err.find(n), Text::npos) << n << "\n" << console.err;
    EXPECT_EQ(console.err.find("ok.dat"), Text::npos) << console.err;
    EXPECT_EQ(fs.FileExists("A:\\S.BCK"), c.rc == kExitOk);
  }
}

// Re-made with fewer volumes, a set loses the continuation volumes an
// earlier set of its name left, whatever the case of their names, and
// nothing else beside them.
TEST(BckCreate, TakesAwayAnEarlierSetsVolumesBeyondItsOwn) {
  MemoryFileSystem fs("A");
  ASSERT_TRUE(fs.CreateDir("A:\\set"));
  ASSERT_TRUE(fs.AddFile("A:\\in.dat", "data"));
  const std::vector<Text> stale = {"A:\\set\\S.002", "A:\\set\\s.003", "A:\\set\\S.999"};
  const std::vector<Text> others = {"A:\\set\\S.TXT", "A:\\set\\T.004", "A:\\set\\S.1000"};
  for (const Text& name : stale) ASSERT_TRUE(fs.AddFile(name, "an earlier volume"));
  for (const Text& name : others) ASSERT_TRUE(fs.AddFile(name, "another file"));
  RecordingConsole console;
  ASSERT_EQ(RunBck(fs, {"create", "A:\\set\\S.BCK", "A:\\in.dat"}, console), kExitOk) << console.err;
  for (const Text& name : stale) EXPECT_FALSE(fs.FileExists(name)) << name;
  for (const Text& name : others) EXPECT_TRUE(fs.FileExists(name)) << name;
  EXPECT_TRUE(fs.FileExists("A:\\set\\S.SUM"));
}

// test warns about such names in an archive made elsewhere; the archive
// itself is sound, and so is the exit status.
TEST(BckTest, WarnsAboutNamesTheInstallationCannotGive) {
  std::vector<Input> inputs;
  for (const char* name : {"C:\\SIS\\what?.dat", "C:\\SIS\\CON.dat", "C:\\SIS\\a\\Config.ini",
                           "C:\\SIS\\b\\config.ini", "C:\\SIS\\ok.dat"}) {
    Input in;
    in.stored_name = name;
    in.contents = std::string("data");
    inputs.push_back(in);
  }
  MemoryFileSystem fs("A");
  ASSERT_TRUE(fs.AddFile("A:\\S.BCK", WriteArchiveToMemory(inputs, WriterOptions())[0]));
  RecordingConsole console;
  EXPECT_EQ(RunBck(fs, {"test", "A:\\S.BCK"}, console), kExitOk) << console.err;
  for (const char* warning :
       {"warning: C:\\SIS\\what?.dat: \"what?.dat\" holds ?", "warning: C:\\SIS\\CON.dat: \"CON.dat\" is a device name",
        "warning: C:\\SIS\\a\\Config.ini and C:\\SIS\\b\\config.ini are both installed as config.ini",
        "5 entries read, none found damaged"}) {
    EXPECT_NE(console.err.find(warning), Text::npos) << warning << "\n" << console.err;
  }
  EXPECT_EQ(console.err.find("ok.dat"), Text::npos) << console.err;
}

}  // namespace
}  // namespace qs::bck
