// The log of a run of setup.exe or of the uninstaller, with or without a
// person at the keyboard: where it starts, its first lines, and the log as
// the installation's steps see it.
#ifndef QS_ASSIST_RUN_LOG_H_
#define QS_ASSIST_RUN_LOG_H_

#include "assist/command_line.h"
#include "assist/install_log.h"
#include "assist/outcome.h"
#include "common/text.h"

namespace qs {

// Starts the run's log: in the file /LOG= names, else in `temp_folder` under
// a name that tells the time (named after the system once it is known).
// A /LOG= file that cannot be created leaves the log in `temp_folder` all
// the same (kInTempInstead): the run then cannot start (exit code 1) and its
// log says why. kNone: no log at all; a run that did not name its log file
// goes on without one.
enum class RunLogStart { kStarted, kInTempInstead, kNone };
RunLogStart StartRunLog(InstallLog& log, const CommandLineOptions& options, const Text& temp_folder);

// "setup.exe versão 1.0.0 (64 bits)": `program` and the project's version,
// the log's first line.
Text VersionLine(const Text& program);
// The run's first lines: VersionLine, the command line as Windows gave it,
// then a line for each switch that deployment tools add (SwitchNotes).
void WriteRunHeader(StepLog& log, const Text& program, const Text& command_line, const CommandLineOptions& options);

// The run's log as the steps see it: the file of `log`, which takes the
// system's name once the record is read, and the outcome's failures written
// as they come. The closing message names the log's file as it is then.
class RunLog final : public StepLog {
 public:
  explicit RunLog(InstallLog& log) : log_(log) {}
  // Writes each failure of `outcome` and keeps its log_path up to date.
  void Attach(InstallOutcome& outcome);

  void Line(const Text& text) override { log_.Line(text); }
  void Failure(const StepFailure& failure) override { log_.Failure(failure); }
  void SystemKnown(const Text& system_name) override;
  Text FilePath() const override { return log_.path(); }
  void HoldOpen(bool held) override { log_.HoldOpen(held); }

 private:
  InstallLog& log_;
  InstallOutcome* outcome_ = nullptr;
};

}  // namespace qs

#endif  // QS_ASSIST_RUN_LOG_H_
