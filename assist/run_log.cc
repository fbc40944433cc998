/*
 * Chooses where a run's log starts, writes its first lines and links the log to the outcome.
 */
#include "assist/run_log.h"

#include "assist/run_mode.h"
#include "assist/texts.h"
#include "qs_version.h"

namespace qs {

RunLogStart StartRunLog(InstallLog& log, const CommandLineOptions& options, const Text& temp_folder) {
  // If the named file fails, control falls through to the temporary folder, and the result below
  // tells that case apart.
  if (!options.log_file.empty() && log.Start(options.log_file)) return RunLogStart::kStarted;
  if (temp_folder.empty() || !log.StartInFolder(temp_folder)) return RunLogStart::kNone;
  return options.log_file.empty() ? RunLogStart::kStarted : RunLogStart::kInTempInstead;
}

Text VersionLine(const Text& program) {
  return FillPlaceholders(texts::kLogVersion, {program, QS_VERSION, sizeof(void*) == 8 ? "64" : "32"});
}

void WriteRunHeader(StepLog& log, const Text& program, const Text& command_line, const CommandLineOptions& options) {
  log.Line(VersionLine(program));
  LogLine(log, texts::kLogCommandLine, {command_line});
  for (const Text& note : SwitchNotes(options)) log.Line(note);
}

void RunLog::Attach(InstallOutcome& outcome) {
  outcome_ = &outcome;
  outcome.log_path = log_.path();
  // The handler captures this, so the RunLog must outlive any failure reported to the outcome.
  outcome.on_failure = [this](const StepFailure& failure) { log_.Failure(failure); };
}

void RunLog::SystemKnown(const Text& system_name) {
  log_.NameAfterSystem(system_name);
  // Naming the log after the system may change its path, so the copy taken in Attach is refreshed.
  if (outcome_ != nullptr) outcome_->log_path = log_.path();
}

}  // namespace qs
