/*
 * Drives the sysarq command line in-process: it builds, shows and filters records, then checks the
 * exit code and the captured text. Most tests go through the fixture's Run, which feeds standard
 * input from a temporary file and refills io_, so io_ describes the latest run. Real files are
 * made in a scratch folder that SetUp creates and TearDown deletes. The read-failure test bypasses
 * Run, since it needs an in-memory file system with an injected fault.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "assist/record.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "tools/sysarq/sysarq.h"

namespace qs {
namespace {

namespace stdfs = std::filesystem;

class SysarqTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the seed and the test name, so two tests of one run get different
    // folders. What an earlier run with the same seed left there is cleared before the test
    // starts.
    dir_ = stdfs::temp_directory_path() / ("qs-sysarq-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
  }
  void TearDown() override { stdfs::remove_all(dir_); }
  Text Path(const char* name) const { return (dir_ / name).string(); }

  // args starts at the command itself, with no program name before it. unfit holds zero-based
  // indexes into args, marking the values that the caller could not convert.
  int Run(std::vector<Text> args, const std::string& input = "", std::vector<size_t> unfit = {}) {
    // Replacing io_ first keeps text from an earlier command from satisfying a later check.
    io_ = {};
    io_.unfit_args = std::move(unfit);
    std::FILE* in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // The stream has just been written, so its position is at the end; without the rewind the
    // command would find no input.
    std::rewind(in);
    int rc = sysarq::Run(RealFileSystem(), args, in, io_);
    std::fclose(in);
    return rc;
  }

  stdfs::path dir_;
  sysarq::Io io_;
};

TEST_F(SysarqTest, MakeWritesTheExactLayout) {
  Text db = Path("SYSARQ.DB");
  ASSERT_EQ(Run({"make", db, "--system", "SISCOM", "--company", "Padaria P\xE3o", "--title", "Sistema",
                 "--serial", "12345678901", "--field141", "S"}),
            sysarq::kOk)
      << io_.err;
  Text plain = ReadConfigRecord(RealFileSystem(), db);
  // Fixed columns, counted from 1: system name 1-10, blanks 11-25, company 26-65, title 66-105,
  // blanks 106-125, serial number 126-136, blanks 137-140, last value at 141. The widths
  // 10+15+40+40+20+11+4+1 add up to the 141 that show reports below.
  EXPECT_EQ(plain, PadRight("SISCOM", 10, " ") + Spaces(15) + PadRight("Padaria P\xE3o", 40, " ") +
                       PadRight("Sistema", 40, " ") + Spaces(20) + "12345678901" + Spaces(4) + "S");

  ASSERT_EQ(Run({"show", db}), sysarq::kOk);
  // The bracket closing straight after the name shows that the padding to 10 columns is dropped
  // for display.
  EXPECT_NE(io_.out.find("system name:   [SISCOM]"), Text::npos) << io_.out;
  EXPECT_NE(io_.out.find("company name:  [Padaria P\xE3o]"), Text::npos) << io_.out;
  EXPECT_NE(io_.out.find("column 141:    [S]"), Text::npos) << io_.out;
  EXPECT_NE(io_.out.find("length:        141"), Text::npos) << io_.out;
}

// The kUsage rows have a malformed command line: a missing or unknown command, option or argument.
// The kBadInput rows are well formed but name a file that cannot be opened or created, or carry a
// value the record refuses.
TEST_F(SysarqTest, RefusesBadInput) {
  Text db = Path("SYSARQ.DB");
  struct Case {
    std::vector<Text> args;
    int rc;
    // Part of the expected message, matched anywhere in io_.err; it also labels the row when a
    // check fails.
    const char* says;
  } cases[] = {
      {{}, sysarq::kUsage, "usage"},
      {{"frobnicate"}, sysarq::kUsage, "unknown command"},
      {{"show"}, sysarq::kUsage, "show takes one FILE"},
      {{"show", Path("missing.db")}, sysarq::kBadInput, "cannot open"},
      {{"make", db, "--system", "SISCOMERCIAL", "--company", "c", "--title", "t", "--serial", "1"},
       sysarq::kBadInput, "has 12 characters; the column holds 10"},
      {{"make", db, "--system", "   ", "--company", "c", "--title", "t", "--serial", "1"}, sysarq::kBadInput,
       "must not be blank"},
      {{"make", db, "--system", "S", "--company", "c", "--title", "t"}, sysarq::kUsage, "missing --serial"},
      {{"make", db, "--system", "S", "--bogus", "x"}, sysarq::kUsage, "unknown option --bogus"},
      {{"make", db, "--system"}, sysarq::kUsage, "needs a value"},
      {{"make", Path("no/such/dir/SYSARQ.DB"), "--system", "S", "--company", "c", "--title", "t", "--serial",
        "12345678901"},
       sysarq::kBadInput, "cannot create"},
      // What the wizard would refuse as a system name, or cut the record short.
      {{"make", db, "--system", "CON", "--company", "c", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "--system \"CON\" cannot name a folder"},
      {{"make", db, "--system", "lpt1.dat", "--company", "c", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "cannot name a folder"},
      {{"make", db, "--system", "..", "--company", "c", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "cannot name a folder"},
      {{"make", db, "--system", "a\\b", "--company", "c", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "cannot name a folder"},
      {{"make", db, "--system", "a\tb", "--company", "c", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "--system holds a control character"},
      {{"make", db, "--system", "S", "--company", "Padaria\nLtda", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "--company holds a control character"},
      {{"make", db, "--system", "S", "--company", "c", "--title", "t", "--serial", "1234"}, sysarq::kBadInput,
       "has 4 characters; the serial number has 11"},
      // The one character a record cannot hold, in any value, is named.
      {{"make", db, "--system", "S", "--company", "Auto|Pe\xE7" "as", "--title", "t", "--serial", "12345678901"},
       sysarq::kBadInput, "--company \"Auto|Pe\xE7" "as\" holds \"|\", which the record cannot hold"},
      {{"make", db, "--system", "S", "--company", "c", "--title", "Sistema|X", "--serial", "12345678901"},
       sysarq::kBadInput, "--title \"Sistema|X\" holds \"|\""},
      {{"make", db, "--system", "S", "--company", "c", "--title", "t", "--serial", "12345678901", "--field141",
        "|"},
       sysarq::kBadInput, "--field141 \"|\" holds \"|\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(Run(c.args), c.rc);
    EXPECT_NE(io_.err.find(c.says), Text::npos) << io_.err;
  }
}

// The hyphen of "- ME" and of titles reads back as it was typed.
TEST_F(SysarqTest, MakeKeepsTheHyphen) {
  Text db = Path("SYSARQ.DB");
  // The literal is split after \xE7 because a hex escape takes in every hex digit that follows,
  // and the a of "as" is one. The run also shows that --field141 may be left out.
  ASSERT_EQ(Run({"make", db, "--system", "SISCOM", "--company", "Auto-Pe\xE7" "as S\xE3o Jo\xE3o - ME", "--title",
                 "Sistema-X", "--serial", "12345678901"}),
            sysarq::kOk)
      << io_.err;
  ASSERT_EQ(Run({"show", db}), sysarq::kOk);
  EXPECT_NE(io_.out.find("company name:  [Auto-Pe\xE7" "as S\xE3o Jo\xE3o - ME]"), Text::npos) << io_.out;
  // The blank after the X is part of the match: the title is shown with its padding, unlike the
  // company name above.
  EXPECT_NE(io_.out.find("title:         [Sistema-X "), Text::npos) << io_.out;
}

// Index 5 is the company value, counting make as 0, the file as 1, --system as 2, its value as 3
// and --company as 4. In the second run index 1 marks the file, which has no option, so the
// message speaks of the file name.
TEST_F(SysarqTest, RefusesValuesOutsideWindows1252NamingTheOption) {
  Text db = Path("SYSARQ.DB");
  // The caller marks the arguments its conversion could not hold ("?" here).
  EXPECT_EQ(Run({"make", db, "--system", "S", "--company", "?\xF3" "d\xBF", "--title", "t", "--serial", "12345678901"},
                "", {5}),
            sysarq::kBadInput);
  EXPECT_NE(io_.err.find("--company holds characters that Windows-1252 cannot"), Text::npos) << io_.err;
  // A refused make must leave no file behind.
  EXPECT_FALSE(stdfs::exists(dir_ / "SYSARQ.DB"));
  EXPECT_EQ(Run({"make", Path("?.DB"), "--system", "S", "--company", "c", "--title", "t", "--serial", "12345678901"},
                "", {1}),
            sysarq::kBadInput);
  EXPECT_NE(io_.err.find("file name"), Text::npos) << io_.err;
}

// The limit counts the characters of one line without its line end, not the whole input: 65,535
// characters followed by CRLF pass, 65,536 do not.
TEST_F(SysarqTest, FiltersStreamAnyLengthAndRefuseOverlongLines) {
  struct Case {
    const char* what;
    std::string input;
    int rc;
  } cases[] = {
      {"65,536 bytes in lines", [] {
         // Each line has 33 bytes, so the loop stops after 1,986 lines, at 65,538 bytes: the total
         // passes the limit while no line comes near it.
         std::string s;
         while (s.size() < 65536) s += "SISCOM    uma linha do registro\r\n";
         return s;
       }(), sysarq::kOk},
      {"a line of exactly 65,535", std::string(kMaxRecordText, 'a') + "\r\n" + std::string(kMaxRecordText, 'b'),
       sysarq::kOk},
      {"a megabyte in lines", [] {
         std::string s;
         while (s.size() < (1 << 20)) s += std::string(1000, 'x') + "\n";
         return s;
       }(), sysarq::kOk},
      {"one line of 65,536", std::string(kMaxRecordText + 1, 'a'), sysarq::kBadInput},
      {"an overlong second line", "ok\n" + std::string(70000, 'a'), sysarq::kBadInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* cmd : {"scramble", "unscramble"}) {
      ASSERT_EQ(Run({cmd}, c.input), c.rc) << io_.err;
      if (c.rc == sysarq::kOk) {
        EXPECT_EQ(io_.out.size(), c.input.size());
        // The copy matters: Run takes its input by reference and resets io_ first, so io_.out
        // passed directly could be empty before it is written out.
        std::string once = io_.out;
        // The same command applied to its own output gives back the input, so each filter is its
        // own inverse.
        ASSERT_EQ(Run({cmd}, once), sysarq::kOk);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of about a
        // megabyte.
        EXPECT_TRUE(io_.out == c.input);
      } else {
        EXPECT_NE(io_.err.find("is longer than 65,535 characters"), Text::npos) << io_.err;
      }
    }
  }
}

// The file is one line of 65,545 characters with no line end. Here the message gives the limit as
// 65535, without the comma that the filters print.
TEST_F(SysarqTest, ShowRefusesALineBeyondTheFormat) {
  Text db = Path("LONG.DB");
  std::FILE* f = std::fopen(db.c_str(), "wb");
  std::string line(kMaxRecordText + 10, 'a');
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
  EXPECT_EQ(Run({"show", db}), sysarq::kBadInput);
  EXPECT_NE(io_.err.find("65535"), Text::npos) << io_.err;
}

// A record there that cannot be read is not shown as an empty one.
TEST_F(SysarqTest, ShowRefusesAFileItCannotRead) {
  MemoryFileSystem memory("C");
  ASSERT_TRUE(memory.AddFile("C:\\SYSARQ.DB", ScrambleText("SISCOM") + "\r\n"));
  // The stored record is sound and only the wrapper makes reading it fail. The message therefore
  // says "cannot read", where a missing file gives "cannot open".
  FaultInjectingFileSystem fs(memory);
  fs.fail_read_after = "\\SYSARQ.DB";
  fs.error_text = "Input/output error";
  std::FILE* in = std::tmpfile();
  // Called directly because the fixture's Run is tied to the real file system. io_ is still empty,
  // as each test gets a fixture of its own.
  EXPECT_EQ(sysarq::Run(fs, {"show", "C:\\SYSARQ.DB"}, in, io_), sysarq::kBadInput);
  std::fclose(in);
  EXPECT_EQ(io_.err, "sysarq: cannot read C:\\SYSARQ.DB: Input/output error\n");
  EXPECT_EQ(io_.out, "");
}

// The sample mixes a CRLF line, a bare LF line and bytes above 0x7F, so the round trip covers both
// line ends and accented text.
TEST_F(SysarqTest, FiltersRoundTrip) {
  std::string plain = "SISCOM    linha um\r\nsegunda \xE7\xE3o\n";
  ASSERT_EQ(Run({"scramble"}, plain), sysarq::kOk);
  std::string scrambled = io_.out;
  EXPECT_EQ(scrambled.size(), plain.size());
  EXPECT_NE(scrambled, plain);
  ASSERT_EQ(Run({"unscramble"}, scrambled), sysarq::kOk);
  EXPECT_EQ(io_.out, plain);
}

}  // namespace
}  // namespace qs
