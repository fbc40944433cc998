#include "assist/uninstaller.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "assist/journal.h"
#include "assist/record.h"
#include "assist/shell.h"
#include "assist/uninstall_entry.h"
#include "common/cp1252.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "common/memory_registry.h"
#include "tests/fake_programs.h"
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

// A power cut: the process ends before the change it was about to make.
struct PowerCut {};

// Counts the changes a run makes (a file or folder written or removed, a
// key written or removed) and cuts the power before the one numbered `at`
// (from 0; never when negative).
class Cuts {
 public:
  explicit Cuts(int at) : at_(at) {}
  void Change() {
    if (made_++ == at_) throw PowerCut{};
  }
  int made() const { return made_; }

 private:
  int at_;
  int made_ = 0;
};

class CutFileSystem final : public FaultInjectingFileSystem {
 public:
  using Base = FaultInjectingFileSystem;
  CutFileSystem(FileSystem& base, Cuts& cuts) : Base(base), cuts_(cuts) {}
  OpenResult Create(const Text& path) override { return cuts_.Change(), Base::Create(path); }
  OpenResult CreateNew(const Text& path) override { return cuts_.Change(), Base::CreateNew(path); }
  OpenResult OpenWrite(const Text& path) override { return cuts_.Change(), Base::OpenWrite(path); }
  Status CreateDir(const Text& path) override { return cuts_.Change(), Base::CreateDir(path); }
  Status RemoveFile(const Text& path) override { return cuts_.Change(), Base::RemoveFile(path); }
  Status RemoveDir(const Text& path) override { return cuts_.Change(), Base::RemoveDir(path); }
  Status ReplaceFile(const Text& from, const Text& to) override { return cuts_.Change(), Base::ReplaceFile(from, to); }

 private:
  Cuts& cuts_;
};

class CutRegistry final : public RegistryWriter {
 public:
  CutRegistry(RegistryWriter& base, Cuts& cuts) : base_(base), cuts_(cuts) {}
  std::optional<RegistryError> WriteValues(RegistryRoot root, const Text& key,
                                           const std::vector<RegistryValue>& values) override {
    cuts_.Change();
    return base_.WriteValues(root, key, values);
  }
  std::optional<Text> ReadText(RegistryRoot root, const Text& key, const Text& name) override {
    return base_.ReadText(root, key, name);
  }
  bool KeyExists(RegistryRoot root, const Text& key) override { return base_.KeyExists(root, key); }
  std::optional<RegistryError> RemoveKey(RegistryRoot root, const Text& key) override {
    cuts_.Change();
    return base_.RemoveKey(root, key);
  }

 private:
  RegistryWriter& base_;
  Cuts& cuts_;
};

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

  // The installation's list names `shortcuts` too, as made after its commit.
  void ListShortcuts(std::initializer_list<Text> shortcuts) {
    auto read = ReadFileList(fs_, kTarget);
    ASSERT_TRUE(std::holds_alternative<FileList>(read));
    FileList list = std::get<FileList>(read);
    for (const Text& shortcut : shortcuts) list.AddShortcut(shortcut);
    ASSERT_TRUE(WriteFileList(fs_, kTarget, list));
  }

  UninstallResult Run(FileSystem& fs, RegistryWriter& registry, InstallHost& host,
                      ProgramControl* programs = nullptr) {
    UninstallRun run{fs, registry, shell_, host, log_, options_};
    run.open_programs = programs;
    run.open_programs_policy = policy_;
    return RunUninstall(run, kTarget);
  }
  UninstallResult Run(FileSystem& fs) { return Run(fs, registry_, host_); }
  UninstallResult Run() { return Run(fs_); }

  // The machine as the installation left it, afresh.
  void StartOver() {
    TearDown();
    fs_ = MemoryFileSystem("C");
    registry_ = MemoryRegistry();
    shell_ = FakeShell();
    host_ = RecordingHost();
    SetUp();
  }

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
  OpenProgramsPolicy policy_;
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

// Run from the uninstall folder, with the list that names the target: the
// system and the target folder, emptied, go; so does the list; the
// uninstaller's own file stays for the program to remove once it has ended.
TEST_F(UninstallerTest, FromTheUninstallFolderTheListAndTheEmptiedTargetGo) {
  const Text folder = "C:\\Program Files\\Quentaro\\SIS";
  FileList list = std::get<FileList>(ReadFileList(fs_, kTarget));
  list.Remove(kUninstallerName);
  list.SetTarget(kTarget);
  ASSERT_TRUE(ForceDirectories(fs_, folder));
  ASSERT_TRUE(WriteFileList(fs_, folder, list));
  ASSERT_TRUE(fs_.AddFile(folder + "\\Desinstalar.exe", "uninstaller"));
  for (const char* name : {"Desinstalar.exe", "Desinstalar.lst", "dados\\clientes.dat"}) {
    ASSERT_TRUE(fs_.RemoveFile(JoinPath(kTarget, name)));
  }
  ASSERT_TRUE(fs_.RemoveDir(kTarget + "\\dados"));
  EXPECT_EQ(UninstallTarget(fs_, folder), kTarget);

  options_.mode = UiMode::kVerySilent;
  UninstallRun run{fs_, registry_, shell_, host_, log_, options_};
  run.uninstall_folder = folder;
  UninstallResult result = RunUninstall(run, kTarget);
  EXPECT_EQ(result.exit_code, ExitCode::kSuccess);
  EXPECT_TRUE(result.remove_uninstaller);
  EXPECT_FALSE(fs_.DirExists(kTarget));
  EXPECT_FALSE(fs_.FileExists(folder + "\\Desinstalar.lst"));
  EXPECT_TRUE(fs_.FileExists(folder + "\\Desinstalar.exe"));
  EXPECT_FALSE(registry_.KeyExists(RegistryRoot::kLocalMachine, kKey));
  EXPECT_FALSE(fs_.FileExists(kDesktopLink));
}

// A list can send the uninstall only to <drive>:\Quentaro\<the folder's own
// name>: anything else, or no list, and the uninstaller's folder is the target.
TEST(UninstallTarget, OnlyTheQuentaroFolderOfItsOwnName) {
  const Text folder = "C:\\Program Files\\Quentaro\\SIS";
  const struct {
    const char* named;  // nullptr: no list
    Text target;
  } cases[] = {
      {"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS"},
      {"c:\\quentaro\\sis", "c:\\quentaro\\sis"},
      {"D:\\Quentaro\\SIS", "D:\\Quentaro\\SIS"},
      {"C:\\Quentaro\\OUTRO", folder},
      {"C:\\Windows", folder},
      {"C:\\Windows\\Quentaro\\SIS", folder},
      {nullptr, folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named ? c.named : "no list");
    MemoryFileSystem fs("C");
    ASSERT_TRUE(ForceDirectories(fs, folder));
    if (c.named != nullptr) {
      FileList list;
      list.SetTarget(c.named);
      ASSERT_TRUE(WriteFileList(fs, folder, list));
    }
    EXPECT_EQ(UninstallTarget(fs, folder), c.target);
  }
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
    StartOver();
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

// The uninstall cut short before each change it makes, and the next run cut
// short again before each of its own: while the key is there the list is
// too, and one more run of the key's command finishes the work (exit code 0,
// the key gone, the system removed, its data kept).
TEST_F(UninstallerTest, ACutUninstallIsFinishedByRunningItAgain) {
  options_.mode = UiMode::kVerySilent;
  const Text list = kTarget + "\\Desinstalar.lst";
  // How many changes a whole run makes.
  Cuts count(-1);
  CutFileSystem counting_fs(fs_, count);
  CutRegistry counting_registry(registry_, count);
  ASSERT_EQ(Run(counting_fs, counting_registry, host_).exit_code, ExitCode::kSuccess);
  const int changes = count.made();
  ASSERT_GT(changes, 8);

  // A cut at `at` (none when negative); false when the run ended first.
  auto cut_run = [&](int at) {
    Cuts cuts(at);
    CutFileSystem fs(fs_, cuts);
    CutRegistry registry(registry_, cuts);
    try {
      Run(fs, registry, host_);
    } catch (const PowerCut&) {
      return true;
    }
    return false;
  };
  for (int first = 0; first < changes; ++first) {
    for (int second = -1; second < changes; ++second) {
      SCOPED_TRACE("cut before change " + std::to_string(first) + ", then " + std::to_string(second));
      StartOver();
      ASSERT_TRUE(cut_run(first));
      const bool entry_left = registry_.KeyExists(RegistryRoot::kLocalMachine, kKey);
      EXPECT_TRUE(!entry_left || fs_.FileExists(list)) << "the key is left without the list";
      if (second >= 0 && !cut_run(second)) continue;
      EXPECT_TRUE(!registry_.KeyExists(RegistryRoot::kLocalMachine, kKey) || fs_.FileExists(list));
      host_ = RecordingHost();
      UninstallResult result = Run();
      EXPECT_EQ(result.exit_code, ExitCode::kSuccess);
      EXPECT_TRUE(result.remove_uninstaller);
      ExpectRemoved();
      if (HasFailure()) return;
    }
  }
}

// The system's programs running from the folder are settled before anything
// goes: the wizard's dialog names them; a silent run asks them to close as
// the close switches say. One left open ends the run with nothing removed.
TEST_F(UninstallerTest, ProgramsOpenInTheFolderAreSettledFirst) {
  using C = CloseApplications;
  using O = OpenProgramsChoice;
  struct Case {
    const char* name;
    UiMode mode;
    C close;
    std::vector<O> choices;  // the dialog's answers
    bool closes;             // the program ends on the close message
    ExitCode code;
    std::vector<std::string> boxes;  // beginnings of the boxes shown
    const char* log_line;            // a line of the log holds it
  };
  const Text closed = "A desinstala\xE7\xE3o fechou os programas abaixo:\r\nSIS.exe";
  const Text refused = Text(texts::kUninstallProgramsOpen) + "\r\n- C:\\Quentaro\\SIS\\SIS.exe: programa aberto; ";
  const Case cases[] = {
      {"the dialog: closed", UiMode::kInteractive, C::kDefault, {O::kClose}, true, ExitCode::kSuccess,
       {"O sistema foi removido."}, "Programa fechado pela desinstala\xE7\xE3o: C:\\Quentaro\\SIS\\SIS.exe"},
      {"the dialog: cancelled", UiMode::kInteractive, C::kDefault, {O::kCancel}, true,
       ExitCode::kCancelledBeforeChanges, {}, "C\xF3" "digo de sa\xED" "da: 2"},
      {"silent: closes", UiMode::kSilent, C::kDefault, {}, true, ExitCode::kSuccess, {"O sistema foi removido."},
       "Programa fechado pela desinstala\xE7\xE3o"},
      {"silent: never closes", UiMode::kSilent, C::kDefault, {}, false, ExitCode::kTargetNotPrepared,
       {refused + "n\xE3o fechou em 30 segundos"}, "programas do sistema abertos; nada foi removido"},
      {"/NOCLOSEAPPLICATIONS", UiMode::kVerySilent, C::kNoClose, {}, true, ExitCode::kTargetNotPrepared, {},
       "a desinstala\xE7\xE3o n\xE3o fecha programas (/NOCLOSEAPPLICATIONS)"},
      {"/FORCECLOSEAPPLICATIONS", UiMode::kVerySilent, C::kForce, {}, false, ExitCode::kSuccess, {},
       "Programa encerrado \xE0 for\xE7" "a: C:\\Quentaro\\SIS\\SIS.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    testing::FakePrograms programs;
    programs.Add(7, kTarget + "\\SIS.exe");
    programs.Add(8, "C:\\Windows\\notepad.exe");
    // Another copy of the uninstaller is no program of the system's.
    programs.Add(9, kTarget + "\\Desinstalar.exe");
    if (c.closes) programs.At(7).closes_after = 500;
    testing::ProgramsHost host;
    host.answers = {true};
    host.choices.assign(c.choices.begin(), c.choices.end());
    options_ = CommandLineOptions();
    options_.mode = c.mode;
    policy_.close = c.close;
    const UninstallResult result = Run(fs_, registry_, host, &programs);
    EXPECT_EQ(result.exit_code, c.code);
    EXPECT_EQ(host.program_questions.size(), c.choices.size());
    if (!c.choices.empty()) {
      EXPECT_EQ(host.program_questions[0],
                "Os programas abaixo est\xE3o abertos e usam arquivos da pasta C:\\Quentaro\\SIS, que a "
                "desinstala\xE7\xE3o vai remover:\r\n\r\nSIS.exe\r\n\r\nFeche-os e clique em Tentar novamente, ou "
                "clique em Fechar programas para que a desinstala\xE7\xE3o os feche.");
    }
    const std::vector<std::string> boxes = host.Lines("info: ");
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_TRUE(boxes[i].starts_with(c.boxes[i])) << boxes[i];
    if (c.code == ExitCode::kSuccess) {
      ExpectRemoved();
      if (c.mode != UiMode::kVerySilent) {
        EXPECT_NE(boxes.back().find(closed), std::string::npos) << boxes.back();
      }
    } else {
      ExpectUntouched();
    }
    EXPECT_NE(Log().find(c.log_line), Text::npos) << Log();
    EXPECT_NE(Log().find("Programa aberto: C:\\Quentaro\\SIS\\SIS.exe"), Text::npos);
    EXPECT_EQ(Log().find("notepad"), Text::npos);
    EXPECT_EQ(Log().find("Programa aberto: C:\\Quentaro\\SIS\\Desinstalar.exe"), Text::npos);
  }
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
  ListShortcuts({ours, repointed});
  options_.mode = UiMode::kVerySilent;
  EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
  EXPECT_FALSE(fs_.FileExists(ours));
  EXPECT_FALSE(fs_.DirExists(other_group));
  EXPECT_TRUE(fs_.FileExists(repointed));
  ExpectRemoved();
}

// A listed shortcut that cannot be read (the installation was cut short
// while the shell saved it: an empty file) goes too, and its group's folder
// with it; an unlisted one that cannot be read stays, as another system's.
TEST_F(UninstallerTest, RemovesAListedShortcutLeftHalfSaved) {
  const Text group = "C:\\Users\\tecnico\\Programs\\Quentaro Ltda";
  const Text half_saved = group + "\\Ajuda de Sistema Comercial.lnk";
  const Text other_group = "C:\\Users\\ana\\Programs\\Quentaro Ltda";
  const Text unlisted = other_group + "\\Outro Sistema.lnk";
  ASSERT_TRUE(fs_.AddFile(half_saved, ""));
  ASSERT_TRUE(fs_.AddFile(unlisted, ""));
  ListShortcuts({half_saved});
  options_.mode = UiMode::kVerySilent;
  EXPECT_EQ(Run().exit_code, ExitCode::kSuccess);
  EXPECT_FALSE(fs_.FileExists(half_saved));
  EXPECT_FALSE(fs_.DirExists(group));
  EXPECT_TRUE(fs_.FileExists(unlisted));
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
