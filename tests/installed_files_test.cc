/*
 * Exercises the list of installed files from its text form to its use: a FileList is formatted,
 * parsed back and compared, bad text is refused with a line number, and repeated paths collapse
 * into one entry. Further tests check which paths count as inside a folder, how InstallationRecord
 * turns reported writes into entries, and which of two stored lists ReadInstallationList returns.
 * Those last two run on a MemoryFileSystem, which the tests fill before the code under test looks
 * at it.
 */
#include "assist/installed_files.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "common/dostime.h"
#include "common/memory_fs.h"
#include "tests/file_list_support.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::TempTree;

TEST(FileList, StoredFormRoundTrips) {
  // The entries sit at the edges of the format: an empty file, both ends of the DOS date range
  // (1980 to 2107, a seven-bit year count), a last second of 58 because DOS time counts in steps
  // of two, and a path with spaces, an ampersand and bytes above 0x7F.
  FileList list = ListOf({{"SISCOM.exe", 1234567, kWritten},
                          {"intl\\fbintl.dll", 0, PackDosTime({1980, 1, 1, 0, 0, 0})},
                          {"Relat\xF3rios\\Cl\xE1usulas & Notas.txt", 99, PackDosTime({2107, 12, 31, 23, 59, 58})}});
  const Text text = FormatFileList(list);
  // Adding 1 to the found position keeps the line feed in the compared piece, so the header's CRLF
  // ending is checked too.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), Text(kFileListHeader) + "\r\n");
  EXPECT_NE(text.find("1234567\t2026-03-14 15:09:26\tSISCOM.exe\r\n"), Text::npos);

  FileList back = Parsed(ParseFileList(text));
  ASSERT_EQ(back.files().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.files()[i].path, list.files()[i].path);
    EXPECT_EQ(back.files()[i].size, list.files()[i].size);
    EXPECT_EQ(back.files()[i].written, list.files()[i].written);
  }
  // 1234567 + 0 + 99, summed over the parsed entries.
  EXPECT_EQ(back.TotalSize(), 1234666);

  // The shortcuts the installation made outside the target follow the files.
  list.AddShortcut("C:\\ProgramData\\Start Menu\\Programs\\Quentaro Ltda\\Manuten\xE7\xE3o SIS.lnk");
  list.AddShortcut("C:\\Users\\Public\\Desktop\\SIS.lnk");
  list.AddShortcut("c:\\users\\public\\desktop\\sis.LNK");  // the same file
  EXPECT_EQ(Parsed(ParseFileList(FormatFileList(list))).shortcuts(), list.shortcuts());
  EXPECT_EQ(list.shortcuts().size(), 2u);

  // An editor that kept LF alone, or left blank lines, changes nothing.
  Text lf = text;
  // Each pass turns one CRLF into two line feeds, which leaves a blank line after every line; the
  // loop ends because no carriage return is put back.
  for (size_t at; (at = lf.find("\r\n")) != Text::npos;) lf.replace(at, 2, "\n\n");
  EXPECT_EQ(Parsed(ParseFileList(lf)).files().size(), 3u);
}

TEST(FileList, AListKeptOutsideTheTargetNamesIt) {
  FileList list = ListOf({{"SIS.exe", 6, kWritten}});
  EXPECT_EQ(FormatFileList(list).find("pasta"), Text::npos) << "a list in its target names none";
  list.SetTarget("C:\\Quentaro\\SIS");
  const Text text = FormatFileList(list);
  // The leading CRLF in the searched text pins the entry to the start of a line below the first.
  EXPECT_NE(text.find("\r\npasta\tC:\\Quentaro\\SIS\r\n"), Text::npos);
  FileList back = Parsed(ParseFileList(text));
  EXPECT_EQ(back.target(), "C:\\Quentaro\\SIS");
  // The target stored in the list wins over the folder passed as the second argument.
  EXPECT_EQ(ListTarget(back, "C:\\Program Files\\Quentaro\\SIS"), "C:\\Quentaro\\SIS");
  ASSERT_EQ(back.files().size(), 1u);
  EXPECT_EQ(UninstallFolder("C:\\Program Files", "SIS"), "C:\\Program Files\\Quentaro\\SIS");
  // With no base folder the result is empty, not a path that starts at \Quentaro.
  EXPECT_EQ(UninstallFolder("", "SIS"), "");
}

TEST(FileList, ASecondWriteOfAFileReplacesItsEntry) {
  FileList list;
  list.Add({"intl\\fbintl.dll", 10, kWritten});
  list.Add({"SYSARQ.DB", 143, kWritten});
  // Differs from the first entry in case only, so it takes over that entry's place in the order
  // and brings its own spelling and size.
  list.Add({"INTL\\FBINTL.DLL", 20, kWritten + 1});
  list.Add({"sysarq.db", 145, kWritten});
  ASSERT_EQ(list.files().size(), 2u);
  EXPECT_EQ(list.files()[0].path, "INTL\\FBINTL.DLL");
  EXPECT_EQ(list.files()[0].size, 20);
  EXPECT_EQ(list.files()[1].size, 145);
}

TEST(FileList, ADamagedOrCraftedListIsRefusedWhole) {
  const Text header = Text(kFileListHeader) + "\r\n";
  const Text good = "10\t2026-03-14 15:09:26\tSISCOM.exe\r\n";
  struct Case {
    Text text;
    size_t line;
  } cases[] = {
      {"", 0},
      {"Quentaro Setup: arquivos instalados 2\r\n" + good, 1},
      {good, 1},
      {header + "10 2026-03-14 15:09:26 SISCOM.exe\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\r\n", 2},
      {header + good + "-1\t2026-03-14 15:09:26\tx\r\n", 3},
      {header + "1e3\t2026-03-14 15:09:26\tx\r\n", 2},
      {header + "\t2026-03-14 15:09:26\tx\r\n", 2},
      {header + "1234567890123456789\t2026-03-14 15:09:26\tx\r\n", 2},
      {header + "10\t2026-13-14 15:09:26\tx\r\n", 2},
      {header + "10\t2026-03-14 24:00:00\tx\r\n", 2},
      {header + "10\t1979-12-31 23:59:58\tx\r\n", 2},
      {header + "10\t2026-03-14 15:09\tx\r\n", 2},
      // Paths that could leave the target folder or name nothing.
      {header + "10\t2026-03-14 15:09:26\t\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t\\Windows\\win.ini\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tC:\\Windows\\win.ini\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tC:win.ini\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t\\\\server\\share\\x\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t..\\SISCOM2\\x.dat\r\n", 2},
      {header + good + "10\t2026-03-14 15:09:26\tintl\\..\\..\\x\r\n", 3},
      {header + "10\t2026-03-14 15:09:26\tintl/../../x\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t.. \\x\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t...\\x\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tintl\\\\x\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tintl\\\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tx.dat:stream\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tx.\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\tx\x01y\r\n", 2},
      {header + "10\t2026-03-14 15:09:26\t*.dat\r\n", 2},
      // Shortcuts: a full path to a .lnk file, nothing else.
      {header + "atalho\tDesktop\\x.lnk\r\n", 2},
      {header + "atalho\t\\\\server\\share\\x.lnk\r\n", 2},
      {header + "atalho\tC:\\Windows\\win.ini\r\n", 2},
      {header + "atalho\tC:\\users\\..\\Windows\\x.lnk\r\n", 2},
      {header + "atalho\tC:\\users\\u\\Desktop\\a?.lnk\r\n", 2},
      {header + "atalho\t\r\n", 2},
      // The target of a list kept outside it: one full path on a drive.
      {header + "pasta\tQuentaro\\SIS\r\n", 2},
      {header + "pasta\t\\\\server\\share\\SIS\r\n", 2},
      {header + "pasta\tC:\\Quentaro\\..\\Windows\r\n", 2},
      {header + "pasta\t\r\n", 2},
      {header + "pasta\tC:\\Quentaro\\SIS\r\n" + good + "pasta\tC:\\Quentaro\\SIS\r\n", 4},
  };
  for (const Case& c : cases) {
    auto result = ParseFileList(c.text);
    // An assert, because std::get below would throw if a list had come back.
    ASSERT_TRUE(std::holds_alternative<FileListError>(result)) << c.text;
    EXPECT_EQ(std::get<FileListError>(result).line, c.line) << c.text;
  }
}

TEST(PathBelow, OnlyPathsInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* file;
    // Empty when the file does not lie below the folder; the folder itself counts as not below.
    const char* relative;
  };
  // SISTEMA begins with the same letters as SIS, so a match must end at a separator. The second
  // row has a trailing backslash on the folder, other case and a forward slash, and still gives
  // intl\fbintl.dll.
  const Case cases[] = {
      {"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS\\SIS.exe", "SIS.exe"},
      {"C:\\Quentaro\\SIS\\", "c:\\quentaro\\sis\\intl/fbintl.dll", "intl\\fbintl.dll"},
      {"C:\\Quentaro\\SIS", "C:\\Quentaro\\SISTEMA\\SIS.exe", ""},
      {"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS", ""},
      {"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS\\..\\OUTRO\\x.exe", ""},
      {"C:\\Quentaro\\SIS", "", ""},
      {"", "C:\\x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathBelow(c.folder, c.file), c.relative) << c.folder << " | " << c.file;
}

TEST(InstallationRecord, ListsWhatWasWrittenInsideTheTarget) {
  MemoryFileSystem fs("CD");
  InstallationRecord record(fs, "C:\\Quentaro\\SIS");
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "12345"));
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\fbintl.dll", "x"));
  ASSERT_TRUE(fs.AddFile("C:\\campos.txt", "x"));
  ASSERT_TRUE(fs.AddFile("D:\\SYSARQ.DB", "x"));
  // Of the five reports two can be listed: campos.txt and SYSARQ.DB lie outside the target, and
  // missing.dll was not added to the file system.
  for (const char* file : {"C:\\Quentaro\\SIS\\SIS.exe", "C:\\Quentaro\\SIS\\fbintl.dll", "C:\\campos.txt",
                           "D:\\SYSARQ.DB", "C:\\Quentaro\\SIS\\missing.dll"}) {
    record.Written(file);
  }
  // Given in other case than it was written, and still takes out the fbintl.dll entry.
  record.Removed("C:\\Quentaro\\SIS\\FBINTL.DLL");
  ASSERT_EQ(record.list().files().size(), 1u);
  EXPECT_EQ(record.list().files()[0].path, "SIS.exe");
  // Written gets a path alone, so the size, here the five bytes of 12345, has to come from the
  // file system.
  EXPECT_EQ(record.list().files()[0].size, 5);
  EXPECT_EQ(record.list().files()[0].written, fs.now);
}

// The list in the uninstall folder counts for the target it names only.
TEST(ReadInstallationList, TheUninstallFoldersWhenItNamesTheTarget) {
  MemoryFileSystem fs("C");
  const Text target = "C:\\Quentaro\\SIS", folder = "C:\\Program Files\\Quentaro\\SIS";
  // The lists differ in length so that the count tells which one was returned: two entries for the
  // target's, three for the uninstall folder's.
  FileList in_target = ListOf({{"SIS.exe", 6, kWritten}, {"Desinstalar.exe", 7, kWritten}});
  ASSERT_TRUE(fs.AddFile(target + "\\placeholder", ""));
  ASSERT_TRUE(WriteFileList(fs, target, in_target));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 2u) << "none in the folder";
  FileList elsewhere = ListOf({{"a", 1, kWritten}, {"b", 1, kWritten}, {"c", 1, kWritten}});
  elsewhere.SetTarget("D:\\Quentaro\\SIS");
  ASSERT_TRUE(ForceDirectories(fs, folder));
  ASSERT_TRUE(WriteFileList(fs, folder, elsewhere));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 2u) << "another target's";
  // Now the same target in lower case, which still matches, so this list is preferred to the one
  // that still lies in the target.
  elsewhere.SetTarget("c:\\quentaro\\sis");
  ASSERT_TRUE(WriteFileList(fs, folder, elsewhere));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 3u);
}
}  // namespace
}  // namespace qs
