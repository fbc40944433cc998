// The wizard's page logic with a recording view and the real file layer on a
// temporary folder standing for drives C and D.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assist/record.h"
#include "assist/wizard.h"
#include "posix/fs_posix.h"

namespace qs {
namespace {

namespace fsys = std::filesystem;
namespace wt = wizard_text;

// Thrown by the fake's EndProgram so that a test sees where the program ended.
struct ProgramEnded {};

// Records every call as one line and answers from a script.
class FakeView final : public WizardView {
 public:
  std::vector<std::string> log;
  std::deque<bool> answers;  // for AskConfirmation; running out fails the test
  Text folder = "D:\\";
  char drive = 'C';
  Text rsocial;
  bool ok_enabled = true, anterior_enabled = true, cancelar_enabled = true;
  Text caption = wt::kFormCaption;
  WizardPage shown = WizardPage::kPagina1;
  Text label1;

  bool AskConfirmation(const Text& text, const Text& cap) override {
    log.push_back("ask " + cap + ": " + text);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return false;
    }
    bool a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowInformation(const Text& text) override { log.push_back("info " + text); }
  void ShowOccurrence(const Text& text) override { log.push_back("status " + text); }
  void ProcessMessages() override { log.push_back("process"); }
  void DisableNavigation() override {
    ok_enabled = anterior_enabled = false;
    log.push_back("disable navigation");
  }
  [[noreturn]] void EndProgram() override {
    log.push_back("end");
    throw ProgramEnded{};
  }
  void ShowPage(WizardPage page) override {
    shown = page;
    log.push_back(page == WizardPage::kPagina1 ? "page 1" : "page 2");
  }
  void EnableButton(WizardButton button, bool enabled) override {
    (button == WizardButton::kOk ? ok_enabled
     : button == WizardButton::kAnterior ? anterior_enabled
                                          : cancelar_enabled) = enabled;
  }
  bool ButtonEnabled(WizardButton button) override {
    return button == WizardButton::kOk ? ok_enabled
           : button == WizardButton::kAnterior ? anterior_enabled
                                                : cancelar_enabled;
  }
  void SetCaption(const Text& text) override {
    caption = text;
    log.push_back("caption " + text);
  }
  void SetText(WizardText control, const Text& text) override {
    if (control == WizardText::kLabel1) {
      label1 = text;
      log.push_back("label1 " + text);
    } else {
      rsocial = text;
      log.push_back("rsocial " + text);
    }
  }
  Text RSocialText() override { return rsocial; }
  void SetSourceFolder(const Text& f) override { folder = f; }
  Text SelectedFolder() override { return folder; }
  void SetTargetDrive(char letter) override { drive = letter; }
  char TargetDrive() override { return drive; }
  void Focus(WizardFocus control) override {
    log.push_back(control == WizardFocus::kOrigem ? "focus origem" : "focus RSocial");
  }
  void ShowStatusGroup() override { log.push_back("show status group"); }
  void ShowPlainMessage(const Text& text) override { log.push_back("box " + text); }
  void CloseWindow() override { log.push_back("close"); }

  bool Logged(const std::string& line) const {
    for (const auto& l : log) {
      if (l == line) return true;
    }
    return false;
  }
};

class FakeSequence final : public InstallSequence {
 public:
  int runs = 0;
  InstallValues seen;
  void Instalar(InstallValues& values, InstallHost&) override {
    ++runs;
    seen = values;
  }
};

// One record line: name, company, title, serial and field 141 at their columns.
Text MakeRecord(const Text& name, const Text& company, const Text& title, const Text& serial,
                char field141 = 'S') {
  Text r(kRecordLength, ' ');
  r.replace(0, name.size(), name);
  r.replace(25, company.size(), company);
  r.replace(65, title.size(), title);
  r.replace(125, serial.size(), serial);
  r[140] = field141;
  return r;
}

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qs-wizard-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fsys::create_directories(root_ / "c");
    fsys::create_directories(root_ / "d" / "set");
    MapDrive('C', (root_ / "c").string());
    MapDrive('D', (root_ / "d").string());
    old_cwd_ = fsys::current_path();
    // The wizard starts in the installation set's folder.
    fsys::current_path(D("set"));
    view_.folder = "D:\\set\\";
  }
  void TearDown() override {
    fsys::current_path(old_cwd_);
    MapDrive('C', "");
    MapDrive('D', "");
    fsys::remove_all(root_);
  }

  // Writes a scrambled SYSARQ.DB (the line as given, then CR LF).
  void WriteSysarq(const fsys::path& where, const Text& unscrambled) {
    std::ofstream(where / "SYSARQ.DB", std::ios::binary) << ScrambleText(unscrambled) << "\r\n";
  }
  fsys::path C(const std::string& rel = "") { return root_ / "c" / rel; }
  fsys::path D(const std::string& rel = "") { return root_ / "d" / rel; }

  // Page 1's forward button, the program's end turned into a flag.
  bool PressOk() {
    try {
      form_.butOkClick();
      return false;
    } catch (ProgramEnded&) {
      return true;
    }
  }

  fsys::path root_, old_cwd_;
  FakeView view_;
  FakeSequence sequence_;
  TForm1 form_{view_, RealFileSystem(), sequence_};
};

TEST_F(WizardTest, FormCreateShowsPageOneDriveCAndTheProgramsFolder) {
  // Started from a prompt in another folder: the list shows setup.exe's own.
  fsys::create_directories(C("Windows"));
  fsys::current_path(C("Windows"));
  struct {
    Text program_folder, shown;
  } const cases[] = {
      {"D:\\set", "D:\\set"},
      {"D:\\", "D:\\"},
      {"", "C:\\Windows"},  // the system could not tell: the current folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program_folder);
    view_.drive = 'D';
    view_.folder.clear();
    form_.FormCreate(c.program_folder);
    EXPECT_EQ(view_.shown, WizardPage::kPagina1);
    EXPECT_EQ(view_.drive, 'C');
    EXPECT_EQ(view_.folder, c.shown);
    EXPECT_EQ(view_.caption, wt::kFormCaption);
    EXPECT_TRUE(view_.ok_enabled && view_.anterior_enabled && view_.cancelar_enabled);
  }
}

TEST_F(WizardTest, ProgramFolderIsTheRunningProgramsFolderOnItsDrive) {
  fsys::path exe = fsys::read_symlink("/proc/self/exe");
  MapDrive('E', exe.parent_path().parent_path().string());
  EXPECT_EQ(ProgramFolder(), "E:\\" + exe.parent_path().filename().string());
  MapDrive('E', "");
}

TEST_F(WizardTest, NewInstallationReachesPageTwo) {
  WriteSysarq(D("set"), MakeRecord("  Vendas  ", "ACME Ltda", "Controle de Vendas", "12345678901", 'X'));
  fsys::create_directories(C("Quentaro/Other"));  // another system of the same maker
  form_.FormCreate("D:\\set");
  ASSERT_FALSE(PressOk());

  const InstallValues& v = form_.values;
  EXPECT_EQ(v.SourceFolder, "D:\\set");
  EXPECT_EQ(v.SystemName, "Vendas");
  EXPECT_EQ(v.TargetFolder, "C:\\Quentaro\\Vendas");
  EXPECT_EQ(v.CompanyName, "ACME Ltda");
  EXPECT_EQ(v.ConfigRecord.size(), kRecordLength);
  EXPECT_EQ(view_.label1, "12345678901");
  EXPECT_TRUE(fsys::is_directory(C("Quentaro/Vendas/intl")));
  EXPECT_TRUE(fsys::is_directory(C("Quentaro/Other")));
  EXPECT_TRUE(view_.Logged("status Criando pasta C:\\Quentaro\\Vendas"));

  EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
  EXPECT_EQ(view_.shown, WizardPage::kPagina2);
  EXPECT_EQ(view_.caption, "Instalando " + Text("Controle de Vendas") + Text(22, ' '));
  EXPECT_EQ(view_.rsocial, "ACME Ltda");
  EXPECT_EQ(view_.log.back(), "focus RSocial");
  EXPECT_EQ(sequence_.runs, 0);
}

// What page 1's forward button shows, in its order: the serial number and a
// pass of the message loop before any folder work, then the folder's status,
// then page 2 filled and focused.
TEST_F(WizardTest, PageOneStepsInOrderForANewInstallation) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME Ltda", "Controle de Vendas", "12345678901"));
  form_.FormCreate("D:\\set");
  view_.log.clear();
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(view_.log, (std::vector<std::string>{
                           "label1 12345678901",
                           "process",
                           "status Criando pasta C:\\Quentaro\\Vendas",
                           "page 2",
                           "caption Instalando Controle de Vendas" + std::string(22, ' '),
                           "rsocial ACME Ltda",
                           "focus RSocial",
                       }));
}

TEST_F(WizardTest, SourceAtDriveRootDropsTheBackslash) {
  WriteSysarq(D(), MakeRecord("ROOT", "X", "T", "1"));
  view_.folder = "D:\\";
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(form_.values.SourceFolder, "D:");
  EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
}

TEST_F(WizardTest, RecordShorterThanItsColumnsReadsAsShortTexts) {
  WriteSysarq(D("set"), "CURTO     " + Text(15, ' ') + "Empresa");
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(form_.values.SystemName, "CURTO");
  EXPECT_EQ(form_.values.CompanyName, "Empresa");
  EXPECT_EQ(view_.label1, "");
  EXPECT_EQ(view_.caption, "Instalando ");
  EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
}

// Refusals on page 1: the wizard stays there and no folder is made.
TEST_F(WizardTest, PageOneRefusals) {
  struct Case {
    const char* what;
    char drive;
    bool write_record;
    Text record;
    std::string expected;  // the one message shown
  } cases[] = {
      {"target drive before C", 'B', true, MakeRecord("S", "C", "T", "1"),
       std::string("info ") + wt::kBadTargetDrive},
      {"no SYSARQ.DB", 'C', false, "", std::string("box ") + wt::kNoConfigFile},
      {"empty record", 'C', true, "", std::string("info ") + wt::kBadSystemName},
      {"blank name", 'C', true, MakeRecord("", "C", "T", "1"), std::string("info ") + wt::kBadSystemName},
      {"name going up", 'C', true, MakeRecord("..", "C", "T", "1"),
       std::string("info ") + wt::kBadSystemName},
      {"separator", 'C', true, MakeRecord("a\\b", "C", "T", "1"), std::string("info ") + wt::kBadSystemName},
      {"device name", 'C', true, MakeRecord("nul.txt", "C", "T", "1"),
       std::string("info ") + wt::kBadSystemName},
      {"line over 65,535", 'C', true, Text(65536, 'A'),
       std::string("info ") + wt::kRecordTooLong + "D:\\set\\SYSARQ.DB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fsys::remove(D("set/SYSARQ.DB"));
    if (c.write_record) {
      if (c.record.size() > kMaxRecordText) {
        // Too long to scramble: the unscrambled bytes are just as long.
        std::ofstream(D("set/SYSARQ.DB"), std::ios::binary) << c.record << "\r\n";
      } else {
        WriteSysarq(D("set"), c.record);
      }
    }
    view_.log.clear();
    view_.drive = c.drive;
    ASSERT_FALSE(PressOk());
    EXPECT_EQ(form_.Page(), WizardPage::kPagina1);
    ASSERT_FALSE(view_.log.empty());
    EXPECT_EQ(view_.log.front(), c.expected);
    EXPECT_FALSE(fsys::exists(C("Quentaro")));
    EXPECT_EQ(form_.values.TargetFolder, "");
  }
  EXPECT_EQ(view_.log.back(), std::string("info ") + wt::kRecordTooLong + "D:\\set\\SYSARQ.DB");
}

TEST_F(WizardTest, MissingRecordFocusesTheDirectoryList) {
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(view_.log, (std::vector<std::string>{std::string("box ") + wt::kNoConfigFile, "focus origem"}));
  EXPECT_EQ(form_.values.SourceFolder, "D:\\set");
}

TEST(SystemName, Usable) {
  struct Case {
    const char* name;
    bool usable;
  } cases[] = {
      {"Vendas", true},      {"VENDAS2026", true},  {"a.b", true},       {"CONTAS", true},
      {"COM10", true},       {"COM0", true},        {"LPT", true},       {"Sal\xE1rio", true},
      {"", false},           {".", false},          {"..", false},       {"...", false},
      {"a..b", false},       {"a/b", false},        {"a\\b", false},     {"C:x", false},
      {"a<b", false},        {"a>b", false},        {"a\"b", false},     {"a|b", false},
      {"a?b", false},        {"a*b", false},        {"a\tb", false},     {"a\x7F", false},
      {"CON", false},        {"con", false},        {"PRN", false},      {"AUX", false},
      {"NUL", false},        {"COM1", false},       {"com9", false},     {"LPT1", false},
      {"lpt9", false},       {"CON.txt", false},    {"nul.", false},     {"AUX.a.b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUsableSystemName(c.name), c.usable) << '"' << c.name << '"';
  }
}

// A previous installation: the question, then the folder emptied and the
// records merged.
class ReinstallTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteSysarq(D("set"), MakeRecord("Vendas", "Nova Empresa", "Novo Titulo", "22222222222", 'N'));
    fsys::create_directories(C("Quentaro/Vendas/intl"));
    fsys::create_directories(C("Quentaro/Vendas/dados"));
    std::ofstream(C("Quentaro/Vendas/a.exe")) << "x";
    std::ofstream(C("Quentaro/Vendas/.hidden")) << "x";
    std::ofstream(C("Quentaro/Vendas/intl/fbintl.dll")) << "x";
  }
  std::string Question() const {
    return std::string("ask ") + wt::kReinstallCaption + ": " + wt::kReinstall1 + "C:\\Quentaro\\Vendas" +
           wt::kReinstall2 + wt::kReinstall3;
  }
};

TEST_F(ReinstallTest, DeclinedEndsTheProgramAndDeletesNothing) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha", "T", "1"));
  view_.answers = {false};
  EXPECT_TRUE(PressOk());
  EXPECT_EQ(view_.log.back(), "end");
  EXPECT_TRUE(view_.Logged(Question()));
  EXPECT_TRUE(fsys::exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_TRUE(fsys::exists(C("Quentaro/Vendas/SYSARQ.DB")));
}

TEST_F(ReinstallTest, AcceptedEmptiesTheFolderAndKeepsThePreviousRecord) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  view_.answers = {true};
  ASSERT_FALSE(PressOk());
  EXPECT_FALSE(fsys::exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_FALSE(fsys::exists(C("Quentaro/Vendas/.hidden")));
  EXPECT_FALSE(fsys::exists(C("Quentaro/Vendas/SYSARQ.DB")));
  EXPECT_TRUE(fsys::exists(C("Quentaro/Vendas/intl/fbintl.dll")));
  EXPECT_TRUE(fsys::is_directory(C("Quentaro/Vendas/dados")));
  EXPECT_TRUE(view_.Logged("status Excluindo arquivo a.exe"));

  // The previous installation's columns, the new source's field 141; the
  // serial shown is the source's.
  EXPECT_EQ(form_.values.ConfigRecord, MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'N'));
  EXPECT_EQ(form_.values.CompanyName, "Velha Empresa");
  EXPECT_EQ(view_.rsocial, "Velha Empresa");
  EXPECT_EQ(view_.label1, "22222222222");
  EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
}

TEST_F(ReinstallTest, StepsInOrder) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  view_.answers = {true};
  ASSERT_FALSE(PressOk());
  // Every entry but "." and "..", sub-folders too, is announced before its
  // deletion is tried; the listing's order is the file system's.
  std::vector<std::string> deleting(view_.log.begin() + 3, view_.log.begin() + 3 + 5);
  std::sort(deleting.begin(), deleting.end());
  EXPECT_EQ(deleting, (std::vector<std::string>{
                          "status Excluindo arquivo .hidden",
                          "status Excluindo arquivo SYSARQ.DB",
                          "status Excluindo arquivo a.exe",
                          "status Excluindo arquivo dados",
                          "status Excluindo arquivo intl",
                      }));
  view_.log.erase(view_.log.begin() + 3, view_.log.begin() + 3 + 5);
  EXPECT_EQ(view_.log, (std::vector<std::string>{
                           "label1 22222222222",
                           "process",
                           Question(),
                           "page 2",
                           "caption Instalando Velho Titulo" + std::string(28, ' '),
                           "rsocial Velha Empresa",
                           "focus RSocial",
                       }));
}

TEST_F(ReinstallTest, NoReadablePreviousRecordKeepsTheSourceRecord) {
  view_.answers = {true};
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(form_.values.ConfigRecord, MakeRecord("Vendas", "Nova Empresa", "Novo Titulo", "22222222222", 'N'));
  EXPECT_EQ(form_.values.CompanyName, "Nova Empresa");
}

TEST_F(ReinstallTest, OverlongPreviousRecordIsRefusedBeforeDeleting) {
  std::ofstream(C("Quentaro/Vendas/SYSARQ.DB"), std::ios::binary) << Text(70000, 'A');
  view_.answers = {true};
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(view_.log.back(), std::string("info ") + wt::kRecordTooLong + "C:\\Quentaro\\Vendas\\SYSARQ.DB");
  EXPECT_TRUE(fsys::exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_EQ(form_.Page(), WizardPage::kPagina1);
}

TEST_F(WizardTest, VoltarOnPageOneOnlyDisablesIt) {
  form_.FormCreate("D:\\set");
  form_.butAnteriorClick();
  EXPECT_EQ(form_.Page(), WizardPage::kPagina1);
  EXPECT_FALSE(view_.anterior_enabled);
  EXPECT_EQ(view_.caption, wt::kFormCaption);
}

TEST_F(WizardTest, BackAndForwardAgainAsksToReinstall) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
  form_.FormCreate("D:\\set");
  ASSERT_FALSE(PressOk());
  view_.rsocial = "typed";
  form_.butAnteriorClick();
  EXPECT_EQ(form_.Page(), WizardPage::kPagina1);
  EXPECT_FALSE(view_.anterior_enabled);
  EXPECT_TRUE(view_.caption.starts_with("Instalando "));
  EXPECT_EQ(view_.drive, 'C');

  // The first pass made the folder, so the second one asks; the folder holds
  // no record yet, so the source's stays.
  view_.answers = {true};
  view_.log.clear();
  ASSERT_FALSE(PressOk());
  EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
  EXPECT_FALSE(view_.anterior_enabled);
  EXPECT_EQ(view_.rsocial, "ACME");
  EXPECT_TRUE(view_.answers.empty());  // the question was asked
  EXPECT_TRUE(fsys::is_directory(C("Quentaro/Vendas/intl")));
}

TEST_F(WizardTest, CancelarOnEitherPage) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
  const std::string ask = std::string("ask ") + wt::kAskCancelCaption + ": " + wt::kAskCancel;
  form_.FormCreate("D:\\set");
  for (WizardPage page : {WizardPage::kPagina1, WizardPage::kPagina2}) {
    if (page == WizardPage::kPagina2) {
      ASSERT_FALSE(PressOk());
    }
    SCOPED_TRACE(static_cast<int>(page));
    InstallValues before = form_.values;
    Text caption = view_.caption;

    view_.log.clear();
    view_.answers = {false};
    form_.butCancelarClick();
    EXPECT_EQ(view_.log, std::vector<std::string>{ask});
    EXPECT_EQ(form_.Page(), page);
    EXPECT_EQ(view_.caption, caption);
    EXPECT_EQ(form_.values.TargetFolder, before.TargetFolder);
    EXPECT_TRUE(view_.ok_enabled && view_.anterior_enabled);

    view_.log.clear();
    view_.answers = {true};
    form_.butCancelarClick();
    EXPECT_EQ(view_.log, (std::vector<std::string>{ask, "close"}));
  }
}

class PageTwoTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
    form_.FormCreate("D:\\set");
    ASSERT_FALSE(PressOk());
    view_.log.clear();
  }
};

TEST_F(PageTwoTest, CompanyName) {
  struct Case {
    const char* typed;
    bool accepted;
  } cases[] = {
      {"", false},
      {"     ", false},
      {"  Leading blanks kept", true},
      {"Trailing blanks kept  ", true},
      {"Jo\xE3o & Filhos", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    view_.log.clear();
    view_.rsocial = c.typed;
    int runs = sequence_.runs;
    form_.butOkClick();
    if (c.accepted) {
      EXPECT_EQ(sequence_.runs, runs + 1);
      EXPECT_EQ(sequence_.seen.CompanyName, c.typed);
      EXPECT_EQ(sequence_.seen.TargetFolder, "C:\\Quentaro\\Vendas");
      EXPECT_EQ(view_.log, std::vector<std::string>{"show status group"});
    } else {
      EXPECT_EQ(sequence_.runs, runs);
      EXPECT_EQ(view_.log, (std::vector<std::string>{std::string("info ") + wt::kBlankCompany, "focus RSocial"}));
      EXPECT_EQ(form_.values.CompanyName, "ACME");
    }
    EXPECT_EQ(form_.Page(), WizardPage::kPagina2);
  }
}

}  // namespace
}  // namespace qs
