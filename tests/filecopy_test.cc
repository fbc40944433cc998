/*
 * Runs CopyFileKeepDate on small folder trees and checks its message, the target's bytes and the
 * names left in the target folder. The trees live in memory or, where dates and the case of names
 * matter, on the machine's own file layer. For the failure cases a FaultInjectingFileSystem stands
 * between the copy and the memory tree, so the tree is arranged and read back beneath the faults.
 */
#include "assist/filecopy.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/test_support.h"

namespace qs {

using namespace texts;
namespace {


using testing::MemoryTree;
using testing::RecordingHost;
using testing::TempTree;
namespace stdfs = std::filesystem;

// Byte i is (131 * i + i / 7) mod 256, so the data starts 0, 131, 6. The i / 7 term breaks the
// 256-byte period of 131 * i alone: bytes 0 and 256 are 0 and 36, which helps to show a misplaced
// block.
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

TEST(CopyFileKeepDate, CopiesEverySizeAroundTheBuffer) {
  MemoryFileSystem fs;
  MemoryTree t(fs, "C:\\copy");
  // Size 0 must still make a file, and the last size gives three full blocks and a rest of 17
  // bytes. From the second round on, the copy also replaces the file of the round before.
  for (size_t size : {size_t{0}, size_t{1}, kCopyBufferSize - 1, kCopyBufferSize, kCopyBufferSize + 1,
                      3 * kCopyBufferSize + 17}) {
    SCOPED_TRACE(size);
    t.Write("from/data.bin", Bytes(size));
    RecordingHost host;
    CopyResult copy = CopyFileKeepDate(fs, host.Log(), "data.bin", t.Path("from"), t.Path("to"));
    // The target folder does not exist yet in the first round.
    if (!t.IsDir("to")) {
      // The copy does not make the target folder itself; the same call succeeds once the folder is
      // there.
      EXPECT_EQ(copy.message, kCannotCreateFile + t.Path("to") + "\\data.bin");
      t.MakeDir("to");
      copy = CopyFileKeepDate(fs, host.Log(), "data.bin", t.Path("from"), t.Path("to"));
    }
    EXPECT_TRUE(copy) << copy.message;
    EXPECT_EQ(t.Read("to/data.bin"), Bytes(size));
    EXPECT_EQ(t.Files("to"), std::vector<std::string>{"data.bin"});
  }
}

TEST(CopyFileKeepDate, TrailingBackslashesGiveTheSamePaths) {
  MemoryFileSystem fs;
  MemoryTree t(fs, "C:\\copy");
  t.Write("a/x.txt", "abc");
  t.MakeDir("b");
  RecordingHost host;
  CopyFileKeepDate(fs, host.Log(), "x.txt", t.Path("a") + "\\", t.Path("b") + "\\");
  EXPECT_EQ(t.Read("b/x.txt"), "abc");
  // Reported paths carry exactly one "\" before the name.
  const CopyResult copy = CopyFileKeepDate(fs, host.Log(), "x.txt", t.Path("a"), t.Path("missing") + "\\");
  EXPECT_EQ(copy.message, kCannotCreateFile + t.Path("missing") + "\\x.txt");
}

TEST(CopyFileKeepDate, DriveRootWithOrWithoutBackslash) {
  MemoryFileSystem fs("CD");
  MemoryTree t(fs, "D:\\copy");
  t.Write("a/qs-copy-root.txt", "abc");
  MemoryTree c(fs, "C:\\");
  ASSERT_TRUE(fs.SetCurrentDir("D:\\copy"));  // "C:" alone then is the root of C
  for (const char* root : {"C:", "C:\\"}) {
    SCOPED_TRACE(root);
    // Otherwise the second root could pass on the file that the first one left.
    c.Remove("qs-copy-root.txt");
    RecordingHost host;
    const CopyResult copy = CopyFileKeepDate(fs, host.Log(), "qs-copy-root.txt", t.Path("a"), root);
    EXPECT_TRUE(copy) << copy.message;
    EXPECT_EQ(c.Read("qs-copy-root.txt"), "abc");
  }
}

// File names are not case-sensitive: the record written as SYSARQ.DB is
// copied as sysarq.db and replaces the one file of that name, which keeps
// its name on the machine's file layer.
TEST(CopyFileKeepDate, NamesIgnoreCase) {
  TempTree t("copy");
  t.Write("a/SYSARQ.DB", "new");
  t.Write("b/SysArq.Db", "old");
  RecordingHost host;
  const CopyResult copy = CopyFileKeepDate(RealFileSystem(), host.Log(), "sysarq.db", t.Path("a"), t.Path("b"));
  EXPECT_TRUE(copy) << copy.message;
  // The names are compared with their case, so a second spelling beside the old file fails here,
  // and so does a renamed target.
  EXPECT_EQ(t.Files("b"), std::vector<std::string>{"SysArq.Db"});
  EXPECT_EQ(t.Read("b/SysArq.Db"), "new");
}

// The machine's file layer: a source dated at an odd second.
TEST(CopyFileKeepDate, DatesTheCopyAtTwoSecondResolution) {
  TempTree t("copy");
  t.Write("a/x.txt", "abc");
  t.MakeDir("b");
  // An odd second on the source.
  auto when = std::chrono::floor<std::chrono::seconds>(stdfs::last_write_time(t.Native("a/x.txt"))) -
              std::chrono::hours(30 * 24);
  // Compared with 0 and not 1, because the count may be negative, depending on the clock's epoch,
  // and a negative odd number leaves -1.
  if (std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count() % 2 == 0) {
    when += std::chrono::seconds(1);
  }
  // The date lies thirty days back, so a copy that merely carries its time of writing cannot
  // match.
  stdfs::last_write_time(t.Native("a/x.txt"), when);
  RecordingHost host;
  CopyFileKeepDate(RealFileSystem(), host.Log(), "x.txt", t.Path("a"), t.Path("b"));
  // DOS time counts seconds in steps of two, so an odd second is rounded down: 31 becomes 30.
  EXPECT_EQ(stdfs::last_write_time(t.Native("b/x.txt")), when - std::chrono::seconds(1));
  EXPECT_EQ(RealFileSystem().FileAge(t.Path("b/x.txt")), RealFileSystem().FileAge(t.Path("a/x.txt")));
}

TEST(CopyFileKeepDate, ReplacesALongerTargetWhole) {
  MemoryFileSystem fs;
  MemoryTree t(fs, "C:\\copy");
  t.Write("a/x.txt", "new");
  t.Write("b/x.txt", std::string(100000, 'o'));
  RecordingHost host;
  const CopyResult copy = CopyFileKeepDate(fs, host.Log(), "x.txt", t.Path("a"), t.Path("b"));
  // Writing over the old file without shortening it would leave 99997 old bytes behind "new".
  EXPECT_EQ(t.Read("b/x.txt"), "new");
  EXPECT_TRUE(copy) << copy.message;
}

// Whatever goes wrong, an existing target keeps its contents, no partial
// copy is left behind, and the user is told which file failed.
TEST(CopyFileKeepDate, KeepsTheTargetWhenTheCopyFails) {
  // One way to make the copy fail: `arrange` changes the tree or arms a fault, and `about_source`
  // tells whether the message must name the source or the target.
  struct Case {
    const char* name;
    void (*arrange)(MemoryTree&, FaultInjectingFileSystem&);
    std::string message_head;
    bool about_source;
  };
  const Case cases[] = {
      {"source missing", [](MemoryTree& t, FaultInjectingFileSystem&) { t.Remove("a/x.bin"); },
       kCannotReadFile, true},
      {"source is a folder",
       [](MemoryTree& t, FaultInjectingFileSystem&) {
         t.Remove("a/x.bin");
         t.MakeDir("a/x.bin");
       },
       kCannotReadFile, true},
      {"read fails after the first block",
       [](MemoryTree&, FaultInjectingFileSystem& fs) {
         // The source is three buffers long, so the failure comes when one block has already been
         // read.
         fs.fail_read_after = "x.bin";
         fs.fail_read_bytes = kCopyBufferSize;
       },
       kCannotReadFile, true},
      {"short write", [](MemoryTree&, FaultInjectingFileSystem& fs) { fs.short_write = ".~cp"; }, kCannotWriteFile, false},
      {"close fails", [](MemoryTree&, FaultInjectingFileSystem& fs) { fs.fail_close = ".~cp"; }, kCannotWriteFile, false},
      {"copy cannot be created", [](MemoryTree&, FaultInjectingFileSystem& fs) { fs.fail_create = ".~cp"; },
       kCannotCreateFile, false},
      {"target cannot be replaced", [](MemoryTree&, FaultInjectingFileSystem& fs) { fs.fail_replace = "x.bin"; },
       kCannotCreateFile, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem memory;
    MemoryTree t(memory, "C:\\copy");
    t.Write("a/x.bin", Bytes(3 * kCopyBufferSize));
    t.Write("b/x.bin", "previous contents");
    FaultInjectingFileSystem fs(memory);
    // Must follow the two writes, because some cases remove the source again.
    c.arrange(t, fs);
    RecordingHost host;
    const CopyResult copy = CopyFileKeepDate(fs, host.Log(), "x.bin", t.Path("a"), t.Path("b"));
    EXPECT_EQ(t.Read("b/x.bin"), "previous contents");
    EXPECT_EQ(t.Files("b"), std::vector<std::string>{"x.bin"});
    // A fault on the working copy, whose name holds ".~cp", is still reported under the target's
    // name.
    const Text path = c.about_source ? t.Path("a") + "\\x.bin" : t.Path("b") + "\\x.bin";
    EXPECT_EQ(copy.message, c.message_head + path);
    EXPECT_TRUE(host.step_log.lines.empty()) << "no reason from the system, none logged";
    EXPECT_TRUE(host.log.empty()) << "the copy shows nothing: its caller does";

    // With the system's reason: the message stays the program's own, the
    // failure and the log carry the reason, the one of the call that failed.
    RecordingHost explained;
    // The fault is still armed and the first attempt left the tree as it was, so the second fails
    // at the same call, now with a system text.
    fs.error_text = "Acesso negado.";
    const CopyResult failure = CopyFileKeepDate(fs, explained.Log(), "x.bin", t.Path("a"), t.Path("b"));
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.message, c.message_head + path);
    EXPECT_EQ(failure.status.text(), "Acesso negado.");
    EXPECT_EQ(failure.Explained(), c.message_head + path + " (Acesso negado.)");
    EXPECT_EQ(explained.step_log.lines, std::vector<Text>{failure.Explained()});
  }
}

}  // namespace
}  // namespace qs
