#include "assist/installed_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>


#include "assist/file_version.h"
#include "assist/record.h"
#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "common/memory_registry.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::TempTree;

const DosTime kWritten = PackDosTime({2026, 3, 14, 15, 9, 26});

FileList ListOf(const std::vector<InstalledFile>& files) {
  FileList list;
  for (const auto& f : files) list.Add(f);
  return list;
}

FileList Parsed(const std::variant<FileList, FileListError>& result) {
  if (const auto* error = std::get_if<FileListError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<FileList>(result);
}

TEST(FileList, StoredFormRoundTrips) {
  FileList list = ListOf({{"SISCOM.exe", 1234567, kWritten},
                          {"intl\\fbintl.dll", 0, PackDosTime({1980, 1, 1, 0, 0, 0})},
                          {"Relat\xF3rios\\Cl\xE1usulas & Notas.txt", 99, PackDosTime({2107, 12, 31, 23, 59, 58})}});
  const Text text = FormatFileList(list);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), Text(kFileListHeader) + "\r\n");
  EXPECT_NE(text.find("1234567\t2026-03-14 15:09:26\tSISCOM.exe\r\n"), Text::npos);

  FileList back = Parsed(ParseFileList(text));
  ASSERT_EQ(back.files().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.files()[i].path, list.files()[i].path);
    EXPECT_EQ(back.files()[i].size, list.files()[i].size);
    EXPECT_EQ(back.files()[i].written, list.files()[i].written);
  }
  EXPECT_EQ(back.TotalSize(), 1234666);

  // The shortcuts the installation made outside the target follow the files.
  list.AddShortcut("C:\\ProgramData\\Start Menu\\Programs\\Quentaro Ltda\\Manuten\xE7\xE3o SIS.lnk");
  list.AddShortcut("C:\\Users\\Public\\Desktop\\SIS.lnk");
  list.AddShortcut("c:\\users\\public\\desktop\\sis.LNK");  // the same file
  EXPECT_EQ(Parsed(ParseFileList(FormatFileList(list))).shortcuts(), list.shortcuts());
  EXPECT_EQ(list.shortcuts().size(), 2u);

  // An editor that kept LF alone, or left blank lines, changes nothing.
  Text lf = text;
  for (size_t at; (at = lf.find("\r\n")) != Text::npos;) lf.replace(at, 2, "\n\n");
  EXPECT_EQ(Parsed(ParseFileList(lf)).files().size(), 3u);
}

TEST(FileList, AListKeptOutsideTheTargetNamesIt) {
  FileList list = ListOf({{"SIS.exe", 6, kWritten}});
  EXPECT_EQ(FormatFileList(list).find("pasta"), Text::npos) << "a list in its target names none";
  list.SetTarget("C:\\Quentaro\\SIS");
  const Text text = FormatFileList(list);
  EXPECT_NE(text.find("\r\npasta\tC:\\Quentaro\\SIS\r\n"), Text::npos);
  FileList back = Parsed(ParseFileList(text));
  EXPECT_EQ(back.target(), "C:\\Quentaro\\SIS");
  EXPECT_EQ(ListTarget(back, "C:\\Program Files\\Quentaro\\SIS"), "C:\\Quentaro\\SIS");
  ASSERT_EQ(back.files().size(), 1u);
  EXPECT_EQ(UninstallFolder("C:\\Program Files", "SIS"), "C:\\Program Files\\Quentaro\\SIS");
  EXPECT_EQ(UninstallFolder("", "SIS"), "");
}

TEST(FileList, ASecondWriteOfAFileReplacesItsEntry) {
  FileList list;
  list.Add({"intl\\fbintl.dll", 10, kWritten});
  list.Add({"SYSARQ.DB", 143, kWritten});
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
    ASSERT_TRUE(std::holds_alternative<FileListError>(result)) << c.text;
    EXPECT_EQ(std::get<FileListError>(result).line, c.line) << c.text;
  }
}

TEST(StillAsWritten, SizeAndDateDecide) {
  const InstalledFile file{"x", 100, PackDosTime({2026, 3, 14, 23, 30, 0})};
  struct Case {
    int64_t size;
    DosTime date;
    bool want;
  } cases[] = {
      {100, file.written, true},
      {101, file.written, false},
      {0, file.written, false},
      {100, PackDosTime({2026, 3, 14, 23, 30, 2}), false},
      {100, PackDosTime({2026, 3, 14, 22, 30, 0}), true},   // daylight saving ended
      {100, PackDosTime({2026, 3, 15, 0, 30, 0}), true},    // began, over midnight
      {100, PackDosTime({2026, 3, 15, 1, 30, 0}), false},   // two hours: edited
      {100, PackDosTime({2027, 3, 14, 23, 30, 0}), false},
      {100, kNoDosTime, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StillAsWritten(file, c.size, c.date), c.want) << c.size << " " << FormatDosTime(c.date);
  }
  EXPECT_FALSE(StillAsWritten({"x", 0, kNoDosTime}, 0, kNoDosTime));
}

// A file layer whose removals of chosen files fail, as for a file in use.
class InUseFileSystem : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  Status RemoveFile(const Text& path) override {
    if (testing::EndsWith(path, in_use)) return Status(Status::Kind::kInUse, path, error_text);
    return FaultInjectingFileSystem::RemoveFile(path);
  }
  std::string in_use = "\x01";
};

class UninstallTest : public ::testing::Test {
 protected:
  // An installed system: what the installation wrote, and its list.
  void SetUp() override {
    tree_.MakeDir("intl");
    for (const char* name : {"SISCOM.exe", "SISCOM.hlp", "Ordem.exe", "SYSARQ.DB", "Desinstalar.exe",
                             "intl/fbintl.dll", "intl/fbintl.conf"}) {
      tree_.Write(name, std::string("contents of ") + name);
      Text core = name;
      for (char& c : core) c = c == '/' ? '\\' : c;
      ASSERT_TRUE(list_.AddWritten(fs_, target(), core)) << name;
    }
    ASSERT_TRUE(WriteFileList(fs_, target(), list_));
  }
  Text target() const { return tree_.Path(); }
  void SetDate(const std::string& rel, DosTime when) {
    auto file = fs_.OpenWrite(tree_.Path(rel));
    ASSERT_TRUE(file && file->SetDosTime(when) && file->Close());
  }

  TempTree tree_{"uninstall"};
  FileSystem& fs_ = RealFileSystem();
  FileList list_;
};

TEST_F(UninstallTest, RemovesWhatWasWrittenKeepsWhatChangedOrCameLater) {
  // Since the installation: the user edited the help file, a file of the
  // same size was put over the ordering tool, the system made its data,
  // somebody removed the record.
  tree_.Write("SISCOM.hlp", "edited help text");
  tree_.Write("Ordem.exe", "contents of Ordem.exe");
  SetDate("Ordem.exe", PackDosTime({2030, 1, 1, 0, 0, 0}));
  tree_.MakeDir("dados");
  tree_.Write("dados/clientes.dat", "data");
  tree_.Write("novo.txt", "data");
  tree_.Write("intl/user.conf", "data");
  std::remove(tree_.Native("SYSARQ.DB").string().c_str());

  auto read = ReadFileList(fs_, target());
  UninstallPlan plan = PlanUninstall(fs_, target(), Parsed(read));
  EXPECT_EQ(plan.remove, (std::vector<Text>{"SISCOM.exe", "Desinstalar.exe", "intl\\fbintl.dll",
                                            "intl\\fbintl.conf"}));
  EXPECT_EQ(plan.changed, (std::vector<Text>{"SISCOM.hlp", "Ordem.exe"}));
  EXPECT_EQ(plan.gone, (std::vector<Text>{"SYSARQ.DB"}));
  std::vector<Text> kept = plan.kept;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<Text>{"dados\\clientes.dat", "intl\\user.conf", "novo.txt"}));
  EXPECT_EQ(plan.folders, (std::vector<Text>{"intl", ""}));

  // The list stays: the uninstaller removes it last.
  EXPECT_TRUE(RemoveListedFiles(fs_, target(), plan).empty());
  EXPECT_EQ(tree_.Files(), (std::vector<std::string>{"Desinstalar.lst", "Ordem.exe", "SISCOM.hlp", "novo.txt"}));
  EXPECT_EQ(tree_.Files("intl"), (std::vector<std::string>{"user.conf"}));
  EXPECT_EQ(tree_.Read("dados/clientes.dat"), "data");
}

TEST_F(UninstallTest, ListedNamesInAnotherCaseAreNotTheSystemsData) {
  FileList shouted;
  for (InstalledFile file : list_.files()) {
    for (char& c : file.path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    shouted.Add(file);
  }
  UninstallPlan plan = PlanUninstall(fs_, target(), shouted);
  EXPECT_TRUE(plan.kept.empty());
#ifdef _WIN32
  EXPECT_EQ(plan.remove.size(), list_.files().size());
#endif
}

TEST_F(UninstallTest, AFileInUseKeepsTheListForASecondRun) {
  InUseFileSystem fs(fs_);
  fs.in_use = "SISCOM.exe";
  UninstallPlan plan = PlanUninstall(fs, target(), list_);
  std::vector<UninstallFailure> failures = RemoveListedFiles(fs, target(), plan);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, "SISCOM.exe");
  EXPECT_NE(failures[0].reason.find("SISCOM.exe"), Text::npos);
  EXPECT_TRUE(tree_.Exists(kFileListName));
  EXPECT_FALSE(tree_.Exists("Ordem.exe"));

  // Once the file is free, a second run finishes the work.
  UninstallPlan again = PlanUninstall(fs_, target(), Parsed(ReadFileList(fs_, target())));
  EXPECT_EQ(again.remove, std::vector<Text>{"SISCOM.exe"});
  EXPECT_TRUE(RemoveListedFiles(fs_, target(), again).empty());
  EXPECT_EQ(tree_.Files(), std::vector<std::string>{kFileListName});
  EXPECT_TRUE(tree_.Files("intl").empty());
}

TEST_F(UninstallTest, AFailedWriteLeavesTheEarlierList) {
  EXPECT_TRUE(std::holds_alternative<FileListError>(ReadFileList(fs_, tree_.Path("nowhere"))));
  const std::string before = tree_.Read(kFileListName);
  FileList more = list_;
  more.Add({"novo.txt", 1, kWritten});
  for (auto fault : {&FaultInjectingFileSystem::fail_create, &FaultInjectingFileSystem::short_write, &FaultInjectingFileSystem::fail_close,
                     &FaultInjectingFileSystem::fail_replace}) {
    FaultInjectingFileSystem fs(fs_);
    fs.*fault = fault == &FaultInjectingFileSystem::fail_replace ? kFileListName : ".new";
    EXPECT_FALSE(WriteFileList(fs, target(), more));
    EXPECT_EQ(tree_.Read(kFileListName), before);
    EXPECT_EQ(tree_.Files().size(), 6u) << "a partial list was left";
  }
}

TEST(UninstallMessage, NamesWhatStayed) {
  const Text target = "C:\\Quentaro\\SISCOM";
  UninstallPlan clean;
  clean.remove = {"SISCOM.exe"};
  EXPECT_EQ(UninstallMessage(clean, {}, target), "O sistema foi removido.");

  UninstallPlan plan;
  plan.changed = {"SISCOM.hlp"};
  for (int i = 0; i < 11; ++i) plan.kept.push_back("dados\\f" + std::to_string(i) + ".dat");
  const Text message = UninstallMessage(plan, {{"Ordem.exe", "Imposs\xEDvel excluir arquivo C:\\Q\\Ordem.exe"}}, target);
  EXPECT_EQ(message,
            "O sistema foi removido.\r\n\r\n"
            "Os arquivos abaixo foram mantidos em C:\\Quentaro\\SISCOM:\r\n"
            "- SISCOM.hlp (alterado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f0.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f1.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f2.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f3.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f4.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f5.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f6.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f7.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f8.dat (criado depois da instala\xE7\xE3o)\r\n"
            "e mais 2 arquivo(s).\r\n\r\n"
            "N\xE3o foi poss\xEDvel remover:\r\n"
            "- Imposs\xEDvel excluir arquivo C:\\Q\\Ordem.exe");
}

TEST(UninstallRegistration, ValuesFromTheInstallation) {
  auto values = [](const Text& title, const Text& target) {
    Text plain = PadRight("SISCOM", 10, " ") + Spaces(15) + PadRight("Padaria", 40, " ") +
                 PadRight(title, 40, " ") + Spaces(20) + "12345678901" + "    " + "N";
    InstallValues v;
    v.system_name = "SISCOM";
    v.target_folder = target;
    v.config_record = RebuildConfigRecord(plain, "Padaria");
    return v;
  };
  FileList list = ListOf({{"SISCOM.exe", 1024, kWritten}, {"SYSARQ.DB", 1, kWritten}});
  UninstallRegistration entry =
      MakeUninstallRegistration(values("Sistema Comercial", "C:\\Quentaro\\SISCOM"), list, kWritten);
  EXPECT_EQ(entry.key_name, "Quentaro SISCOM");
  EXPECT_EQ(entry.display_name, "Sistema Comercial");
  EXPECT_EQ(entry.publisher, "Quentaro Ltda.");
  EXPECT_EQ(entry.install_location, "C:\\Quentaro\\SISCOM");
  EXPECT_EQ(entry.display_icon, "C:\\Quentaro\\SISCOM\\SISCOM.exe,0");
  EXPECT_EQ(entry.display_version, "2026.03.14");
  EXPECT_EQ(entry.uninstall_string, "\"C:\\Quentaro\\SISCOM\\Desinstalar.exe\"");
  EXPECT_EQ(entry.quiet_uninstall_string, "\"C:\\Quentaro\\SISCOM\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
  EXPECT_EQ(entry.estimated_size_kib, 2u);  // 1025 bytes, rounded up
  EXPECT_TRUE(entry.no_modify);
  EXPECT_TRUE(entry.no_repair);

  // No title: the system's name; no program date: no version; no files: no size.
  UninstallRegistration bare = MakeUninstallRegistration(values("", "C:\\Quentaro\\SISCOM"), {}, kNoDosTime);
  EXPECT_EQ(bare.display_name, "SISCOM");
  EXPECT_EQ(bare.display_version, "");
  EXPECT_EQ(bare.estimated_size_kib, 0u);

  // The program's own version resource wins over its date.
  EXPECT_EQ(MakeUninstallRegistration(values("T", "C:\\Q"), list, kWritten, "2.1.0.7").display_version, "2.1.0.7");

  // Accents of the title are kept; a tab in it becomes a blank.
  EXPECT_EQ(MakeUninstallRegistration(values("  Gest\xE3o\tFiscal ", "C:\\Q"), list, kWritten).display_name,
            "Gest\xE3o Fiscal");
}

// The program is the uninstaller under the name the installation gives its
// copy, or as the temporary copy that removes that file afterwards.
// A version resource as a linker lays it out: its header (lengths, type),
// the key in UTF-16 with its zero, `pad` bytes to the 32-bit boundary, then
// the fixed part: signature, structure version, file version MS and LS.
std::string VersionBlock(uint32_t ms, uint32_t ls, size_t pad = 2, uint32_t signature = 0xFEEF04BD) {
  auto u32 = [](uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string block("\x5C\x03\x34\x00\x00\x00", 6);
  for (char c : std::string("VS_VERSION_INFO")) block += std::string{c, '\0'};
  block += std::string(2 + pad, '\0');
  return block + u32(signature) + u32(0x00010000) + u32(ms) + u32(ls) + std::string(40, '\0');
}

TEST(FileVersionOf, TheFixedPartsFileVersion) {
  const std::string exe = "MZ\x90" + std::string(300, '\x01');
  const std::string real = VersionBlock(0x00020001, 0x00030004);
  struct Case {
    std::string bytes;
    const char* want;
  } const cases[] = {
      {exe + real, "2.1.3.4"},
      {exe + VersionBlock(0x00070000, 0, 0), "7.0.0.0"},
      {exe + VersionBlock(0xFFFFFFFF, 0xFFFFFFFF, 3), "65535.65535.65535.65535"},
      // A program without one, a block without the signature, an empty
      // version, a block cut short: nothing to show.
      {exe, ""},
      {exe + VersionBlock(1, 1, 2, 0x12345678), ""},
      {exe + VersionBlock(0, 0), ""},
      {exe + real.substr(0, real.size() - 48), ""},
      // The key in a text before the resource itself.
      {exe + VersionBlock(1, 1, 2, 0) + real, "2.1.3.4"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileVersionOf(c.bytes), c.want);

  MemoryFileSystem fs("C");
  ASSERT_TRUE(fs.AddFile("C:\\SIS.exe", exe + real));
  EXPECT_EQ(ProgramFileVersion(fs, "C:\\SIS.exe"), "2.1.3.4");
  EXPECT_EQ(ProgramFileVersion(fs, "C:\\missing.exe"), "");
}

TEST(RunsAsUninstaller, ByTheProgramsName) {
  const struct {
    const char* file;
    bool uninstaller;
  } cases[] = {
      {"C:\\Quentaro\\SISCOM\\Desinstalar.exe", true},
      {"DESINSTALAR.EXE", true},
      {"C:\\Users\\x\\AppData\\Local\\Temp\\Des1A2B.tmp", true},
      {"des1a2b.TMP", true},
      {"D:\\setup.exe", false},
      {"D:\\Desinstalar.exe\\setup.exe", false},
      {"Desinstalar.exe.bak", false},
      {"Des.tmp", false},
      {"setup.tmp", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsAsUninstaller(c.file), c.uninstaller) << c.file;
}

// The lines of a log, a failure as "ERRO <subject>".
class LinesLog : public StepLog {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  void Failure(const StepFailure& failure) override { lines.push_back("ERRO " + failure.subject); }
  std::vector<Text> lines;
};

TEST(PathBelow, OnlyPathsInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* file;
    const char* relative;
  };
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
  for (const char* file : {"C:\\Quentaro\\SIS\\SIS.exe", "C:\\Quentaro\\SIS\\fbintl.dll", "C:\\campos.txt",
                           "D:\\SYSARQ.DB", "C:\\Quentaro\\SIS\\missing.dll"}) {
    record.Written(file);
  }
  record.Removed("C:\\Quentaro\\SIS\\FBINTL.DLL");
  ASSERT_EQ(record.list().files().size(), 1u);
  EXPECT_EQ(record.list().files()[0].path, "SIS.exe");
  EXPECT_EQ(record.list().files()[0].size, 5);
  EXPECT_EQ(record.list().files()[0].written, fs.now);
}

TEST(RegisterUninstallEntry, HklmOrTheUsersOwnWhenHklmIsRefused) {
  UninstallRegistration entry;
  entry.key_name = "Quentaro SIS";
  entry.display_name = "Sistema";
  entry.uninstall_string = "\"C:\\Quentaro\\SIS\\Desinstalar.exe\"";
  entry.estimated_size_kib = 7;
  const Text key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quentaro SIS";
  struct Case {
    std::set<RegistryRoot> read_only;
    std::optional<RegistryRoot> written;
  };
  const Case cases[] = {
      {{}, RegistryRoot::kLocalMachine},
      {{RegistryRoot::kLocalMachine}, RegistryRoot::kCurrentUser},
      {{RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}, std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    registry.read_only = c.read_only;
    auto result = RegisterUninstallEntry(registry, entry);
    if (!c.written) {
      ASSERT_TRUE(std::holds_alternative<RegistryError>(result));
      EXPECT_EQ(std::get<RegistryError>(result).kind, RegistryErrorKind::kAccessDenied);
      EXPECT_EQ(std::get<RegistryError>(result).key, "HKCU\\" + key);
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kCurrentUser, key));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<RegistryRoot>(result));
    EXPECT_EQ(std::get<RegistryRoot>(result), *c.written);
    EXPECT_EQ(registry.ReadText(*c.written, key, "DisplayName"), "Sistema");
    EXPECT_EQ(registry.ReadText(*c.written, key, "UninstallString"), entry.uninstall_string);
    EXPECT_EQ(registry.Value(*c.written, key, "EstimatedSize"), (std::variant<Text, uint32_t>(7u)));
    EXPECT_EQ(registry.Value(*c.written, key, "NoModify"), (std::variant<Text, uint32_t>(1u)));
    EXPECT_FALSE(registry.Value(*c.written, key, "DisplayVersion")) << "no version, no value";
  }
}

// The key is only written when the uninstaller and the list are in place:
// an entry whose uninstaller is missing could only fail.
TEST(WriteUninstallData, NoKeyWithoutTheUninstallerAndTheList) {
  InstallValues values;
  values.target_folder = "C:\\Quentaro\\SIS";
  values.system_name = "SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  struct Case {
    const char* name;
    std::string FaultInjectingFileSystem::*fault;
    const char* pattern;
    const char* program;
    InstallStep step;
  };
  const Case cases[] = {
      {"uninstaller not created", &FaultInjectingFileSystem::fail_create, "Desinstalar.exe.new", "program",
       InstallStep::kUninstallData},
      {"no uninstaller to write", &FaultInjectingFileSystem::fail_create, "nothing", "", InstallStep::kUninstallData},
      {"list not written", &FaultInjectingFileSystem::fail_replace, "Desinstalar.lst", "program",
       InstallStep::kUninstallData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem memory("C");
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
    FaultInjectingFileSystem fs(memory);
    fs.*c.fault = c.pattern;
    MemoryRegistry registry;
    InstallationRecord record(fs, values.target_folder);
    record.Written("C:\\Quentaro\\SIS\\SIS.exe");
    LinesLog log;
    UninstallDataResult result = WriteUninstallData(fs, registry, c.program, values, record, log);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].step, c.step);
    EXPECT_FALSE(result.registered_under);
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
    EXPECT_FALSE(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.exe.new"));
    EXPECT_FALSE(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.lst"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "ERRO " + result.failures[0].subject);
  }

  // All in place: the uninstaller is listed, so that it goes too.
  MemoryFileSystem fs("C");
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
  MemoryRegistry registry;
  InstallationRecord record(fs, values.target_folder);
  record.Written("C:\\Quentaro\\SIS\\SIS.exe");
  UninstallDataResult result = WriteUninstallData(fs, registry, "program", values, record, NoStepLog());
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.registered_under, RegistryRoot::kLocalMachine);
  EXPECT_EQ(fs.Contents("C:\\Quentaro\\SIS\\Desinstalar.exe"), "program");
  FileList listed = Parsed(ReadFileList(fs, values.target_folder));
  ASSERT_EQ(listed.files().size(), 2u);
  EXPECT_EQ(listed.files()[1].path, "Desinstalar.exe");
  // The installation's log, copied in afterwards, joins the list.
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\Setup SIS.log", "log"));
  EXPECT_TRUE(AddToFileList(fs, values.target_folder, "Setup SIS.log"));
  EXPECT_EQ(Parsed(ReadFileList(fs, values.target_folder)).files().size(), 3u);
  EXPECT_FALSE(AddToFileList(fs, "C:\\Quentaro\\OUTRO", "Setup SIS.log"));
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
            "\"C:\\Quentaro\\SIS\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
}

// Once the installation is in place its uninstaller and list go where only
// administrators write: under Program Files, the list naming the target, the
// key starting it there; where that cannot be written (no administrator's
// rights), they stay in the target, and the log says why.
TEST(MoveUninstaller, TheInstallationsToTheUninstallFolderOrElseItStays) {
  InstallValues values;
  values.target_folder = "C:\\Quentaro\\SIS";
  values.system_name = "SIS";
  const Text folder = "C:\\Program Files\\Quentaro\\SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "Program Files writable" : "Program Files refused");
    MemoryFileSystem memory("C");
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
    FaultInjectingFileSystem fs(memory);
    if (!writable) fs.fail_create_dir = "Program Files\\Quentaro";
    MemoryRegistry registry;
    InstallationRecord record(fs, values.target_folder);
    record.Written("C:\\Quentaro\\SIS\\SIS.exe");
    LinesLog log;
    UninstallDataResult result = WriteUninstallData(fs, registry, "program", values, record, log, "20270102");
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(MoveUninstaller(fs, registry, "program", values.target_folder, folder, log), writable);
    const Text where = writable ? folder : values.target_folder;
    EXPECT_EQ(memory.Contents(where + "\\Desinstalar.exe"), "program");
    EXPECT_EQ(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.exe"), !writable);
    EXPECT_EQ(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.lst"), !writable);
    FileList listed = Parsed(ReadFileList(fs, where));
    EXPECT_EQ(listed.target(), writable ? values.target_folder : Text());
    // The uninstaller is listed only where it lies in the target.
    EXPECT_EQ(listed.files().size(), writable ? 1u : 2u);
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"),
              "\"" + where + "\\Desinstalar.exe\"");
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
              "\"" + where + "\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "InstallLocation"), values.target_folder);
    const bool told = std::any_of(log.lines.begin(), log.lines.end(), [](const Text& line) {
      return line.find("sem direitos de administrador") != Text::npos;
    });
    EXPECT_EQ(told, !writable);
    // The installation's log, copied into the target afterwards, joins the
    // list wherever it lies.
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\Setup SIS.log", "log"));
    EXPECT_TRUE(AddToFileList(fs, where, "Setup SIS.log"));
    FileList after = Parsed(ReadFileList(fs, where));
    EXPECT_EQ(after.files().back().path, "Setup SIS.log");
    EXPECT_EQ(after.target(), listed.target());
    // A reinstallation finds the list of the installation in the target.
    EXPECT_EQ(Parsed(ReadInstallationList(fs, values.target_folder, folder)).files().size(), after.files().size());
  }
}

// The list in the uninstall folder counts for the target it names only.
TEST(ReadInstallationList, TheUninstallFoldersWhenItNamesTheTarget) {
  MemoryFileSystem fs("C");
  const Text target = "C:\\Quentaro\\SIS", folder = "C:\\Program Files\\Quentaro\\SIS";
  FileList in_target = ListOf({{"SIS.exe", 6, kWritten}, {"Desinstalar.exe", 7, kWritten}});
  ASSERT_TRUE(fs.AddFile(target + "\\placeholder", ""));
  ASSERT_TRUE(WriteFileList(fs, target, in_target));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 2u) << "none in the folder";
  FileList elsewhere = ListOf({{"a", 1, kWritten}, {"b", 1, kWritten}, {"c", 1, kWritten}});
  elsewhere.SetTarget("D:\\Quentaro\\SIS");
  ASSERT_TRUE(ForceDirectories(fs, folder));
  ASSERT_TRUE(WriteFileList(fs, folder, elsewhere));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 2u) << "another target's";
  elsewhere.SetTarget("c:\\quentaro\\sis");
  ASSERT_TRUE(WriteFileList(fs, folder, elsewhere));
  EXPECT_EQ(Parsed(ReadInstallationList(fs, target, folder)).files().size(), 3u);
}

// An earlier installation's uninstaller in the target goes to the uninstall
// folder: this program's bytes, not the target's file, with the list that
// now names the target; the key's commands follow; another system's key
// and a target without an uninstaller are left alone.
TEST(MoveUninstaller, ThisProgramAndTheListGoWhereOnlyAdministratorsWrite) {
  MemoryFileSystem fs("C");
  MemoryRegistry registry;
  const Text target = "C:\\Quentaro\\SIS", folder = "C:\\Program Files\\Quentaro\\SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  ASSERT_TRUE(fs.AddFile(target + "\\SIS.exe", "system"));
  ASSERT_TRUE(fs.AddFile(target + "\\Desinstalar.exe", "changed by someone"));
  FileList earlier;
  ASSERT_TRUE(earlier.AddWritten(fs, target, "SIS.exe"));
  ASSERT_TRUE(earlier.AddWritten(fs, target, "Desinstalar.exe"));
  ASSERT_TRUE(WriteFileList(fs, target, earlier));
  ASSERT_FALSE(registry.WriteValues(RegistryRoot::kLocalMachine, key,
                                    {{"InstallLocation", target}, {"UninstallString", "\"" + target + "\\Desinstalar.exe\""},
                                     {"DisplayName", "Sistema"}}));
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, "", NoStepLog())) << "no uninstall folder";
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, target, NoStepLog()));

  LinesLog log;
  EXPECT_TRUE(MoveUninstaller(fs, registry, "program", target, folder, log));
  EXPECT_EQ(fs.Contents(folder + "\\Desinstalar.exe"), "program");
  EXPECT_FALSE(fs.FileExists(target + "\\Desinstalar.exe"));
  EXPECT_FALSE(fs.FileExists(target + "\\Desinstalar.lst"));
  FileList moved = Parsed(ReadFileList(fs, folder));
  EXPECT_EQ(moved.target(), target);
  ASSERT_EQ(moved.files().size(), 1u);
  EXPECT_EQ(moved.files()[0].path, "SIS.exe");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"), "\"" + folder + "\\Desinstalar.exe\"");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
            "\"" + folder + "\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayName"), "Sistema");
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("Desinstalador movido"), Text::npos);
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, folder, NoStepLog())) << "nothing left to move";

  // The key of the same name that speaks of another folder keeps its commands.
  ASSERT_TRUE(fs.AddFile(target + "\\Desinstalar.exe", "old"));
  ASSERT_TRUE(WriteFileList(fs, target, earlier));
  ASSERT_FALSE(registry.WriteValues(RegistryRoot::kLocalMachine, key,
                                    {{"InstallLocation", "D:\\Quentaro\\SIS"}, {"UninstallString", "other"}}));
  EXPECT_TRUE(MoveUninstaller(fs, registry, "program", target, folder, NoStepLog()));
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"), "other");
}

}  // namespace
}  // namespace qs
