#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "assist/record.h"
#include "common/fs.h"

namespace qs {
namespace {

namespace stdfs = std::filesystem;

// A 141-column plain record with recognisable columns.
Text PlainRecord(char field141 = 'N') {
  Text r = PadRight("SISCOM", 10, " ") + Text(15, 'x') + PadRight("Padaria P\xE3o Quente Ltda", 40, " ") +
           PadRight("Sistema Comercial", 40, " ") + Text(20, 'y') + "12345678901" + "zzzz" + Text(1, field141);
  return r;
}

class TempDir {
 public:
  TempDir() {
    path_ = stdfs::temp_directory_path() /
            ("qs-record-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
             std::to_string(counter_++));
    stdfs::remove_all(path_);
    stdfs::create_directories(path_);
  }
  ~TempDir() { stdfs::remove_all(path_); }
  // The path as the core names files (native form; the file layer takes both).
  Text File(const std::string& name) const { return (path_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static inline int counter_ = 0;
  stdfs::path path_;
};

TEST(ScrambleAlphabet, HasTheStoredShape) {
  ASSERT_EQ(ScrambleAlphabet.size(), 105u);
  std::set<unsigned char> seen;
  int letters = 0, digits = 0, accented = 0, other = 0;
  for (char ch : ScrambleAlphabet) {
    auto c = static_cast<unsigned char>(ch);
    EXPECT_TRUE(seen.insert(c).second) << "duplicate " << int(c);
    EXPECT_GT(c, 32) << "blank or control character";
    EXPECT_NE(c, 127);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) ++letters;
    else if (c >= '0' && c <= '9') ++digits;
    else if (c >= 0xC0) ++accented;
    else ++other;
  }
  EXPECT_EQ(letters, 52);
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(accented + other, 43);
}

TEST(ScrambleText, PositionsSwapAndTheLastGoesToTheFirst) {
  const auto& a = ScrambleAlphabet;
  for (size_t p = 1; p <= 104; ++p) {
    EXPECT_EQ(ScrambleText(Text(1, a[p - 1])), Text(1, a[105 - p - 1])) << "position " << p;
  }
  // The last character becomes the first; scrambling again gives the 104th.
  Text last(1, a[104]);
  EXPECT_EQ(ScrambleText(last), Text(1, a[0]));
  EXPECT_EQ(ScrambleText(ScrambleText(last)), Text(1, a[103]));
}

TEST(ScrambleText, Properties) {
  Text plain = PlainRecord();
  ASSERT_EQ(plain.find(ScrambleAlphabet[104]), Text::npos);
  Text scrambled = ScrambleText(plain);
  EXPECT_EQ(scrambled.size(), plain.size());
  EXPECT_NE(scrambled, plain);
  EXPECT_EQ(ScrambleText(scrambled), plain);
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i] == ' ', scrambled[i] == ' ') << "blank moved at " << i;
  }
  // Any run of columns unscrambles by itself.
  EXPECT_EQ(ScrambleText(Columns(scrambled, 66, 105)), Columns(plain, 66, 105));
  // Characters outside the alphabet (tab, NBSP, control) stay.
  EXPECT_EQ(ScrambleText("\t\xA0\x01 "), "\t\xA0\x01 ");
}

// What company names and titles carry (the hyphen of "- ME" among it) comes
// back from scrambling twice as it was: the one character that would not is
// none of it.
TEST(ScrambleText, CompanyNamesAndTitlesComeBackAsTyped) {
  const Text names[] = {
      "Padaria P\xE3o Quente Ltda - Filial",
      "Auto-Pe\xE7" "as S\xE3o Jo\xE3o - ME",
      "Sistema-X",
      "Jo\xE3o & Filhos S/A",
      "Com\xE9rcio (Matriz), Ltda.; Loja #1!",
      "A+B Inform\xE1tica @ Centro = 100% \"Qualidade\" 'sempre'? $*",
      "\xC1\xC9\xCD\xD3\xDA\xC0\xC2\xCA\xD4\xC3\xD5\xC7\xDC\xE1\xE9\xED\xF3\xFA\xE0\xE2\xEA\xF4\xE3\xF5\xE7\xFC",
  };
  for (const Text& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindUnrecordable(name), Text::npos);
    EXPECT_EQ(ScrambleText(ScrambleText(name)), name);
  }
  EXPECT_EQ(FindUnrecordable("Auto|Pe\xE7" "as"), 4u);
  EXPECT_EQ(UnrecordableCharacter(), ScrambleAlphabet[104]);
}

TEST(ScrambleText, RefusesTextsBeyondItsCounters) {
  EXPECT_NO_THROW(ScrambleText(Text(kMaxRecordText, 'a')));
  EXPECT_THROW(ScrambleText(Text(kMaxRecordText + 1, 'a')), RecordError);
}

TEST(ReadConfigRecord, FirstLineWhateverItsEnd) {
  Text scrambled = ScrambleText(PlainRecord());
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"crlf", scrambled + "\r\nsecond line\r\n"},
      {"lf", scrambled + "\nsecond"},
      {"cr", scrambled + "\rsecond"},
      {"ctrlz", scrambled + "\x1A" "after"},
      {"eof", scrambled},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File(c.name)), PlainRecord());
  }
}

TEST(ReadConfigRecord, EmptyWhenMissingOrEmpty) {
  TempDir dir;
  dir.Write("empty", "");
  dir.Write("blankline", "\r\nSECOND");
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("missing")), "");
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("empty")), "");
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("blankline")), "");
}

TEST(ReadConfigRecord, LongLines) {
  TempDir dir;
  Text plain150 = PlainRecord() + "123456789";
  dir.Write("150", ScrambleText(plain150) + "\r\n");
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("150")), plain150);
  // A line longer than its buffer reads whole; one beyond the format is refused.
  dir.Write("max", std::string(kMaxRecordText, 'a') + "\r\n");
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("max")).size(), kMaxRecordText);
  dir.Write("over", std::string(kMaxRecordText + 1, 'a'));
  EXPECT_THROW(ReadConfigRecord(RealFileSystem(), dir.File("over")), RecordError);
}

TEST(MergeConfigRecord, Table) {
  Text prev = PlainRecord('P');
  Text src = PadRight("OUTRO", 140, "-") + "S";
  EXPECT_EQ(MergeConfigRecord(prev, src), prev.substr(0, 140) + "S");
  // A source shorter than 141 contributes nothing.
  EXPECT_EQ(MergeConfigRecord(prev, "short"), prev.substr(0, 140));
  // A short previous record is taken whole.
  EXPECT_EQ(MergeConfigRecord("abc", src), "abcS");
  // No readable previous record: the source record stays as it is, instead of
  // a one-character record that would break what the installation writes.
  EXPECT_EQ(MergeConfigRecord("", src), src);
}

TEST(RebuildConfigRecord, PutsTheCompanyNameInItsColumns) {
  Text plain = PlainRecord();
  struct Case {
    Text company;
  } cases[] = {{"Empresa Nova"}, {"  Com brancos"}, {Text(40, 'C')}, {""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    Text rebuilt = ScrambleText(RebuildConfigRecord(plain, c.company));
    ASSERT_EQ(rebuilt.size(), 141u);
    EXPECT_EQ(Columns(rebuilt, 1, 10), Columns(plain, 1, 10));
    EXPECT_EQ(Columns(rebuilt, 11, 25), Text(15, ' '));
    EXPECT_EQ(Columns(rebuilt, 26, 65), PadRight(c.company, 40, " "));
    EXPECT_EQ(Columns(rebuilt, 66, 141), Columns(plain, 66, 141));
  }
}

TEST(RebuildConfigRecord, LongAndShortRecords) {
  // Columns beyond 141 are dropped.
  Text plain150 = PlainRecord() + "123456789";
  EXPECT_EQ(ScrambleText(RebuildConfigRecord(plain150, "X")).size(), 141u);
  // A short record moves the later parts to the left; nothing fails.
  EXPECT_EQ(ScrambleText(RebuildConfigRecord("ABC", "X")), "ABC" + Text(15, ' ') + PadRight("X", 40, " "));
}

TEST(WriteConfigRecord, WritesTheLineWithCrLf) {
  TempDir dir;
  dir.Write("SYSARQ.DB", std::string(500, 'o'));  // a longer old file is truncated
  std::vector<RecordWriteStep> steps;
  Text scrambled = ScrambleText(PlainRecord());
  ASSERT_TRUE(WriteConfigRecord(RealFileSystem(), dir.File("SYSARQ.DB"), scrambled,
                                [&](RecordWriteStep s) { steps.push_back(s); }));
  EXPECT_EQ(dir.Read("SYSARQ.DB"), scrambled + "\r\n");
  EXPECT_EQ(steps, (std::vector<RecordWriteStep>{RecordWriteStep::kCreated, RecordWriteStep::kWritten}));
  EXPECT_EQ(ReadConfigRecord(RealFileSystem(), dir.File("SYSARQ.DB")), PlainRecord());
}

TEST(WriteConfigRecord, FalseWhenTheFileCannotBeCreated) {
  TempDir dir;
  EXPECT_FALSE(WriteConfigRecord(RealFileSystem(), dir.File("no-such-folder/SYSARQ.DB"), "x"));
}

}  // namespace
}  // namespace qs
