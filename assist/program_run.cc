/*
 * Handles the edges of a setup or uninstaller run: the ends that come before any work, and the
 * closing of the log. The two early-end functions return the exit code and the text to show, or
 * nullopt when the run should go on. The log has to be started before they are called, since they
 * take the result of that start and write to it.
 */
#include "assist/program_run.h"

#include "assist/installed_files.h"
#include "assist/run_mode.h"
#include "assist/texts.h"
#include "assist/uninstaller.h"

namespace qs {

namespace {

// The help: shown when the options let messages through; its exit code says
// whether it was.
EarlyEnd HelpEnd(const CommandLineOptions& options, CommandLineProgram program) {
  return {HelpExitCode(options), ShowsHelp(options) ? HelpText(program) : Text(), false};
}

}  // namespace

// The order sets the priority: a command line error wins over a log that did not start, and both
// win over the help. A log that fails without having been requested by name does not end the run.
std::optional<EarlyEnd> SetupEndsEarly(InstallLog& log, const CommandLineError* error,
                                       const CommandLineOptions& options, RunLogStart log_start) {
  InstallOutcome outcome;
  if (error != nullptr) {
    outcome.Failed(InstallStep::kCommandLine, error->argument, error->message);
  } else if (log_start != RunLogStart::kStarted && !options.log_file.empty()) {
    outcome.Failed(InstallStep::kLog, options.log_file, texts::kCannotCreateFile + options.log_file);
  } else if (options.show_help) {
    const EarlyEnd end = HelpEnd(options, CommandLineProgram::kSetup);
    log.Line(HelpLogLine(options));
    LogExitCode(log, end.code);
    return end;
  } else {
    return std::nullopt;
  }
  // Both branches that get here recorded exactly one failure. It is logged by hand because this
  // local outcome has no on_failure callback.
  log.Failure(outcome.failures().front());
  log.Finish(outcome);
  const bool logging = log_start != RunLogStart::kNone;
  return EarlyEnd{outcome.exit_code(),
                  ShowsMessageBoxes(options) ? outcome.ClosingMessage(logging ? log.path() : Text()) : Text()};
}

void FinishSetupRun(FileSystem& fs, InstallLog& log, ExitCode code, const InstallOutcome& outcome,
                    const Text& target_folder, const Text& uninstall_folder) {
  // The process may end with another code than the outcome holds; the log then states the code
  // really returned.
  if (code != outcome.exit_code()) {
    LogRunEnd(log, ExitCodeMeaning(code), code);
  } else {
    log.Finish(outcome);
  }
  if (outcome.installed() && !target_folder.empty() && fs.DirExists(target_folder)) {
    // The copy is made after the result line is written, so it contains it. The name joins the
    // file list only if the copy succeeded.
    if (log.CopyInto(target_folder)) {
      AddToFileList(fs, uninstall_folder.empty() ? target_folder : uninstall_folder, FileNamePart(log.path()));
    }
  }
}

bool StartUninstallLog(InstallLog& log, const CommandLineOptions& options, const Text& temp_folder,
                       const Text& system_name, const LocalTime& now) {
  // A requested file gets no fallback to the temporary folder: the false goes to
  // UninstallerEndsEarly as logging, which then ends the run.
  if (!options.log_file.empty()) return log.Start(options.log_file);
  return log.Start(JoinPath(temp_folder, UninstallLogName(system_name, now)));
}

std::optional<EarlyEnd> UninstallerEndsEarly(InstallLog& log, const CommandLineError* error,
                                             const CommandLineOptions& options, bool logging) {
  if (error != nullptr || (!logging && !options.log_file.empty())) {
    const Text reason = error != nullptr ? error->message : texts::kCannotCreateFile + options.log_file;
    LogLine(log, texts::kLogCommandLineError, {reason});
    LogExitCode(log, ExitCode::kCouldNotStart);
    return EarlyEnd{ExitCode::kCouldNotStart, ShowsMessageBoxes(options) ? reason : Text()};
  }
  if (options.show_help) return HelpEnd(options, CommandLineProgram::kUninstaller);
  return std::nullopt;
}

}  // namespace qs
