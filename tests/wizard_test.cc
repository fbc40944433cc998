// The wizard's page logic with a recording view and an in-memory file layer
// with drives C and D.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "assist/journal.h"
#include "assist/record.h"
#include "assist/wizard.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"

namespace qs {
namespace {



// Records every call as one line and answers from a script.
class FakeView final : public WizardView {
 public:
  std::vector<std::string> log;
  std::deque<bool> answers;  // for AskConfirmation; running out fails the test
  Text folder = "D:\\";
  char drive = 'C';
  Text company_name;
  bool next_enabled = true, back_enabled = true, cancel_enabled = true;
  Text caption = texts::kWizardTitle;
  WizardPage shown = WizardPage::kSourcePage;
  Text serial_number;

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
    next_enabled = back_enabled = false;
    log.push_back("disable navigation");
  }
  // A page's handler that ended the program, logged as its end.
  bool Ended(const PageResult& result) {
    if (result.ends()) log.push_back("end " + std::to_string(static_cast<int>(result.exit_code)));
    return result.ends();
  }
  void ShowPage(WizardPage page) override {
    shown = page;
    log.push_back(page == WizardPage::kSourcePage ? "page 1" : "page 2");
  }
  void EnableButton(WizardButton button, bool enabled) override {
    (button == WizardButton::kNext ? next_enabled
     : button == WizardButton::kBack ? back_enabled
                                          : cancel_enabled) = enabled;
  }
  void SetCaption(const Text& text) override {
    caption = text;
    log.push_back("caption " + text);
  }
  void SetText(WizardText control, const Text& text) override {
    if (control == WizardText::kSerialNumber) {
      serial_number = text;
      log.push_back("serial " + text);
    } else {
      company_name = text;
      log.push_back("company " + text);
    }
  }
  Text CompanyNameText() override { return company_name; }
  void SetSourceFolder(const Text& f) override { folder = f; }
  Text SelectedFolder() override { return folder; }
  void SetTargetDrive(char letter) override { drive = letter; }
  char TargetDrive() override { return drive; }
  void Focus(WizardFocus control) override {
    log.push_back(control == WizardFocus::kSourceFolders ? "focus source_folders" : "focus company_name");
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
  ExitCode Install(InstallValues& values, InstallHost&, InstallOutcome& outcome) override {
    ++runs;
    seen = values;
    return outcome.exit_code();
  }
  // The targets whose previous installation a recovery put back.
  std::vector<Text> put_back;
  void Recovered(const Text& target, StepLog&) override { put_back.push_back(target); }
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
    ASSERT_TRUE(fs_.CreateDir("D:\\set"));
    // The wizard starts in the installation set's folder.
    ASSERT_TRUE(fs_.SetCurrentDir("D:\\set"));
    view_.folder = "D:\\set\\";
  }

  // Writes a scrambled SYSARQ.DB (the line as given, then CR LF).
  void WriteSysarq(const Text& where, const Text& unscrambled) {
    ASSERT_TRUE(fs_.AddFile(JoinPath(where, "SYSARQ.DB"), ScrambleText(unscrambled) + "\r\n"));
  }
  static Text C(const std::string& rel = "") { return OnDrive('C', rel); }
  static Text D(const std::string& rel = "") { return OnDrive('D', rel); }
  static Text OnDrive(char drive, std::string rel) {
    std::replace(rel.begin(), rel.end(), '/', '\\');
    return Text(1, drive) + ":\\" + rel;
  }
  bool Exists(const Text& path) { return fs_.FileExists(path) || fs_.DirExists(path); }

  // Page 1's forward button, the program's end turned into a flag.
  bool PressNext() { return view_.Ended(form_.OnNext()); }

  MemoryFileSystem fs_{"CD"};
  FakeView view_;
  FakeSequence sequence_;
  WizardController form_{view_, fs_, sequence_};
};

TEST_F(WizardTest, StartShowsPageOneDriveCAndTheProgramsFolder) {
  // Started from a prompt in another folder: the list shows setup.exe's own.
  ASSERT_TRUE(fs_.CreateDir(C("Windows")));
  ASSERT_TRUE(fs_.SetCurrentDir(C("Windows")));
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
    form_.Start(c.program_folder);
    EXPECT_EQ(view_.shown, WizardPage::kSourcePage);
    EXPECT_EQ(view_.drive, 'C');
    EXPECT_EQ(view_.folder, c.shown);
    EXPECT_EQ(view_.caption, texts::kWizardTitle);
    EXPECT_TRUE(view_.next_enabled && view_.back_enabled && view_.cancel_enabled);
  }
}

// The running program's own folder, as the machine's file layer names it.
TEST_F(WizardTest, ProgramFolderHoldsTheRunningProgram) {
  Text folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(RealFileSystem().FileExists(JoinPath(folder, "wizard_test")) ||
              RealFileSystem().FileExists(JoinPath(folder, "wizard_test.exe")));
}

TEST_F(WizardTest, NewInstallationReachesPageTwo) {
  WriteSysarq(D("set"), MakeRecord("  Vendas  ", "ACME Ltda", "Controle de Vendas", "12345678901", 'X'));
  ForceDirectories(fs_, C("Quentaro/Other"));  // another system of the same maker
  form_.Start("D:\\set");
  ASSERT_FALSE(PressNext());

  const InstallValues& v = form_.values;
  EXPECT_EQ(v.source_folder, "D:\\set");
  EXPECT_EQ(v.system_name, "Vendas");
  EXPECT_EQ(v.target_folder, "C:\\Quentaro\\Vendas");
  EXPECT_EQ(v.company_name, "ACME Ltda");
  EXPECT_EQ(v.config_record.size(), kRecordLength);
  EXPECT_EQ(view_.serial_number, "12345678901");
  // The folder is made by the installation itself, not here.
  EXPECT_FALSE(Exists(C("Quentaro/Vendas")));
  EXPECT_TRUE(fs_.DirExists(C("Quentaro/Other")));

  EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
  EXPECT_EQ(view_.shown, WizardPage::kCompanyPage);
  EXPECT_EQ(view_.caption, "Instalando " + Text("Controle de Vendas") + Text(22, ' '));
  EXPECT_EQ(view_.company_name, "ACME Ltda");
  EXPECT_EQ(view_.log.back(), "focus company_name");
  EXPECT_EQ(sequence_.runs, 0);
}

// A company name given on the command line (/COMPANY) fills page 2's box in
// place of the record's, for a new installation and a reinstallation alike;
// the user may still change it there.
TEST_F(WizardTest, CompanyGivenFillsPageTwo) {
  for (bool reinstall : {false, true}) {
    SCOPED_TRACE(reinstall ? "reinstallation" : "new installation");
    WriteSysarq(D("set"), MakeRecord("Vendas", "ACME Ltda", "Controle de Vendas", "12345678901", 'X'));
    if (reinstall) WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "T", "11111111111"));
    view_.answers = {true};
    form_.company_given = "Auto-Pe\xE7" "as S\xE3o Jo\xE3o";
    form_.Start("D:\\set");
    ASSERT_FALSE(PressNext());
    EXPECT_EQ(form_.values.company_name, "Auto-Pe\xE7" "as S\xE3o Jo\xE3o");
    EXPECT_EQ(view_.company_name, "Auto-Pe\xE7" "as S\xE3o Jo\xE3o");
  }
}

// What page 1's forward button shows, in its order: the serial number and a
// pass of the message loop, then page 2 filled and focused.
TEST_F(WizardTest, PageOneStepsInOrderForANewInstallation) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME Ltda", "Controle de Vendas", "12345678901"));
  form_.Start("D:\\set");
  view_.log.clear();
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(view_.log, (std::vector<std::string>{
                           "serial 12345678901",
                           "process",
                           "page 2",
                           "caption Instalando Controle de Vendas" + std::string(22, ' '),
                           "company ACME Ltda",
                           "focus company_name",
                       }));
}

TEST_F(WizardTest, SourceAtDriveRootDropsTheBackslash) {
  WriteSysarq(D(), MakeRecord("ROOT", "X", "T", "1"));
  view_.folder = "D:\\";
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(form_.values.source_folder, "D:");
  EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
}

// A record that reaches the serial number is complete enough: the unused
// columns after it and column 141 may be missing.
TEST_F(WizardTest, RecordEndingAtTheSerialNumberIsAccepted) {
  WriteSysarq(D("set"), MakeRecord("CURTO", "Empresa", "Titulo", "12345678901").substr(0, 136));
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(form_.values.system_name, "CURTO");
  EXPECT_EQ(form_.values.company_name, "Empresa");
  EXPECT_EQ(view_.serial_number, "12345678901");
  EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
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
       std::string("info ") + texts::kBadTargetDrive},
      {"no SYSARQ.DB", 'C', false, "", std::string("box ") + texts::kNoConfigFile},
      {"empty record", 'C', true, "", std::string("info ") + texts::kBadSystemName},
      {"blank name", 'C', true, MakeRecord("", "C", "T", "1"), std::string("info ") + texts::kBadSystemName},
      {"name going up", 'C', true, MakeRecord("..", "C", "T", "1"),
       std::string("info ") + texts::kBadSystemName},
      {"separator", 'C', true, MakeRecord("a\\b", "C", "T", "1"), std::string("info ") + texts::kBadSystemName},
      {"device name", 'C', true, MakeRecord("nul.txt", "C", "T", "1"),
       std::string("info ") + texts::kBadSystemName},
      {"name ending in a dot", 'C', true, MakeRecord("ABC.", "C", "T", "1"),
       std::string("info ") + texts::kBadSystemName},
      {"name ending in dot, blank, dot", 'C', true, MakeRecord("ABC. .", "C", "T", "1"),
       std::string("info ") + texts::kBadSystemName},
      {"superscript device", 'C', true, MakeRecord("COM\xB9", "C", "T", "1"),
       std::string("info ") + texts::kBadSystemName},
      // Rebuilt, it would carry the company name in columns 4-43.
      {"record shorter than the name's columns", 'C', true, "ABC",
       std::string("info ") + texts::kRecordTooShort + "D:\\set\\SYSARQ.DB"},
      {"record ending before the serial number", 'C', true,
       MakeRecord("Vendas", "C", "T", "12345678901").substr(0, 135),
       std::string("info ") + texts::kRecordTooShort + "D:\\set\\SYSARQ.DB"},
      {"line over 65,535", 'C', true, Text(65536, 'A'),
       std::string("info ") + texts::kRecordTooLong + "D:\\set\\SYSARQ.DB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.RemoveFile(D("set/SYSARQ.DB"));
    if (c.write_record) {
      if (c.record.size() > kMaxRecordText) {
        // Too long to scramble: the unscrambled bytes are just as long.
        ASSERT_TRUE(fs_.AddFile(D("set/SYSARQ.DB"), c.record + "\r\n"));
      } else {
        WriteSysarq(D("set"), c.record);
      }
    }
    view_.log.clear();
    view_.drive = c.drive;
    ASSERT_FALSE(PressNext());
    EXPECT_EQ(form_.Page(), WizardPage::kSourcePage);
    ASSERT_FALSE(view_.log.empty());
    EXPECT_EQ(view_.log.front(), c.expected);
    EXPECT_FALSE(Exists(C("Quentaro")));
    EXPECT_EQ(form_.values.target_folder, "");
  }
  EXPECT_EQ(view_.log.back(), std::string("info ") + texts::kRecordTooLong + "D:\\set\\SYSARQ.DB");
}

// A set's record that is there but cannot be read (a read error, a file
// locked by another program) is told as unreadable, not as a bad record.
TEST_F(WizardTest, AnUnreadableRecordIsToldAsUnreadable) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "C", "T", "12345678901"));
  FaultInjectingFileSystem faulty(fs_);
  faulty.fail_read_after = "\\SYSARQ.DB";
  WizardController form{view_, faulty, sequence_};
  for (const Text& reason : {Text(), Text("Acesso negado.")}) {
    SCOPED_TRACE(reason);
    faulty.error_text = reason;
    view_.log.clear();
    form.OnNext();
    EXPECT_EQ(form.Page(), WizardPage::kSourcePage);
    const Text message = texts::kCannotReadFile + D("set\\SYSARQ.DB");
    EXPECT_EQ(view_.log, std::vector<std::string>{"info " + message});
    EXPECT_FALSE(Exists(C("Quentaro")));
  }
}

TEST_F(WizardTest, MissingRecordFocusesTheDirectoryList) {
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(view_.log, (std::vector<std::string>{std::string("box ") + texts::kNoConfigFile, "focus source_folders"}));
  EXPECT_EQ(form_.values.source_folder, "D:\\set");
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
      // Windows drops trailing dots and blanks: these would name "ABC".
      {"ABC.", false},       {"ABC. .", false},     {"ABC ", false},     {"A.B.", false},
      // Superscript 1-3 are port numbers to Windows too.
      {"COM\xB9", false},    {"lpt\xB2", false},    {"COM\xB3.txt", false}, {"COM\xB4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUsableSystemName(c.name), c.usable) << '"' << c.name << '"';
  }
}

// A previous installation: the question, then the folder emptied and the
// records merged.
// Another run's lock, as the machine answers for it.
class FakeLock final : public InstallationLock {
 public:
  LockResult answer = LockResult::kTaken;
  std::vector<Text> asked;
  LockResult Take(const Text& name, Text& reason) override {
    asked.push_back(name);
    if (answer == LockResult::kUnavailable) reason = "Acesso negado.";
    return answer;
  }
  void Release() override {}
};

// One installation of a system at a time: the lock is taken once the record
// names the system, before the reinstallation's question and before anything
// changes; a run that finds it held says so and ends with exit code 6.
TEST_F(WizardTest, OneInstallationOfASystemAtATime) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME Ltda", "Controle de Vendas", "12345678901"));
  ForceDirectories(fs_, C("Quentaro/Vendas"));  // a previous installation: the question would come next
  fs_.AddFile(C("Quentaro/Vendas/a.exe"), "x");
  struct Case {
    LockResult answer;
    bool ends;
  } const cases[] = {
      {LockResult::kTaken, false},
      {LockResult::kUnavailable, false},  // nothing tells: the run goes on
      {LockResult::kHeldElsewhere, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    FakeView view;
    view.folder = "D:\\set";
    view.answers = {true};
    FakeLock lock;
    lock.answer = c.answer;
    WizardController form(view, fs_, sequence_);
    form.lock = &lock;
    form.Start("D:\\set");
    const PageResult result = form.OnNext();
    const bool ended = view.Ended(result);
    if (ended) {
      EXPECT_EQ(result.exit_code, ExitCode::kAnotherInstallationRunning);
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(lock.asked, std::vector<Text>{"Quentaro Setup Vendas"});
    EXPECT_EQ(view.answers.empty(), !c.ends) << "the reinstallation's question";
    EXPECT_TRUE(Exists(C("Quentaro/Vendas/a.exe")));
    if (c.ends) {
      EXPECT_EQ(form.outcome.exit_code(), ExitCode::kAnotherInstallationRunning);
      EXPECT_TRUE(view.Logged(std::string("info ") + texts::kAnotherInstallationRunning));
      EXPECT_EQ(view.log.back(), "end 6");
      EXPECT_EQ(form.outcome.ClosingMessage(""), texts::kAnotherInstallationRunning);
    } else {
      EXPECT_EQ(form.Page(), WizardPage::kCompanyPage);
    }
  }
}

class ReinstallTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteSysarq(D("set"), MakeRecord("Vendas", "Nova Empresa", "Novo Titulo", "22222222222", 'N'));
    ForceDirectories(fs_, C("Quentaro/Vendas/intl"));
    ForceDirectories(fs_, C("Quentaro/Vendas/dados"));
    fs_.AddFile(C("Quentaro/Vendas/a.exe"), "x");
    fs_.AddFile(C("Quentaro/Vendas/.hidden"), "x");
    fs_.AddFile(C("Quentaro/Vendas/intl/fbintl.dll"), "x");
  }
  std::string Question() const {
    return std::string("ask ") + texts::kAttentionCaption + ": " +
           FillPlaceholders(texts::kReinstall, {"C:\\Quentaro\\Vendas"});
  }
};

TEST_F(ReinstallTest, DeclinedEndsTheProgramAndDeletesNothing) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha", "T", "1"));
  view_.answers = {false};
  EXPECT_TRUE(PressNext());
  EXPECT_EQ(view_.log.back(), "end 2");  // cancelled before any change
  EXPECT_TRUE(view_.Logged(Question()));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/SYSARQ.DB")));
}

// Accepted, the question changes nothing on the target yet: the files are
// set aside by the installation itself, once page 2 starts it.
TEST_F(ReinstallTest, AcceptedKeepsEveryFileAndThePreviousRecord) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  view_.answers = {true};
  ASSERT_FALSE(PressNext());
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/.hidden")));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/SYSARQ.DB")));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/intl/fbintl.dll")));

  // The previous installation's columns, the new source's field 141; the
  // serial shown is the source's.
  EXPECT_EQ(form_.values.config_record, MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'N'));
  EXPECT_EQ(form_.values.company_name, "Velha Empresa");
  EXPECT_EQ(view_.company_name, "Velha Empresa");
  EXPECT_EQ(view_.serial_number, "22222222222");
  EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
}

// A reinstallation cut short left the previous installation's files set
// aside and a journal: page 1 puts them back before anything else, says so,
// then asks and merges with the previous record as if nothing had happened.
TEST_F(ReinstallTest, AnInterruptedInstallationIsRecoveredFirst) {
  const Text aside = C("Quentaro/Vendas/~instalacao anterior");
  WriteSysarq(aside, MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  ASSERT_TRUE(fs_.ReplaceFile(C("Quentaro/Vendas/a.exe"), JoinPath(aside, "a.exe")));
  ASSERT_TRUE(fs_.AddFile(C("Quentaro/Vendas/a.exe"), "new"));
  ASSERT_TRUE(fs_.AddFile(C("Quentaro/Vendas/b.dll"), "half"));
  ASSERT_TRUE(Journal(fs_, C("Quentaro/Vendas"))
                  .Begin({{Fact::kAsideFolder, kSetAsideFolder},
                          {Fact::kSetAside, "SYSARQ.DB"},
                          {Fact::kSetAside, "a.exe"},
                          {Fact::kSetAside, ".hidden"},
                          {Fact::kWritten, "a.exe"},
                          {Fact::kWritten, "b.dll"}}));

  view_.answers = {true};
  ASSERT_FALSE(PressNext());
  const std::string info = "info " + Text(texts::kRecoveredPrevious) + "C:\\Quentaro\\Vendas";
  ASSERT_TRUE(view_.Logged(info));
  EXPECT_LT(std::find(view_.log.begin(), view_.log.end(), info) - view_.log.begin(),
            std::find(view_.log.begin(), view_.log.end(), Question()) - view_.log.begin());
  EXPECT_EQ(fs_.Contents(C("Quentaro/Vendas/a.exe")), "x");
  EXPECT_EQ(fs_.Contents(C("Quentaro/Vendas/.hidden")), "x");
  EXPECT_FALSE(Exists(C("Quentaro/Vendas/b.dll")));
  EXPECT_FALSE(Exists(aside));
  EXPECT_FALSE(Exists(C("Quentaro/Vendas/") + kJournalName));
  EXPECT_EQ(form_.values.company_name, "Velha Empresa");
  // The installation then moves an earlier uninstaller found there.
  EXPECT_EQ(sequence_.put_back, std::vector<Text>{"C:\\Quentaro\\Vendas"});
}

// A record that names a file outside the target is refused whole: page 1
// says so, naming the record, stays where it is and changes nothing; no
// question is asked.
TEST_F(ReinstallTest, ACraftedRecordIsRefusedAndNothingChanges) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  ASSERT_TRUE(fs_.AddFile(C("fora.txt"), "outside"));
  const Text record = C("Quentaro/Vendas/") + kJournalName;
  ASSERT_TRUE(fs_.AddFile(record, std::string(kJournalHeader) + "\r\npasta reservada\t" + kSetAsideFolder +
                                      "\r\ngravado\t..\\..\\fora.txt\r\n"));
  view_.answers = {true};
  ASSERT_FALSE(PressNext());
  EXPECT_TRUE(view_.Logged("info " + Text(texts::kRecoveryRefused) + record));
  EXPECT_FALSE(view_.Logged(Question()));
  EXPECT_EQ(fs_.Contents(C("fora.txt")), "outside");
  EXPECT_TRUE(Exists(record));
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_EQ(form_.Page(), WizardPage::kSourcePage);
}

TEST_F(ReinstallTest, StepsInOrder) {
  WriteSysarq(C("Quentaro/Vendas"), MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V'));
  view_.answers = {true};
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(view_.log, (std::vector<std::string>{
                           "serial 22222222222",
                           "process",
                           Question(),
                           "page 2",
                           "caption Instalando Velho Titulo" + std::string(28, ' '),
                           "company Velha Empresa",
                           "focus company_name",
                       }));
}

// A previous record that is missing or ends before the serial number keeps
// the source's record; one that lacks only the unused columns is completed,
// so that column 141 lands in its place.
TEST_F(ReinstallTest, PreviousRecordsThatCannotBeMergedWhole) {
  const Text source = MakeRecord("Vendas", "Nova Empresa", "Novo Titulo", "22222222222", 'N');
  const Text previous = MakeRecord("Vendas", "Velha Empresa", "Velho Titulo", "11111111111", 'V');
  struct Case {
    const char* what;
    Text previous;  // empty: no record
    Text merged;
  } const cases[] = {
      {"no record", "", source},
      {"ends before the serial number", previous.substr(0, 120), source},
      {"ends at the serial number", previous.substr(0, 136), previous.substr(0, 140) + "N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.RemoveFile(C("Quentaro/Vendas/SYSARQ.DB"));
    if (!c.previous.empty()) WriteSysarq(C("Quentaro/Vendas"), c.previous);
    view_.answers = {true};
    form_.Start("D:\\set");
    ASSERT_FALSE(PressNext());
    EXPECT_EQ(form_.values.config_record, c.merged);
    EXPECT_EQ(form_.values.config_record.size(), kRecordLength);
  }
}

TEST_F(ReinstallTest, OverlongPreviousRecordIsRefusedBeforeDeleting) {
  fs_.AddFile(C("Quentaro/Vendas/SYSARQ.DB"), Text(70000, 'A'));
  view_.answers = {true};
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(view_.log.back(), std::string("info ") + texts::kRecordTooLong + "C:\\Quentaro\\Vendas\\SYSARQ.DB");
  EXPECT_TRUE(Exists(C("Quentaro/Vendas/a.exe")));
  EXPECT_EQ(form_.Page(), WizardPage::kSourcePage);
}

TEST_F(WizardTest, BackOnPageOneOnlyDisablesIt) {
  form_.Start("D:\\set");
  form_.OnBack();
  EXPECT_EQ(form_.Page(), WizardPage::kSourcePage);
  EXPECT_FALSE(view_.back_enabled);
  EXPECT_EQ(view_.caption, texts::kWizardTitle);
}

TEST_F(WizardTest, BackAndForwardAgainAsksNothing) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
  form_.Start("D:\\set");
  ASSERT_FALSE(PressNext());
  view_.company_name = "typed";
  form_.OnBack();
  EXPECT_EQ(form_.Page(), WizardPage::kSourcePage);
  EXPECT_FALSE(view_.back_enabled);
  EXPECT_TRUE(view_.caption.starts_with("Instalando "));
  EXPECT_EQ(view_.drive, 'C');

  // The first pass made no folder, so the second one has nothing to ask.
  view_.log.clear();
  ASSERT_FALSE(PressNext());
  EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
  EXPECT_FALSE(view_.back_enabled);
  EXPECT_EQ(view_.company_name, "ACME");
  EXPECT_FALSE(Exists(C("Quentaro/Vendas")));
}

TEST_F(WizardTest, CancelOnEitherPage) {
  WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
  const std::string ask = std::string("ask ") + texts::kInstallationCaption + ": " + texts::kAskCancel;
  form_.Start("D:\\set");
  for (WizardPage page : {WizardPage::kSourcePage, WizardPage::kCompanyPage}) {
    if (page == WizardPage::kCompanyPage) {
      ASSERT_FALSE(PressNext());
    }
    SCOPED_TRACE(static_cast<int>(page));
    InstallValues before = form_.values;
    Text caption = view_.caption;

    view_.log.clear();
    view_.answers = {false};
    form_.OnCancel();
    EXPECT_EQ(view_.log, std::vector<std::string>{ask});
    EXPECT_EQ(form_.Page(), page);
    EXPECT_EQ(view_.caption, caption);
    EXPECT_EQ(form_.values.target_folder, before.target_folder);
    EXPECT_TRUE(view_.next_enabled && view_.back_enabled);

    view_.log.clear();
    view_.answers = {true};
    form_.OnCancel();
    EXPECT_EQ(view_.log, (std::vector<std::string>{ask, "close"}));
  }
  // The window then closes: a cancel before any change.
  EXPECT_EQ(form_.OnWindowClosed(), ExitCode::kCancelledBeforeChanges);
}

class PageTwoTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    WriteSysarq(D("set"), MakeRecord("Vendas", "ACME", "Titulo", "1"));
    form_.Start("D:\\set");
    ASSERT_FALSE(PressNext());
    view_.log.clear();
  }
};

TEST_F(PageTwoTest, CompanyName) {
  const std::string blank = std::string("info ") + texts::kBlankCompany;
  // The record's one character that would come back changed is refused by
  // name; the hyphen of "- ME" is kept.
  const std::string unrecordable = std::string("info ") + texts::kUnrecordableCompany + "|";
  struct Case {
    const char* typed;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {"", blank},
      {"     ", blank},
      {"  Leading blanks kept", ""},
      {"Trailing blanks kept  ", ""},
      {"Jo\xE3o & Filhos", ""},
      {"Auto-Pe\xE7" "as - ME", ""},
      {"Auto|Pe\xE7" "as", unrecordable},
      {"|", unrecordable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    view_.log.clear();
    view_.company_name = c.typed;
    int runs = sequence_.runs;
    const Text before = form_.values.company_name;
    form_.OnNext();
    if (c.refusal.empty()) {
      EXPECT_EQ(sequence_.runs, runs + 1);
      EXPECT_EQ(sequence_.seen.company_name, c.typed);
      EXPECT_EQ(sequence_.seen.target_folder, "C:\\Quentaro\\Vendas");
      EXPECT_EQ(view_.log, std::vector<std::string>{"show status group"});
    } else {
      EXPECT_EQ(sequence_.runs, runs);
      EXPECT_EQ(view_.log, (std::vector<std::string>{c.refusal, "focus company_name"}));
      EXPECT_EQ(form_.values.company_name, before);
      EXPECT_EQ(view_.company_name, c.typed);  // the box keeps what was typed
    }
    EXPECT_EQ(form_.Page(), WizardPage::kCompanyPage);
  }
}

}  // namespace
}  // namespace qs
