/*
 * Checks how setup and the uninstaller decide to end before doing their work, and what a finished
 * setup run leaves in its log. Everything runs on a file system in memory with a fixed clock, so
 * log names and lines are predictable. A case starts a log, or leaves it unstarted, calls the
 * function under test, and compares the returned code and message with the lines read back by
 * LogLines. An empty result from the early-end functions means that the run goes on.
 */
#include "assist/program_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "assist/installed_files.h"
#include "assist/uninstaller.h"
#include "common/cp1252.h"
#include "common/memory_fs.h"

namespace qs {
namespace {

// The logs and the uninstaller's log name take their time from here, so both can be compared
// exactly.
const LocalTime kNow{2026, 12, 16, 8, 22, 16};

// A log's lines without their times, in Windows-1252.
std::vector<Text> LogLines(MemoryFileSystem& fs, const Text& path) {
  std::string text = fs.Contents(path).value_or("");
  // The byte order mark has to go first, or the fixed offset below would be three bytes off in the
  // first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<Text> lines;
  // Each line must begin with the 20 characters of date, time and space. Text after the last line
  // break is not returned.
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(FromUtf8(text.substr(at + 20, end - at - 20)));  // after "2026-12-16 08:22:16 "
  }
  return lines;
}

class ProgramRunTest : public ::testing::Test {
 protected:
  // The log's lines without their times, Windows-1252.

  MemoryFileSystem fs_{"CT"};
  // Is built from fs_, so fs_ must stay declared above it: members are initialised in the order of
  // their declaration.
  InstallLog log_{fs_, [] { return kNow; }};
};

// Sets only what the early-end decisions are tested with; other options keep their defaults.
CommandLineOptions Options(UiMode mode, bool suppress, bool help, const Text& log_file = Text()) {
  CommandLineOptions options;
  options.mode = mode;
  options.suppress_message_boxes = suppress;
  options.show_help = help;
  options.log_file = log_file;
  return options;
}

// The texts are split after the escapes because the "d" that follows is a hexadecimal digit and
// would be read as part of the character's code.
const Text kExit0 = "C\xF3" "digo de sa\xED" "da: 0", kExit1 = "C\xF3" "digo de sa\xED" "da: 1";

TEST_F(ProgramRunTest, SetupEndsBeforeInstallingWithTheLogsLastLines) {
  const CommandLineError bad{CommandLineErrorKind::kFixedTarget, "/DIR=C:\\Outro", "A pasta de destino \xE9 fixa", {}};
  const Text no_log = "ERRO Log da instala\xE7\xE3o: T:\\x\\a.log: Imposs\xEDvel criar arquivo T:\\x\\a.log";
  const struct Case {
    const char* what;
    const CommandLineError* error;
    CommandLineOptions options;
    RunLogStart log_start;
    std::optional<ExitCode> code;  // none: the run goes on
    // Whether a message is expected. kSilent alone still shows errors; kVerySilent and suppressed
    // boxes leave the message empty.
    bool shown;
    // Compared with the end of the log only, so a case may leave out earlier lines, as the second
    // one does with its error line.
    std::vector<Text> last_lines;
  } cases[] = {
      {"bad switch", &bad, Options(UiMode::kInteractive, false, false), RunLogStart::kStarted,
       ExitCode::kCouldNotStart, true,
       {"ERRO Linha de comando: /DIR=C:\\Outro: A pasta de destino \xE9 fixa",
        "Resultado: " + ExitCodeMeaning(ExitCode::kCouldNotStart), kExit1}},
      {"bad switch, no boxes", &bad, Options(UiMode::kSilent, true, false), RunLogStart::kStarted,
       ExitCode::kCouldNotStart, false, {"Resultado: " + ExitCodeMeaning(ExitCode::kCouldNotStart), kExit1}},
      {"log not where asked", nullptr, Options(UiMode::kSilent, false, false, "T:\\x\\a.log"),
       RunLogStart::kInTempInstead, ExitCode::kCouldNotStart, true,
       {no_log, "Resultado: " + ExitCodeMeaning(ExitCode::kCouldNotStart), kExit1}},
      {"no log anywhere", nullptr, Options(UiMode::kVerySilent, false, false, "T:\\x\\a.log"), RunLogStart::kNone,
       ExitCode::kCouldNotStart, false, {}},
      {"help", nullptr, Options(UiMode::kInteractive, false, true), RunLogStart::kStarted, ExitCode::kSuccess, true,
       {"Ajuda (/?) mostrada; nada foi instalado", kExit0}},
      {"help nobody sees", nullptr, Options(UiMode::kVerySilent, false, true), RunLogStart::kStarted,
       ExitCode::kCouldNotStart, false,
       {"Ajuda (/?) n\xE3o mostrada: /VERYSILENT e /SUPPRESSMSGBOXES n\xE3o mostram mensagens; nada foi instalado",
        kExit1}},
      {"a run", nullptr, Options(UiMode::kSilent, false, false), RunLogStart::kStarted, std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs("CT");
    InstallLog log(fs, [] { return kNow; });
    // For kNone the log is left unstarted, and the calls below must cope with that.
    if (c.log_start != RunLogStart::kNone) {
      ASSERT_TRUE(log.Start("C:\\setup.log"));
    }
    // Gives the log one known line, so the case that goes on can show that nothing was added to
    // it.
    log.Line("header");
    const std::optional<EarlyEnd> end = SetupEndsEarly(log, c.error, c.options, c.log_start);
    ASSERT_EQ(end.has_value(), c.code.has_value());
    if (!end) {
      EXPECT_EQ(LogLines(fs, "C:\\setup.log"), std::vector<Text>{"header"});
      continue;
    }
    EXPECT_EQ(end->code, *c.code);
    EXPECT_EQ(!end->message.empty(), c.shown);
    // Follows the help switch and not the exit code: help that nobody sees ends with
    // kCouldNotStart, yet is not marked as an error.
    EXPECT_EQ(end->error, !c.options.show_help);
    if (c.options.show_help && c.shown) {
      EXPECT_EQ(end->message, HelpText());
    }
    // The closing message names the log where there is one.
    if (c.error != nullptr && c.shown) {
      EXPECT_NE(end->message.find("C:\\setup.log"), Text::npos) << end->message;
    }
    if (c.last_lines.empty()) continue;
    const std::vector<Text> lines = LogLines(fs, "C:\\setup.log");
    // Guards the next line, where stepping back further than the log is long would leave the
    // vector.
    ASSERT_GE(lines.size(), c.last_lines.size());
    EXPECT_EQ(std::vector<Text>(lines.end() - static_cast<long>(c.last_lines.size()), lines.end()), c.last_lines);
  }
}

// The log's copy goes into the target only when the run left an
// installation of its own there; it is listed so that the uninstaller
// removes it.
TEST_F(ProgramRunTest, SetupRunsEndWithTheLogsLastLinesAndItsCopy) {
  const Text target = "C:\\Quentaro\\SIS";
  const struct Case {
    const char* what;
    bool installed;
    bool target_there;
    // May differ from the outcome's own code: when the window is closed first, the outcome has
    // recorded nothing and still says kSuccess.
    ExitCode code;
    bool copied;
  } cases[] = {
      {"installed", true, true, ExitCode::kSuccess, true},
      {"installed, target gone", true, false, ExitCode::kSuccess, false},
      {"nothing installed", false, true, ExitCode::kSuccess, false},
      {"window closed first", false, true, ExitCode::kCancelledBeforeChanges, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs("CT");
    if (c.target_there) {
      ASSERT_TRUE(ForceDirectories(fs, target));
      // An empty list is there beforehand, so one entry afterwards can only be the log's copy.
      ASSERT_TRUE(WriteFileList(fs, target, FileList()));
    }
    InstallLog log(fs, [] { return kNow; });
    // Lies outside the target, so a file of this name inside the target must be the copy.
    ASSERT_TRUE(log.Start("T:\\Setup SIS.log"));
    InstallOutcome outcome;
    if (c.installed) outcome.Installed();
    FinishSetupRun(fs, log, c.code, outcome, target);

    // The outcome's own wording is expected only when it agrees with the code the program ends
    // with; otherwise the meaning comes from the code.
    const Text expected_result =
        "Resultado: " + (c.code == outcome.exit_code() ? outcome.ResultMeaning() : ExitCodeMeaning(c.code));
    const Text log_text = FromUtf8(fs.Contents("T:\\Setup SIS.log").value_or(""));
    EXPECT_NE(log_text.find(expected_result + "\r\n"), Text::npos) << log_text;
    EXPECT_NE(log_text.find("C\xF3" "digo de sa\xED" "da: " + std::to_string(static_cast<int>(c.code)) + "\r\n"),
              Text::npos);
    EXPECT_EQ(fs.FileExists(target + "\\Setup SIS.log"), c.copied);
    if (!c.target_there) continue;
    const auto list = ReadFileList(fs, target);
    ASSERT_TRUE(std::holds_alternative<FileList>(list));
    EXPECT_EQ(std::get<FileList>(list).files().size(), c.copied ? 1u : 0u);
  }
}

TEST_F(ProgramRunTest, UninstallerLogGoesWhereAskedOrIntoTheTemporaryFolder) {
  ASSERT_TRUE(StartUninstallLog(log_, Options(UiMode::kSilent, false, false), "T:\\", "SIS", kNow));
  EXPECT_EQ(log_.path(), "T:\\" + UninstallLogName("SIS", kNow));
  InstallLog named(fs_, [] { return kNow; });
  ASSERT_TRUE(StartUninstallLog(named, Options(UiMode::kSilent, false, false, "C:\\u.log"), "T:\\", "SIS", kNow));
  EXPECT_EQ(named.path(), "C:\\u.log");
  InstallLog nowhere(fs_, [] { return kNow; });
  // A log asked for in a place that cannot be written is a failure, even though a temporary folder
  // is given: there is no fallback to it.
  EXPECT_FALSE(StartUninstallLog(nowhere, Options(UiMode::kSilent, false, false, "X:\\u.log"), "T:\\", "SIS", kNow));
}

TEST_F(ProgramRunTest, UninstallerEndsBeforeRemoving) {
  const CommandLineError bad{CommandLineErrorKind::kUnknownSwitch, "/X", "Op\xE7\xE3o desconhecida: /X", {}};
  const struct Case {
    const char* what;
    const CommandLineError* error;
    CommandLineOptions options;
    bool logging;
    std::optional<ExitCode> code;
    Text message;
    // The complete log, unlike in the setup test. The cases share one file system and one path, so
    // starting a log must begin the file anew. Help leaves no line here.
    std::vector<Text> lines;
  } cases[] = {
      {"bad switch", &bad, Options(UiMode::kInteractive, false, false), true, ExitCode::kCouldNotStart,
       bad.message, {"ERRO Linha de comando: " + bad.message, kExit1}},
      {"bad switch, no boxes", &bad, Options(UiMode::kVerySilent, false, false), true, ExitCode::kCouldNotStart,
       "", {"ERRO Linha de comando: " + bad.message, kExit1}},
      {"log not where asked", nullptr, Options(UiMode::kSilent, false, false, "X:\\u.log"), false,
       ExitCode::kCouldNotStart, "Imposs\xEDvel criar arquivo X:\\u.log", {}},
      {"help", nullptr, Options(UiMode::kInteractive, false, true), true, ExitCode::kSuccess,
       HelpText(CommandLineProgram::kUninstaller), {}},
      {"help nobody sees", nullptr, Options(UiMode::kInteractive, true, true), true, ExitCode::kCouldNotStart, "", {}},
      {"a run", nullptr, Options(UiMode::kInteractive, false, false), true, std::nullopt, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallLog log(fs_, [] { return kNow; });
    if (c.logging) {
      ASSERT_TRUE(log.Start("C:\\u.log"));
    }
    // Takes a plain yes or no for the log, since the uninstaller has no third state of a log
    // started elsewhere.
    const std::optional<EarlyEnd> end = UninstallerEndsEarly(log, c.error, c.options, c.logging);
    ASSERT_EQ(end.has_value(), c.code.has_value());
    if (end) {
      EXPECT_EQ(end->code, *c.code);
      EXPECT_EQ(end->message, c.message);
    }
    if (c.logging) {
      EXPECT_EQ(LogLines(fs_, "C:\\u.log"), c.lines);
    }
  }
}

}  // namespace
}  // namespace qs
