#include "assist/uninstaller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assist/journal.h"
#include "assist/record.h"
#include "assist/shell.h"
#include "common/cp1252.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "common/memory_registry.h"
#include "tests/fake_shell.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::FakeShell;
using testing::RecordingHost;

const Text kTarget = "C:\\Quentaro\\SIS";
const Text kKey = UninstallKeyPath("Quentaro SIS");
const Text kUserPrograms = "C:\\Users\\u\\Programs";
const Text kCommonPrograms = "C:\\ProgramData\\Programs";
const Text kDesktopLink = "C:\\Users\\u\\Desktop\\Sistema Comercial.lnk";

Text PlainRecord() {
  return PadRight("SIS", 10, " ") + Spaces(15) + PadRight("Padaria", 40, " ") +
         PadRight("Sistema Comercial", 40, " ") + Spaces(20) + "12345678901" + "    " + "N";
}

// An installed system in memory, as an installation leaves it: its files,
// the list, the uninstaller, the key, two Program Manager groups and the
// desktop shortcut; then the system's own data.
class UninstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallationRecord record(fs_, kTarget);
    auto write = [&](const Text& path, const std::string& bytes) {
      ASSERT_TRUE(fs_.AddFile(path, bytes)) << path;
      record.Written(path);
    };
    write(kTarget + "\\SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    write(kTarget + "\\SIS.exe", "system");
    write(kTarget + "\\Ordem.exe", "ordering tool");
    write(kTarget + "\\intl\\fbintl.dll", "language");
    InstallValues values;
    values.target_folder = kTarget;
    values.system_name = "SIS";
    values.config_record = ScrambleText(PlainRecord());
    UninstallDataResult data = WriteUninstallData(fs_, registry_, "uninstaller", values, record, NoStepLog());
    ASSERT_TRUE(data.failures.empty());
    ASSERT_TRUE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));

    // The shell's items: ours in both groups, another system's in the user's.
    shell_.programs = kUserPrograms;
    shell_.common_programs = kCommonPrograms;
    shell_.desktop = "C:\\Users\\u\\Desktop";
    Link(kUserPrograms + "\\Quentaro Ltda\\Sistema Comercial                       .lnk", kTarget + "\\SIS.exe");
    Link(kUserPrograms + "\\Quentaro Ltda\\Vendas.lnk", "C:\\Quentaro\\VENDAS\\VENDAS.exe");
    Link(kCommonPrograms + "\\Quentaro Ltda\\Ordena\xE7\xE3o Sistema Comercial.lnk", kTarget + "\\Ordem.exe");
    Link(kDesktopLink, kTarget + "\\SIS.EXE");

    // Since then the system made its data.
    ASSERT_TRUE(fs_.AddFile(kTarget + "\\dados\\clientes.dat", "data"));
    ASSERT_TRUE(fs_.AddFile("C:\\temp\\placeholder", ""));
    ASSERT_TRUE(log_.Start("C:\\temp\\uninstall.log"));
  }

  void Link(const Text& file, const Text& program) {
    ASSERT_TRUE(fs_.AddFile(file, "link"));
    shell_.link_targets[file] = program;
  }

  UninstallResult Run(FileSystem& fs) {
    UninstallRun run{fs, registry_, shell_, host_, log_, options_};
    return RunUninstall(run, kTarget);
  }
  UninstallResult Run() { return Run(fs_); }

  // The log (UTF-8 on disk) in Windows-1252, as the texts are written here.
  Text Log() { return FromUtf8(fs_.Contents("C:\\temp\\uninstall.log").value_or("")); }

  // Everything the installation left is still there.
  void ExpectUntouched() {
    for (const char* name : {"SYSARQ.DB", "SIS.exe", "Ordem.exe", "intl\\fbintl.dll", "Desinstalar.exe",
                             "Desinstalar.lst", "dados\\clientes.dat"}) {
      EXPECT_TRUE(fs_.FileExists(JoinPath(kTarget, name))) << name;
    }
    EXPECT_TRUE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));
    EXPECT_TRUE(fs_.FileExists(kDesktopLink));
    EXPECT_TRUE(fs_.DirExists(kCommonPrograms + "\\Quentaro Ltda"));
  }

  // What a complete uninstall leaves: the data, and the uninstaller's own
  // file for the program to remove once it has ended.
  void ExpectRemoved() {
    std::vector<Text> left;
    for (const DirEntry& e : fs_.List(kTarget)) left.push_back(e.name + (e.is_dir ? "\\" : ""));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<Text>{"Desinstalar.exe", "dados\\"}));
    EXPECT_EQ(fs_.Contents(kTarget + "\\dados\\clientes.dat"), "data");
    EXPECT_FALSE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));
    EXPECT_FALSE(fs_.FileExists(kDesktopLink));
    // The group with another system's item stays; the one left empty goes.
    EXPECT_EQ(fs_.List(kUserPrograms + "\\Quentaro Ltda").size(), 1u);
    EXPECT_TRUE(fs_.FileExists(kUserPrograms + "\\Quentaro Ltda\\Vendas.lnk"));
    EXPECT_FALSE(fs_.DirExists(kCommonPrograms + "\\Quentaro Ltda"));
    EXPECT_TRUE(fs_.DirExists(kCommonPrograms));
  }

  MemoryFileSystem fs_{"C"};
  MemoryRegistry registry_;
  FakeShell shell_;
  RecordingHost host_;
  InstallLog log_{fs_, [] { return LocalTime{2026, 12, 16, 8, 22, 16}; }};
  CommandLineOptions options_;
};

TEST_F(UninstallerTest, AsksThenRemovesWhatTheInstallationLeftAndKeepsTheData) {
  host_.answers = {true};
  UninstallResult result = Run();
  EXPECT_EQ(result.exit_code, ExitCode::kSuccess);
  EXPECT_TRUE(result.remove_uninstaller);
  EXPECT_EQ(host_.Lines("ask: "),
            std::vector<std::string>{"Desinstala\xE7\xE3o | Confirma a remo\xE7\xE3o de Sistema Comercial e de todos "
                                     "os seus componentes? -> yes"});
  ExpectRemoved();
  EXPECT_EQ(host_.Lines("info: "),
            std::vector<std::string>{"O sistema foi removido.\r\n\r\nOs arquivos abaixo foram mantidos em "
                                     "C:\\Quentaro\\SIS:\r\n- dados\\clientes.dat (criado depois da instala\xE7\xE3o)"});
  const Text log = Log();
  EXPECT_NE(log.find("Registro removido: HKLM\\" + kKey), Text::npos) << log;
  EXPECT_NE(log.find("Mantido (criado depois da instala\xE7\xE3o): dados\\clientes.dat"), Text::npos) << log;
  EXPECT_NE(log.find("C\xF3" "digo de sa\xED" "da: 0"), Text::npos) << log;
}

// Declined, or not asked for want of message boxes (the question's safe
// answer): nothing changes.
TEST_F(UninstallerTest, ADeclinedQuestionChangesNothing) {
  for (bool suppress : {false, true}) {
    SCOPED_TRACE(suppress);
    host_ = RecordingHost();
    host_.answers = {false};
    options_.suppress_message_boxes = suppress;
    UninstallResult result = Run();
    EXPECT_EQ(result.exit_code, ExitCode::kCancelledBeforeChanges);
    EXPECT_FALSE(result.remove_uninstaller);
    ExpectUntouched();
    EXPECT_EQ(host_.Lines("ask: ").size(), suppress ? 0u : 1u);
    EXPECT_TRUE(host_.Lines("info: ").empty());
    EXPECT_NE(Log().find("C\xF3" "digo de sa\xED" "da: 2"), Text::npos);
  }
}

TEST_F(UninstallerTest, SilentModesAskNothing) {
  struct Case {
    UiMode mode;
    bool suppress;
    size_t boxes;
  };
  for (const Case& c : {Case{UiMode::kSilent, false, 1}, Case{UiMode::kSilent, true, 0},
                        Case{UiMode::kVerySilent, false, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.suppress);
    TearDown();
    fs_ = MemoryFileSystem("C");
    registry_ = MemoryRegistry();
    shell_ = FakeShell();
    host_ = RecordingHost();
    SetUp();
    options_.mode = c.mode;
    options_.suppress_message_boxes = c.suppress;
    EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
    EXPECT_TRUE(host_.Lines("ask: ").empty());
    EXPECT_EQ(host_.Lines("info: ").size(), c.boxes);
    ExpectRemoved();
  }
}

TEST_F(UninstallerTest, AMissingOrDamagedListChangesNothing) {
  const Text list = kTarget + "\\Desinstalar.lst";
  const std::string good = *fs_.Contents(list);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no list
    const char* reason;
  };
  const Case cases[] = {
      {"missing", "", "n\xE3o foi poss\xEDvel abrir Desinstalar.lst"},
      {"leads outside", good + "1\t2026-01-01 00:00:00\t..\\..\\Windows\\win.ini\r\n", "(linha 7)"},
      {"not a list", "qualquer coisa\r\n", "n\xE3o \xE9 uma lista"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs_.RemoveFile(list);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(fs_.AddFile(list, c.bytes));
    }
    host_ = RecordingHost();
    options_ = CommandLineOptions();
    UninstallResult result = Run();
    EXPECT_EQ(result.exit_code, ExitCode::kCouldNotStart);
    EXPECT_FALSE(result.remove_uninstaller);
    EXPECT_TRUE(host_.Lines("ask: ").empty());
    ASSERT_EQ(host_.Lines("info: ").size(), 1u);
    EXPECT_NE(host_.Lines("info: ")[0].find(c.reason), std::string::npos) << host_.Lines("info: ")[0];
    fs_.RemoveFile(list);
    ASSERT_TRUE(fs_.AddFile(list, good));
    ExpectUntouched();
    // Quiet: no box, the same exit code.
    host_ = RecordingHost();
    options_.mode = UiMode::kVerySilent;
    fs_.RemoveFile(list);
    if (!c.bytes.empty()) {
      ASSERT_TRUE(fs_.AddFile(list, c.bytes));
    }
    EXPECT_EQ(Run().exit_code, ExitCode::kCouldNotStart);
    EXPECT_TRUE(host_.log.empty());
    fs_.RemoveFile(list);
    ASSERT_TRUE(fs_.AddFile(list, good));
  }
}

// A file in use cannot go: the list, the uninstaller and the key stay, so
// that running it again finishes the work.
TEST_F(UninstallerTest, AFileInUseLeavesWhatASecondRunNeeds) {
  FaultInjectingFileSystem busy(fs_);
  busy.fail_remove = "Ordem.exe";
  options_.mode = UiMode::kSilent;
  UninstallResult result = Run(busy);
  EXPECT_EQ(result.exit_code, ExitCode::kInstallationFailed);
  EXPECT_FALSE(result.remove_uninstaller);
  EXPECT_TRUE(fs_.FileExists(kTarget + "\\Ordem.exe"));
  EXPECT_TRUE(fs_.FileExists(kTarget + "\\Desinstalar.lst"));
  EXPECT_TRUE(fs_.FileExists(kTarget + "\\Desinstalar.exe"));
  EXPECT_FALSE(fs_.FileExists(kTarget + "\\SIS.exe"));
  EXPECT_TRUE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));
  ASSERT_EQ(host_.Lines("info: ").size(), 1u);
  EXPECT_NE(host_.Lines("info: ")[0].find("N\xE3o foi poss\xEDvel remover:\r\n- Imposs\xEDvel excluir arquivo "
                                          "C:\\Quentaro\\SIS\\Ordem.exe"),
            std::string::npos);

  host_ = RecordingHost();
  result = Run();
  EXPECT_EQ(result.exit_code, ExitCode::kSuccess);
  EXPECT_TRUE(result.remove_uninstaller);
  ExpectRemoved();
}

// Only what belongs to this folder goes: a key of the same name that
// another folder's installation wrote, a shortcut of the same name that the
// user pointed elsewhere.
TEST_F(UninstallerTest, KeepsWhatBelongsElsewhere) {
  ASSERT_FALSE(registry_.WriteValues(RegistryRoot::kLocalMachine, kKey, {{"InstallLocation", "D:\\Quentaro\\SIS"}}));
  shell_.link_targets[kDesktopLink] = "C:\\Quentaro\\SISTEMA\\SIS.exe";
  options_.mode = UiMode::kVerySilent;
  EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
  EXPECT_TRUE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));
  EXPECT_TRUE(fs_.FileExists(kDesktopLink));
  EXPECT_FALSE(fs_.FileExists(kTarget + "\\SIS.exe"));
}

// The list names the shortcuts the installation made itself, wherever they
// are (another user's Start menu and desktop): they go, their group's folder
// with them. A listed shortcut that now starts something else stays.
TEST_F(UninstallerTest, RemovesTheShortcutsTheListNames) {
  const Text other_group = "C:\\Users\\tecnico\\Programs\\Quentaro Ltda";
  const Text ours = other_group + "\\Sistema Comercial.lnk";
  const Text repointed = "C:\\Users\\tecnico\\Desktop\\Sistema Comercial.lnk";
  Link(ours, kTarget + "\\SIS.exe");
  Link(repointed, "C:\\Outro\\outro.exe");
  auto read = ReadFileList(fs_, kTarget);
  ASSERT_TRUE(std::holds_alternative<FileList>(read));
  FileList list = std::get<FileList>(read);
  list.AddShortcut(ours);
  list.AddShortcut(repointed);
  ASSERT_TRUE(WriteFileList(fs_, kTarget, list));
  options_.mode = UiMode::kVerySilent;
  EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
  EXPECT_FALSE(fs_.FileExists(ours));
  EXPECT_FALSE(fs_.DirExists(other_group));
  EXPECT_TRUE(fs_.FileExists(repointed));
  ExpectRemoved();
}

// An installation cut short left its journal: nothing is removed until a
// run of the installation has put the previous one back; the user is told.
TEST_F(UninstallerTest, RefusesOverAnInterruptedInstallation) {
  ASSERT_TRUE(Journal(fs_, kTarget).Begin({{Fact::kAsideFolder, kSetAsideFolder}, {Fact::kSetAside, "SIS.exe"}}));
  options_.mode = UiMode::kVerySilent;
  UninstallResult result = Run();
  EXPECT_EQ(result.exit_code, ExitCode::kCouldNotStart);
  EXPECT_FALSE(result.remove_uninstaller);
  ExpectUntouched();
  EXPECT_NE(Log().find(texts::kPendingInstallation), Text::npos) << Log();
}

// A listed file or folder replaced by a link, and a linked folder of the
// user's: kept as they are; what they point at is neither removed nor
// looked into, also where removing a link's name reaches what it points at.
TEST_F(UninstallerTest, LinksAreKeptAndNeverFollowed) {
  for (bool through : {false, true}) {
    SCOPED_TRACE(through);
    SetUp();
    fs_.changes_through_links = through;
    ASSERT_TRUE(fs_.AddFile("C:\\fora\\SIS.exe", "system"));
    ASSERT_TRUE(fs_.AddFile("C:\\fora\\intl\\fbintl.dll", "language"));
    ASSERT_TRUE(fs_.AddFile("C:\\fora\\pasta\\x.dat", "x"));
    ASSERT_TRUE(fs_.RemoveFile(kTarget + "\\SIS.exe"));
    ASSERT_TRUE(fs_.AddLink(kTarget + "\\SIS.exe", "C:\\fora\\SIS.exe"));
    ASSERT_TRUE(fs_.RemoveTree(kTarget + "\\intl"));
    ASSERT_TRUE(fs_.AddLink(kTarget + "\\intl", "C:\\fora\\intl"));
    ASSERT_TRUE(fs_.AddLink(kTarget + "\\ligada", "C:\\fora\\pasta"));
    options_.mode = UiMode::kVerySilent;
    EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
    EXPECT_EQ(fs_.Contents("C:\\fora\\SIS.exe"), "system");
    EXPECT_EQ(fs_.Contents("C:\\fora\\intl\\fbintl.dll"), "language");
    EXPECT_EQ(fs_.Contents("C:\\fora\\pasta\\x.dat"), "x");
    EXPECT_TRUE(fs_.IsLink(kTarget + "\\SIS.exe"));
    EXPECT_TRUE(fs_.IsLink(kTarget + "\\intl"));
    EXPECT_FALSE(fs_.FileExists(kTarget + "\\Ordem.exe"));
    fs_.RemoveTree("C:\\Quentaro");
    fs_.RemoveTree("C:\\fora");
    fs_.RemoveTree("C:\\Users");
    fs_.RemoveTree("C:\\temp");
    fs_.changes_through_links = false;
  }
}

// Installed by a user who could not write HKLM: the key is in HKCU.
TEST_F(UninstallerTest, RemovesTheKeyWhereTheInstallationPutIt) {
  ASSERT_FALSE(registry_.RemoveKey(RegistryRoot::kLocalMachine, kKey));
  ASSERT_FALSE(registry_.WriteValues(RegistryRoot::kCurrentUser, kKey, {{"InstallLocation", kTarget + "\\"}}));
  options_.mode = UiMode::kVerySilent;
  EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
  EXPECT_FALSE(registry_.KeyExists(RegistryRoot::kCurrentUser, kKey));
  EXPECT_NE(Log().find("Registro removido: HKCU\\" + kKey), Text::npos);
}

TEST(UninstallLogName, SaysWhatAndWhen) {
  const LocalTime t{2026, 12, 16, 8, 22, 16};
  EXPECT_EQ(UninstallLogName("SISCOM", t), "Desinstalar SISCOM 2026-12-16 08.22.16.log");
  EXPECT_EQ(UninstallLogName("", t), "Desinstalar 2026-12-16 08.22.16.log");
  EXPECT_EQ(UninstallLogName("A:B", t), "Desinstalar A_B 2026-12-16 08.22.16.log");
}

}  // namespace
}  // namespace qs
