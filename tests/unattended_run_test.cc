// A run without a person at the keyboard: the wizard's page logic driven by
// the unattended view over an in-memory file layer with drives C and D, and
// the pace at which a window catches up during a restore.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "assist/progress.h"
#include "assist/record.h"
#include "assist/run_log.h"
#include "assist/unattended_run.h"
#include "common/cp1252.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "qs_version.h"

namespace qs {
namespace {

class RecordingLog final : public StepLog {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  void Failure(const StepFailure& failure) override { lines.push_back("ERRO " + failure.error); }
  bool Has(const Text& part) const {
    for (const Text& line : lines) {
      if (line.find(part) != Text::npos) return true;
    }
    return false;
  }
  std::vector<Text> lines;
};

class RecordingDisplay final : public ProgressDisplay {
 public:
  void SetCaption(const Text& text) override { caption = text; }
  void SetStatus(const Text& text) override { statuses.push_back(text); }
  void SetProgress(int64_t done, int64_t total) override { progress.push_back({done, total}); }
  bool ProcessMessages() override { return !cancel; }
  Text caption;
  std::vector<Text> statuses;
  std::vector<std::pair<int64_t, int64_t>> progress;
  bool cancel = false;
};

// Stands for the installation: reports, asks for a disk, ends the program.
class ScriptedSequence final : public InstallSequence {
 public:
  ExitCode Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) override {
    ++runs;
    seen = values;
    host.ShowOccurrence("Instalando arquivo X");
    host.ShowProgress(50, 100);
    next_disk_answer = host.Ask(Question::kNextDisk, "Coloque o disco", "Instala\xE7\xE3o");
    asks = host.AsksQuestions();
    return outcome.exit_code();
  }
  int runs = 0;
  InstallValues seen;
  bool next_disk_answer = true;
  bool asks = true;
};

Text MakeRecord(const Text& name, const Text& company) {
  Text r(kRecordLength, ' ');
  r.replace(0, name.size(), name);
  r.replace(25, company.size(), company);
  r.replace(65, 7, "Sistema");
  r.replace(125, 11, "00012345678");
  return r;
}

class UnattendedRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // A machine without the system, the set in D:\set.
  void Reset() {
    machine_ = std::make_unique<MemoryFileSystem>("CD");
    ASSERT_TRUE(fs().CreateDir("D:\\set"));
    ASSERT_TRUE(fs().SetCurrentDir("D:\\set"));
  }
  void WriteRecord(const Text& folder, const Text& company) {
    ASSERT_TRUE(fs().AddFile(JoinPath(folder, "SYSARQ.DB"), ScrambleText(MakeRecord("DEMO", company)) + "\r\n"));
  }
  ExitCode Run(const std::vector<std::u16string>& arguments, RecordingDisplay* display = nullptr) {
    auto parsed = ParseArguments(arguments);
    EXPECT_TRUE(std::holds_alternative<CommandLineOptions>(parsed));
    options_ = std::get<CommandLineOptions>(parsed);
    UnattendedView view(options_, log_, display);
    WizardController controller(view, fs(), sequence_);
    controller.outcome.on_failure = [this](const StepFailure& failure) { log_.Failure(failure); };
    return RunUnattended(controller, fs(), options_, "D:\\set");
  }

  MemoryFileSystem& fs() { return *machine_; }

  std::unique_ptr<MemoryFileSystem> machine_;
  RecordingLog log_;
  ScriptedSequence sequence_;
  CommandLineOptions options_;
};

TEST_F(UnattendedRunTest, InstallsWithTheCompanyFromTheCommandLineOrTheRecord) {
  struct Case {
    std::vector<std::u16string> arguments;
    Text record_company, installed_company;
  } const cases[] = {
      {{u"/VERYSILENT", u"/COMPANY=Mercado S\u00E3o Jos\u00E9"}, "Padaria", "Mercado S\xE3o Jos\xE9"},
      {{u"/VERYSILENT", u"/COMPANY=Mercado"}, "", "Mercado"},
      {{u"/SILENT"}, "Padaria Ltda", "Padaria Ltda"},
      {{u"/VERYSILENT", u"/COMPANY=Auto-Pe\u00E7as S\u00E3o Jo\u00E3o - ME"}, "", "Auto-Pe\xE7" "as S\xE3o Jo\xE3o - ME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed_company);
    Reset();
    WriteRecord("D:\\set", c.record_company);
    sequence_.runs = 0;
    EXPECT_EQ(Run(c.arguments), ExitCode::kSuccess);
    ASSERT_EQ(sequence_.runs, 1);
    EXPECT_EQ(sequence_.seen.company_name, c.installed_company);
    EXPECT_EQ(sequence_.seen.source_folder, "D:\\set");
    EXPECT_EQ(sequence_.seen.target_folder, "C:\\Quentaro\\DEMO");
    // Nobody brings a disk: the question is answered no, and the
    // installation knows that nobody was asked.
    EXPECT_FALSE(sequence_.next_disk_answer);
    EXPECT_FALSE(sequence_.asks);
  }
}

TEST_F(UnattendedRunTest, EndsBeforeAnyChangeWhenItCannotStart) {
  struct Case {
    const char* what;
    bool record;
    Text record_company;
    std::vector<std::u16string> arguments;
    Text logged;
  } const cases[] = {
      {"no company anywhere", true, "", {u"/VERYSILENT"}, "/COMPANY="},
      {"no record in the set", false, "", {u"/VERYSILENT", u"/COMPANY=X"}, "Arquivo de Configura"},
      {"a set elsewhere without a record", true, "Padaria", {u"/SILENT", u"/SOURCE=D:\\"}, "Arquivo de Configura"},
      {"a company name the record cannot hold", true, "Padaria", {u"/VERYSILENT", u"/COMPANY=Auto|Pe\u00E7as"},
       "ERRO Raz\xE3o Social com caractere n\xE3o permitido: |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs().RemoveFile("D:\\set\\SYSARQ.DB");
    if (c.record) WriteRecord("D:\\set", c.record_company);
    log_.lines.clear();
    EXPECT_EQ(Run(c.arguments), ExitCode::kCouldNotStart);
    EXPECT_EQ(sequence_.runs, 0);
    EXPECT_FALSE(fs().DirExists("C:\\Quentaro\\DEMO"));
    EXPECT_TRUE(log_.Has(c.logged));
  }
}

// A set's record that cannot be read ends the run as one: not as a
// missing company name, not as a bad record; the system's reason is logged.
TEST_F(UnattendedRunTest, AnUnreadableRecordEndsTheRunAsUnreadable) {
  WriteRecord("D:\\set", "Padaria");
  FaultInjectingFileSystem faulty(fs());
  faulty.fail_read_after = "\\SYSARQ.DB";
  faulty.error_text = "Erro de dados (verifica\xE7\xE3o c\xED" "clica de redund\xE2ncia)";
  options_ = std::get<CommandLineOptions>(ParseArguments({u"/VERYSILENT"}));
  UnattendedView view(options_, log_, nullptr);
  WizardController controller(view, faulty, sequence_);
  controller.outcome.on_failure = [this](const StepFailure& failure) { log_.Failure(failure); };
  EXPECT_EQ(RunUnattended(controller, faulty, options_, "D:\\set"), ExitCode::kCouldNotStart);
  EXPECT_EQ(sequence_.runs, 0);
  const Text message = Text(texts::kCannotReadFile) + "D:\\set\\SYSARQ.DB";
  EXPECT_TRUE(log_.Has(message + " (" + faulty.error_text + ")"));
  EXPECT_TRUE(log_.Has("ERRO " + message));
  EXPECT_FALSE(log_.Has("/COMPANY="));
  EXPECT_FALSE(log_.Has(texts::kBadSystemName));
}

TEST_F(UnattendedRunTest, ReplacesAPreviousInstallationOnlyWithReinstall) {
  WriteRecord("D:\\set", "Padaria");
  ASSERT_TRUE(fs().CreateDir("C:\\Quentaro"));
  ASSERT_TRUE(fs().CreateDir("C:\\Quentaro\\DEMO"));
  WriteRecord("C:\\Quentaro\\DEMO", "Padaria");
  ASSERT_TRUE(fs().AddFile("C:\\Quentaro\\DEMO\\dados.dat", "data"));

  EXPECT_EQ(Run({u"/VERYSILENT", u"/SUPPRESSMSGBOXES"}), ExitCode::kCancelledBeforeChanges);
  EXPECT_EQ(sequence_.runs, 0);
  EXPECT_TRUE(fs().FileExists("C:\\Quentaro\\DEMO\\dados.dat"));
  EXPECT_TRUE(log_.Has("Resposta: n\xE3o"));

  // With /REINSTALL the installation runs; page 1 itself changes nothing (the
  // installation sets the previous files aside).
  EXPECT_EQ(Run({u"/VERYSILENT", u"/REINSTALL"}), ExitCode::kSuccess);
  EXPECT_EQ(sequence_.runs, 1);
  EXPECT_TRUE(fs().FileExists("C:\\Quentaro\\DEMO\\dados.dat"));
}

TEST_F(UnattendedRunTest, ProgressWindowShowsTheInstallationAndItsCancelEndsTheRun) {
  WriteRecord("D:\\set", "Padaria");
  RecordingDisplay display;
  EXPECT_EQ(Run({u"/SILENT"}, &display), ExitCode::kSuccess);
  EXPECT_EQ(display.caption, "Instalando Sistema" + Text(33, ' '));
  EXPECT_EQ(display.statuses.back(), "Instalando arquivo X");
  ASSERT_EQ(display.progress.size(), 1u);
  EXPECT_EQ(display.progress[0], (std::pair<int64_t, int64_t>(50, 100)));

  // "Cancelar" in the progress window: no question, the run ends cancelled.
  RecordingDisplay cancelling;
  cancelling.cancel = true;
  fs().RemoveFile("C:\\Quentaro\\DEMO\\SYSARQ.DB");
  EXPECT_EQ(Run({u"/SILENT", u"/REINSTALL"}, &cancelling), ExitCode::kCancelledDuringInstallation);
}

// What a support person reads first: which program of which version, the
// command line as given, then what each deployment switch did.
TEST(RunHeader, VersionAndCommandLineFirst) {
  RecordingLog log;
  const Text line = "\"D:\\setup.exe\" /VERYSILENT /NORESTART /LANG=en";
  const CommandLineResult parsed = ParseCommandLine(ToUtf16(line));
  ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(parsed));
  WriteRunHeader(log, "setup.exe", line, std::get<CommandLineOptions>(parsed));
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], Text("setup.exe vers\xE3o ") + QS_VERSION + (sizeof(void*) == 8 ? " (64 bits)" : " (32 bits)"));
  EXPECT_EQ(log.lines[1], "Linha de comando: " + line);
  EXPECT_EQ(log.lines[2].rfind("Op\xE7\xE3o /NORESTART: ", 0), 0u);
  EXPECT_EQ(log.lines[3].rfind("Op\xE7\xE3o /LANG=en: ", 0), 0u);
}

// A /LOG= file that cannot be created still leaves the run's log, in the
// temporary folder, so that the reason is written somewhere.
TEST(StartRunLog, ANamedLogThatCannotBeCreatedGoesToTheTemporaryFolder) {
  struct Case {
    const char* log_file;
    const char* temp;
    RunLogStart want;
    const char* folder;  // where the log is
  } const cases[] = {
      {"C:\\logs\\setup.log", "C:\\Temp", RunLogStart::kStarted, "C:\\logs"},
      {"", "C:\\Temp", RunLogStart::kStarted, "C:\\Temp"},
      {"C:\\missing\\setup.log", "C:\\Temp", RunLogStart::kInTempInstead, "C:\\Temp"},
      {"Q:\\setup.log", "C:\\Temp", RunLogStart::kInTempInstead, "C:\\Temp"},
      {"C:\\missing\\setup.log", "", RunLogStart::kNone, ""},
      {"", "C:\\missing", RunLogStart::kNone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_file);
    MemoryFileSystem fs("C");
    ASSERT_TRUE(fs.CreateDir("C:\\logs"));
    ASSERT_TRUE(fs.CreateDir("C:\\Temp"));
    InstallLog log(fs, [] { return LocalTime{2026, 12, 16, 8, 22, 16}; });
    CommandLineOptions options;
    options.log_file = c.log_file;
    EXPECT_EQ(StartRunLog(log, options, c.temp), c.want);
    if (c.want == RunLogStart::kNone) continue;
    EXPECT_EQ(DirPart(log.path()), c.folder);
    EXPECT_TRUE(fs.FileExists(log.path()));
  }
}

TEST(Progress, PositionOverBothArchives) {
  struct Case {
    int64_t done, total;
    int want;
  } const cases[] = {
      {0, 1000, 0},   {1, 1000, 1},          {999, 1000, 999},  {1000, 1000, 1000}, {2000, 1000, 1000},
      {-5, 1000, 0},  {5, 0, 1000},          {0, -1, 1000},
      // Two archives of nearly 2 GiB each: no overflow.
      {0x7fffffffLL, 0xfffffffeLL, 500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPosition(c.done, c.total, 1000), c.want) << c.done << "/" << c.total;
  }
}

TEST(Progress, PacerDrawsChangesAndPumpsOnTime) {
  uint64_t now = 1000;
  ProgressPacer pacer([&now] { return now; });
  // The same status a thousand times: drawn once.
  int drawn = 0;
  for (int i = 0; i < 1000; ++i) drawn += pacer.TextChanged("Instalando arquivo A") ? 1 : 0;
  EXPECT_EQ(drawn, 1);
  EXPECT_TRUE(pacer.TextChanged("Instalando arquivo B"));
  EXPECT_TRUE(pacer.TextChanged("Instalando arquivo A"));

  // Messages: at once the first time, then once per interval however often asked.
  EXPECT_TRUE(pacer.PumpDue());
  int pumps = 0;
  for (int ms = 1; ms <= 400; ++ms) {
    ++now;
    pumps += pacer.PumpDue() ? 1 : 0;
  }
  EXPECT_EQ(pumps, static_cast<int>(400 / ProgressPacer::kPumpIntervalMs));
}

// The bar moves at once the first time, then at most once per interval; a
// move in between waits for the next catch-up, and a full bar is drawn at once.
TEST(Progress, PacerMovesTheBarOnTime) {
  uint64_t now = 1000;
  ProgressPacer pacer([&now] { return now; });
  const int end = 1000;
  EXPECT_TRUE(pacer.PositionDue(0, end));
  EXPECT_FALSE(pacer.PositionDue(0, end)) << "not moved";
  EXPECT_FALSE(pacer.TakeWaitingPosition());
  // A thousand moves in 400 ms: drawn once per interval.
  int drawn = 0;
  for (int position = 1; position < end; ++position) {
    if (position % 2 == 0) ++now;
    drawn += pacer.PositionDue(position, end) ? 1 : 0;
  }
  EXPECT_LE(drawn, static_cast<int>(500 / ProgressPacer::kPumpIntervalMs) + 1);
  EXPECT_GE(drawn, static_cast<int>(499 / ProgressPacer::kPumpIntervalMs) - 1);
  // The last move not drawn is what the catch-up draws, once.
  EXPECT_EQ(pacer.TakeWaitingPosition(), end - 1);
  EXPECT_FALSE(pacer.TakeWaitingPosition());
  // A move back to the drawn position leaves nothing waiting.
  ++now;
  EXPECT_FALSE(pacer.PositionDue(end - 2, end));
  EXPECT_FALSE(pacer.PositionDue(end - 1, end));
  EXPECT_FALSE(pacer.TakeWaitingPosition());
  // The full bar is drawn at once, however soon.
  EXPECT_TRUE(pacer.PositionDue(end, end));
}

}  // namespace
}  // namespace qs
