/*
 * Pins the shared helpers: trimming, padding and filling of text, conversion between Windows-1252
 * and Unicode, DOS times, path splitting, and the file system kept in memory. The text tests are
 * mostly tables of independent rows. The file system tests instead change one small tree step by
 * step, so their lines depend on the ones before and cannot be reordered freely. For replacing a
 * file, a layer that injects faults is put over the memory one, and the outcome is read from the
 * lower layer, past the faults.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <string>

#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "common/text.h"

namespace qs {
namespace {

// The design's examples write "·" for a blank.
Text Dots(const char* s) {
  Text out;
  for (const char* p = s; *p; ++p) {
    // The middle dot is the two bytes C2 B7 in UTF-8, so this file has to stay saved as UTF-8. The
    // casts matter where char is signed: a plain C2 would be negative and never equal 0xC2.
    // Looking at p[1] stays within the string, since at worst it is the closing zero.
    if (static_cast<unsigned char>(p[0]) == 0xC2 && static_cast<unsigned char>(p[1]) == 0xB7) {
      out += ' ';
      // Steps over the second byte of the dot; the loop's own step covers the first.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

TEST(TextTrim, Table) {
  struct Case {
    // Literals are split after a hex escape, as in "\xA0" "a", because the escape would otherwise
    // take the following "a" as another hex digit.
    const char* in;
    const char* left;
    const char* right;
    const char* both;
  } cases[] = {
      {"", "", "", ""},
      {"···", "", "", ""},
      {"··a·b·", "a·b·", "··a·b", "a·b"},
      {"··a··", "a··", "··a", "a"},
      {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},          // tabs are not blanks
      {"\xA0" "a\xA0", "\xA0" "a\xA0", "\xA0" "a\xA0", "\xA0" "a\xA0"},  // nor is NBSP
      {"·\r\n·", "\r\n·", "·\r\n", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The inputs go through Dots as well as the expected texts. A lone \xA0 passes unchanged, as
    // it is not part of a C2 B7 pair.
    EXPECT_EQ(TrimLeftSpaces(Dots(c.in)), Dots(c.left));
    EXPECT_EQ(TrimRightSpaces(Dots(c.in)), Dots(c.right));
    EXPECT_EQ(TrimSpaces(Dots(c.in)), Dots(c.both));
  }
}

TEST(TextTrim, CountsSixteenBits) {
  // Only the first 65,535 characters are looked at.
  Text long_blanks(70000, ' ');
  // 70,000 less 65,535 leaves 4,465 blanks standing.
  EXPECT_EQ(TrimLeftSpaces(long_blanks), Text(70000 - 65535, ' '));
  // From the right nothing is left at all: the 4,465 blanks beyond the limit do not come back in
  // the result.
  EXPECT_EQ(TrimRightSpaces(long_blanks), Text());
}

TEST(TextPad, Table) {
  struct Case {
    const char* text;
    // The least length wanted, not an exact one: longer text is not cut, and the fill is added
    // whole. With "a", 4 and "xy" the text grows to "axy", which is 3, then to "axyxy", which is
    // 5. Zero and negative lengths change nothing.
    int32_t length;
    const char* fill;
    const char* want;
  } cases[] = {
      {"abc", 5, " ", "abc··"},   {"abcdef", 5, " ", "abcdef"}, {"a", 4, "xy", "axyxy"},
      {"abc", 0, " ", "abc"},     {"abc", -3, " ", "abc"},      {"", 3, " ", "···"},
      {"abc", 9, "", "abc"},  // an empty fill can never reach the length
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PadRight(Dots(c.text), c.length, Dots(c.fill)), Dots(c.want));
  }
}

TEST(TextPadNumber, Table) {
  struct Case {
    // The sign counts towards the width and the fill goes before it, so -5 in width 4 is "00-5".
    // INT32_MIN is in the table because its positive counterpart does not fit in an int32_t, so
    // negating it first would overflow.
    int32_t number, width;
    const char* fill;
    const char* want;
  } cases[] = {
      {7, 3, "0", "007"},      {-5, 4, "0", "00-5"}, {1234, 3, "0", "1234"},
      {0, 1, "0", "0"},        {42, 5, " ", "···42"}, {5, 4, "ab", "abab5"},
      {INT32_MIN, 0, "0", "-2147483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(PadNumberLeft(c.number, c.width, Dots(c.fill)), Dots(c.want));
  }
}

TEST(TextRepeat, Table) {
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("ab", 0), "");
  // A negative count gives empty text, just as zero does.
  EXPECT_EQ(RepeatText("ab", -2), "");
  EXPECT_EQ(Spaces(15), Text(15, ' '));
  EXPECT_EQ(Spaces(0), "");
}

TEST(TextColumns, TakesWhatTheTextHas) {
  // Columns count from 1 and both ends are included: 3 to 5 is "cde". The last number is a column,
  // not a length, which would have given "cdefg".
  EXPECT_EQ(Columns("abcdefgh", 3, 5), "cde");
  EXPECT_EQ(Columns("abcd", 3, 10), "cd");
  // A start beyond the end yields empty text instead of an error.
  EXPECT_EQ(Columns("abcd", 5, 10), "");
  EXPECT_EQ(Columns("", 1, 10), "");
}

TEST(TextFillPlaceholders, Table) {
  const struct {
    const char* pattern;
    // %1 takes the first value, %2 the second, in whatever order the pattern names them. A number
    // with no value stays as written, and so do %0 and a lone percent sign.
    std::initializer_list<std::string_view> values;
    const char* filled;
  } cases[] = {
      {"a pasta %1 ser\xE1 substitu\xED" "da", {"C:\\Q"}, "a pasta C:\\Q ser\xE1 substitu\xED" "da"},
      {"%1 KB livres, %2 KB necess\xE1rios", {"10", "20"}, "10 KB livres, 20 KB necess\xE1rios"},
      {"%2 antes de %1", {"um", "dois"}, "dois antes de um"},
      {"%1%1", {"x"}, "xx"},
      {"sem valor: %2", {"x"}, "sem valor: %2"},
      {"100% e %0 e %", {"x"}, "100% e %0 e %"},
      {"%1", {"%1"}, "%1"},
      {"", {}, ""},
  };
  // The row that fills "%1" with "%1" shows that inserted text is not searched again; a value
  // containing a placeholder therefore comes out untouched.
  for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.pattern, c.values), c.filled) << c.pattern;
}

TEST(TextWindowsUpperCase, FoldsAsWindowsComparesNames) {
  // A fixed distance between the cases would not do: \xE7 to \xC7 is 0x20, but \x9A to \x8A is
  // 0x10 and \xFF goes to \x9F. The division sign \xF7 sits among the small letters and must not
  // turn into \xD7, the multiplication sign.
  const std::pair<Text, Text> cases[] = {
      {"config.exe", "CONFIG.EXE"},
      {"a\xE7\xE3o \xE9", "A\xC7\xC3O \xC9"},        // ção é
      {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},  // š œ ž ÿ -> Š Œ Ž Ÿ
      {"\xF7\xDF\x8A 1-_", "\xF7\xDF\x8A 1-_"},  // ÷ ß Š digits and signs stay
  };
  for (const auto& [text, upper] : cases) EXPECT_EQ(WindowsUpperCase(text), upper) << text;
}

TEST(Cp1252, RoundTripsEveryByte) {
  Text all;
  // Includes the five bytes Windows-1252 leaves unassigned, such as \x81: they too must survive
  // both round trips.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(FromUtf16(ToUtf16(all)), all);
  EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Cp1252, KnownCharacters) {
  EXPECT_EQ(ToUtf8("Instala\xE7\xE3o"), "Instalação");
  EXPECT_EQ(ToUtf8("\x80"), "€");
  EXPECT_EQ(FromUtf8("Razão Social"), "Raz\xE3o Social");
  // One question mark per character, not per byte: these two characters take six bytes in UTF-8.
  EXPECT_EQ(FromUtf8("日本"), "??");
  EXPECT_EQ(FromUtf8("a\xC3"), "a?");  // cut-short sequence
}

TEST(DosTime, PacksAndFormats) {
  DosTime t = PackDosTime({2024, 2, 29, 23, 59, 59});
  // DOS times count seconds in steps of two: 59 is stored as 29 steps and reads back as 58.
  EXPECT_EQ(FormatDosTime(t), "2024-02-29 23:59:58");  // odd seconds go down
  DosFields f = UnpackDosTime(t);
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(f.second, 58);
}

TEST(Paths, JoinAndDirPart) {
  EXPECT_EQ(JoinPath("C:\\", "x"), "C:\\x");
  // A bare drive gets a backslash too. "C:x" would mean something else, a name relative to the
  // current folder of that drive.
  EXPECT_EQ(JoinPath("C:", "x"), "C:\\x");
  EXPECT_EQ(JoinPath("C:\\a", "x"), "C:\\a\\x");
  EXPECT_EQ(DirPart("C:\\a\\b\\f"), "C:\\a\\b");
  // A root keeps its separator for the same reason: "C:" alone is not the root. In "C:f" there was
  // no separator, so none is added.
  EXPECT_EQ(DirPart("C:\\f"), "C:\\");
  EXPECT_EQ(DirPart("C:f"), "C:");
  EXPECT_EQ(DirPart("f"), "");
  EXPECT_EQ(DirPart("/tmp/x"), "/tmp");
  EXPECT_EQ(DirPart("/x"), "/");
  // The name part splits where DirPart does.
  const std::pair<Text, Text> names[] = {
      {"C:\\d\\x.txt", "x.txt"}, {"D:x", "x"}, {"C:\\d\\", ""}, {"a/b", "b"}, {"x", "x"}, {"", ""},
  };
  for (const auto& [path, name] : names) EXPECT_EQ(FileNamePart(path), name) << path;
}

TEST(Paths, DeviceNames) {
  const std::pair<Text, bool> cases[] = {
      {"CON", true},        {"con", true},         {"nul", true},         {"AUX.txt", true},    {"prn.", true},
      {"con .txt", true},   {"NUL.tar.gz", true},  {"CONIN$", true},      {"conout$.x", true},  {"COM1", true},
      {"com9", true},       {"LPT1.log", true},    {"COM\xB9", true},     {"lpt\xB2", true},    {"COM\xB3.x", true},
      {"", false},          {"CONX", false},       {"XCON", false},       {"CONIN", false},     {"COM", false},
      {"COM0", false},      {"COM10", false},      {"LPT\xB4", false},    {" CON", false},      {"Sal\xE1rio", false},
  };
  // What counts is the part before the first dot, in any case and without blanks at its end: "con
  // .txt" and "NUL.tar.gz" are devices, " CON" is not. COM and LPT need exactly one digit from 1
  // to 9 or a superscript 1, 2 or 3 (\xB9, \xB2, \xB3), so COM0 and COM10 are ordinary names.
  for (const auto& [name, device] : cases) EXPECT_EQ(IsDeviceName(name), device) << name;
}


// The in-memory layer follows Windows' rules for names: the tests of the core
// rely on it behaving as a disk does.
TEST(MemoryFileSystem, NamesAsWindowsReadsThem) {
  // Gives the system two drives, C and D; E is absent, which the rows and the refused AddFile
  // below use.
  MemoryFileSystem fs("CD");
  ASSERT_TRUE(fs.AddFile("C:\\Pasta\\Sub\\Arquivo.txt", "abc", 0x5A210000));
  ASSERT_TRUE(fs.SetCurrentDir("c:\\pasta"));
  struct Case {
    // "C:Sub" and "Sub" start from the current folder, "\Pasta" from the root of the current
    // drive. ".." at a root stays there, so C:\..\..\Pasta is C:\Pasta.
    const char* path;
    bool is_file, is_dir;
  } cases[] = {
      {"C:\\Pasta\\Sub\\Arquivo.txt", true, false}, {"c:/PASTA/sub/ARQUIVO.TXT", true, false},
      {"Sub\\Arquivo.txt", true, false},             {"C:Sub\\Arquivo.txt", true, false},
      {"\\Pasta\\Sub", false, true},                 {"C:\\Pasta\\.\\Sub\\..\\Sub", false, true},
      {"C:\\..\\..\\Pasta", false, true},            {"C:\\", false, true},
      {"D:\\", false, true},                         {"D:Sub", false, false},
      {"E:\\", false, false},                        {"C:\\Pasta\\Sub\\Arquivo.txt\\x", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.FileExists(c.path), c.is_file) << c.path;
    EXPECT_EQ(fs.DirExists(c.path), c.is_dir) << c.path;
  }
  // The folder keeps the spelling it was set with, not the one on disk, except that the drive
  // letter is made upper case.
  EXPECT_EQ(fs.CurrentDir(), "C:\\pasta");
  // Accented letters fold as Windows folds them.
  ASSERT_TRUE(fs.AddFile("C:\\Configura\xE7\xE3o.txt", "x"));
  EXPECT_TRUE(fs.FileExists("C:\\CONFIGURA\xC7\xC3O.TXT"));
  EXPECT_EQ(fs.FileAge("sub\\arquivo.txt"), 0x5A210000);
  EXPECT_FALSE(fs.AddFile("E:\\x", "x"));
  EXPECT_FALSE(fs.AddFile("C:\\Pasta\\Sub\\Arquivo.txt\\y", "x"));
}

TEST(MemoryFileSystem, FilesAndFolders) {
  MemoryFileSystem fs;
  // CreateDir makes one level only, unlike AddFile, which makes the missing folders on the way.
  EXPECT_FALSE(fs.CreateDir("C:\\a\\b"));  // no parent
  EXPECT_TRUE(fs.CreateDir("C:\\a"));
  EXPECT_FALSE(fs.CreateDir("C:\\A"));  // exists
  EXPECT_EQ(fs.Create("C:\\missing\\f"), nullptr);
  EXPECT_EQ(fs.Create("C:\\a"), nullptr);  // a folder
  EXPECT_EQ(fs.OpenRead("C:\\a", Share::kReadWrite), nullptr);

  // The clock that newly created files take their time from.
  fs.now = 0x5A220000;
  auto f = fs.Create("C:\\a\\f.bin");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Write("hello", 5));
  // Reading and writing share one position, which stands at 5 after the write. Without the seek
  // the read would find nothing; from 1 it gets 4 bytes, though 8 were asked for.
  EXPECT_TRUE(f->Seek(1));
  char buf[8] = {};
  EXPECT_EQ(f->Read(buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), "ello");
  EXPECT_EQ(fs.FileAge("C:\\a\\f.bin"), 0x5A220000);
  EXPECT_TRUE(f->SetDosTime(0x4A210000));
  EXPECT_TRUE(f->Close());
  // The time set on the open file survives closing it and is not replaced by the clock.
  EXPECT_EQ(fs.FileAge("C:\\a\\f.bin"), 0x4A210000);

  // A file still open reads on after its name is gone, as on a disk.
  auto open = fs.OpenRead("C:\\a\\f.bin", Share::kReadWrite);
  EXPECT_TRUE(fs.RemoveFile("C:\\A\\F.BIN"));
  EXPECT_FALSE(fs.RemoveFile("C:\\a\\f.bin"));
  EXPECT_FALSE(fs.RemoveFile("C:\\a"));
  EXPECT_EQ(open->Read(buf, sizeof buf), 5);

  ASSERT_TRUE(fs.AddFile("C:\\a\\old", "old"));
  ASSERT_TRUE(fs.AddFile("C:\\a\\new", "new"));
  ASSERT_TRUE(fs.CreateDir("C:\\a\\sub"));
  EXPECT_FALSE(fs.ReplaceFile("C:\\a\\new", "C:\\a\\sub"));
  EXPECT_FALSE(fs.ReplaceFile("C:\\a\\none", "C:\\a\\old"));
  // The replaced file takes the spelling asked for here, which is why the listing below shows
  // "Old" and not "old".
  EXPECT_TRUE(fs.ReplaceFile("C:\\a\\new", "C:\\a\\Old"));
  EXPECT_EQ(fs.Contents("C:\\a\\old"), "new");
  EXPECT_FALSE(fs.FileExists("C:\\a\\new"));

  std::vector<DirEntry> entries = fs.List("C:\\a");
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.is_dir ? "\\" : ""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Old", "sub\\"}));
  EXPECT_TRUE(fs.List("C:\\a\\old").empty());

  // A folder goes with all it holds and nothing beside it; a root stays.
  ASSERT_TRUE(fs.AddFile("C:\\a b", "x"));
  ASSERT_TRUE(fs.AddFile("C:\\a\\sub\\deep\\f", "x"));
  EXPECT_TRUE(fs.RemoveTree("C:\\A"));
  EXPECT_FALSE(fs.DirExists("C:\\a"));
  EXPECT_FALSE(fs.FileExists("C:\\a\\sub\\deep\\f"));
  // "C:\a b" begins with the same characters as the removed "C:\a"; comparing names without the
  // separator would have taken it along.
  EXPECT_TRUE(fs.FileExists("C:\\a b"));
  EXPECT_FALSE(fs.RemoveTree("C:\\a"));
  EXPECT_FALSE(fs.RemoveTree("C:\\"));
  EXPECT_TRUE(fs.RemoveTree("C:\\a b"));
}

// A sparse file reads as zeros in the size it reports, without holding them.
// Links as Windows' symbolic links and junctions: reading, writing and
// listing go through them; IsLink, removing, moving and making a folder act
// on the link itself; with changes_through_links, removing and moving reach
// what the link points at, as Wine does with a host's links.
TEST(MemoryFileSystem, Links) {
  for (bool through : {false, true}) {
    SCOPED_TRACE(through);
    MemoryFileSystem fs("CD");
    fs.changes_through_links = through;
    ASSERT_TRUE(fs.AddFile("D:\\fora\\f.txt", "outside"));
    ASSERT_TRUE(fs.AddFile("D:\\fora\\pasta\\g.txt", "deeper"));
    ASSERT_TRUE(fs.CreateDir("C:\\t"));
    ASSERT_TRUE(fs.AddLink("C:\\t\\link.txt", "D:\\fora\\f.txt"));
    ASSERT_TRUE(fs.AddLink("C:\\t\\pasta", "D:\\fora\\pasta"));
    // A link whose target does not exist: it is a link and is listed, but is neither file nor
    // folder until something is created through it.
    ASSERT_TRUE(fs.AddLink("C:\\t\\solta", "D:\\nada"));
    EXPECT_FALSE(fs.AddLink("C:\\t\\pasta", "D:\\fora"));
    EXPECT_TRUE(fs.IsLink("C:\\t\\link.txt"));
    EXPECT_TRUE(fs.IsLink("C:\\T\\PASTA"));
    EXPECT_TRUE(fs.IsLink("C:\\t\\solta"));
    EXPECT_FALSE(fs.IsLink("C:\\t\\pasta\\g.txt"));
    EXPECT_TRUE(fs.FileExists("C:\\t\\link.txt"));
    EXPECT_TRUE(fs.DirExists("C:\\t\\pasta"));
    EXPECT_FALSE(fs.FileExists("C:\\t\\solta"));
    EXPECT_EQ(fs.Contents("C:\\t\\pasta\\g.txt"), "deeper");
    std::vector<std::string> listed;
    for (const DirEntry& e : fs.List("C:\\t")) listed.push_back(e.name + (e.is_dir ? "\\" : ""));
    EXPECT_EQ(listed, (std::vector<std::string>{"link.txt", "pasta\\", "solta"}));
    EXPECT_EQ(fs.List("C:\\t\\pasta").size(), 1u);
    // The link's own name is taken even though its target is missing, so neither a folder nor a
    // new file may be made there.
    EXPECT_FALSE(fs.CreateDir("C:\\t\\solta"));
    EXPECT_EQ(fs.CreateNew("C:\\t\\solta"), nullptr);
    // Creating a file through a link writes what it points at.
    ASSERT_NE(fs.Create("C:\\t\\solta"), nullptr);
    EXPECT_TRUE(fs.FileExists("D:\\nada"));

    EXPECT_TRUE(fs.ReplaceFile("C:\\t\\link.txt", "C:\\t\\moved.txt"));
    EXPECT_TRUE(fs.RemoveFile("C:\\t\\moved.txt"));
    // Through the link, the folder it points at holds a file: it stays.
    EXPECT_EQ(fs.RemoveDir("C:\\t\\pasta").ok(), !through);
    if (through) {
      EXPECT_FALSE(fs.FileExists("D:\\fora\\f.txt"));
    } else {
      EXPECT_EQ(fs.Contents("D:\\fora\\f.txt"), "outside");
      EXPECT_EQ(fs.Contents("D:\\fora\\pasta\\g.txt"), "deeper");
      EXPECT_FALSE(fs.IsLink("C:\\t\\moved.txt"));
      EXPECT_FALSE(fs.IsLink("C:\\t\\pasta"));
    }
  }
}

// A file written by replacing it is either the new bytes whole or the earlier
// file untouched, and no ".new" is left behind.
TEST(WriteFileReplacing, NewWholeOrOldUntouched) {
  const struct Case {
    const char* fault;
    // Points to the string member of the fault layer that this row sets, so one loop can drive
    // different faults; null sets none.
    std::string FaultInjectingFileSystem::*rule;
    bool written;
  } cases[] = {
      {"none", nullptr, true},
      {"cannot create", &FaultInjectingFileSystem::fail_create, false},
      {"short write", &FaultInjectingFileSystem::short_write, false},
      {"failed close", &FaultInjectingFileSystem::fail_close, false},
      {"cannot replace", &FaultInjectingFileSystem::fail_replace, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    MemoryFileSystem memory("C");
    memory.AddFile("C:\\d\\f.txt", "old");
    memory.AddFile("C:\\d\\f.txt.new", "left by an earlier run");
    FaultInjectingFileSystem fs(memory);
    fs.error_text = "Disco cheio";
    // The new bytes go to f.txt.new first and are then moved over f.txt. Creating, writing and
    // closing therefore fail on the temporary name, while replacing fails on the final one.
    if (c.rule) fs.*c.rule = c.rule == &FaultInjectingFileSystem::fail_replace ? "\\f.txt" : "\\f.txt.new";
    const Status written = WriteFileReplacing(fs, "C:\\d\\f.txt", "new bytes");
    EXPECT_EQ(written.ok(), c.written);
    EXPECT_EQ(memory.Contents("C:\\d\\f.txt"), c.written ? "new bytes" : "old");
    // Holds in the row where the file cannot be created as well: the leftover from the earlier run
    // must be gone there too.
    EXPECT_FALSE(memory.FileExists("C:\\d\\f.txt.new"));
    EXPECT_EQ(written.text(), c.written ? "" : "Disco cheio");
  }
}

TEST(MemoryFileSystem, SparseFiles) {
  MemoryFileSystem fs;
  const int64_t kHuge = int64_t{1} << 40;
  ASSERT_TRUE(fs.AddSparseFile("C:\\huge", kHuge, 0x5A210000));
  EXPECT_EQ(fs.FileAge("C:\\huge"), 0x5A210000);
  auto f = fs.OpenRead("C:\\huge", Share::kReadWrite);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Size(), kHuge);
  // Filled with ones so that the zeros checked below can only have come from the read.
  char buf[4] = {1, 1, 1, 1};
  ASSERT_TRUE(f->Seek(kHuge - 2));
  // Two bytes before the end, a read of four returns two, and the next returns 0.
  EXPECT_EQ(f->Read(buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), std::string(2, '\0'));
  EXPECT_EQ(f->Read(buf, sizeof buf), 0);

  // A write makes the zeros real; creating the file anew empties it.
  ASSERT_TRUE(fs.AddSparseFile("C:\\small", 6));
  auto w = fs.OpenWrite("C:\\small");
  ASSERT_TRUE(w && w->Seek(2));
  EXPECT_TRUE(w->Write("ab", 2));
  EXPECT_EQ(w->Size(), 6);
  // The length is given because a plain literal would end at its first zero byte. Writing two
  // bytes at position 2 leaves two zeros on either side and the size at 6.
  EXPECT_EQ(fs.Contents("C:\\small"), std::string("\0\0ab\0\0", 6));
  ASSERT_TRUE(fs.AddSparseFile("C:\\other", 6));
  EXPECT_TRUE(fs.Create("C:\\other"));
  EXPECT_EQ(fs.Contents("C:\\other"), "");
  EXPECT_FALSE(fs.AddSparseFile("C:\\x", -1));
}

}  // namespace
}  // namespace qs
