// The outcome of one run of the installer: what failed, whether the user
// cancelled, the exit code and the closing message.
//
// Every step of the installation (command line, record, target, copies,
// restore, shell entries, uninstall data) reports its failures here and
// nowhere else decides the exit code. The outcome only collects: it shows
// nothing and writes nothing; the log and the wizard read it.
#ifndef QS_ASSIST_OUTCOME_H_
#define QS_ASSIST_OUTCOME_H_

#include <functional>
#include <optional>
#include <vector>

#include "assist/texts.h"
#include "common/text.h"

namespace qs {

// The process's exit code, as deployment tools read it.
enum class ExitCode : int {
  kSuccess = 0,
  kCouldNotStart = 1,                // bad command line, no or invalid SYSARQ.DB, no log
  kCancelledBeforeChanges = 2,       // nothing was changed (a declined reinstallation included)
  kTargetNotPrepared = 3,            // target folder, free space, set check
  kInstallationFailed = 4,           // a step of the installation itself failed
  kCancelledDuringInstallation = 5,  // cancelled after the machine began to change
  kAnotherInstallationRunning = 6,   // another run installs the same system: nothing changed, try later
};

// The highest exit code, for the lists that name them all.
inline constexpr int kLastExitCode = 6;

// What the exit code means, in Portuguese, for the help text and the log.
Text ExitCodeMeaning(ExitCode code);
// The same for the uninstaller, whose codes go up to 4: 0 removed, 1 could
// not start, 2 cancelled, 3 the system's programs left open, 4 failed.
inline constexpr int kLastUninstallExitCode = 4;
Text UninstallExitCodeMeaning(ExitCode code);

// The steps that can fail. Each belongs to one phase, whose exit code its
// failure gives (FailureExitCode).
enum class InstallStep {
  // Starting: exit code 1.
  kCommandLine,
  kLog,
  kReadRecord,
  // Another run installs the same system, or runs its ordering tool with
  // its field list at the drive's root: exit code 6.
  kInstallationLock,
  kFieldListLock,
  // Preparing the target: exit code 3.
  kPrepareTarget,
  kFreeSpace,
  kCheckSet,
  kOpenPrograms,
  // Installing: exit code 4.
  kWriteRecord,
  kCopyFile,
  kRestoreArchive,
  kMoveLanguageFiles,
  kOrderingTool,
  kProgramGroup,
  kDesktopShortcut,
  kUninstallData,
  kUninstallEntry,
};

ExitCode FailureExitCode(InstallStep step);
// The step's short Portuguese name for the log ("Restauração de arquivos").
Text StepName(InstallStep step);

struct StepFailure {
  InstallStep step;
  Text subject;  // the file, folder or item concerned; may be empty
  Text error;    // the system's error text
};

class InstallOutcome {
 public:
  // A step failed. The run may go on (a damaged entry does not stop the
  // rest of the restore) or end; the caller decides.
  void Failed(InstallStep step, Text subject, Text error);
  // Called once the installation starts to change the machine (the target
  // folder is created or emptied): a cancel from then on is exit code 5.
  void ChangesStarted() { changes_started_ = true; }
  // The user cancelled (or a silent run declined to go on).
  void Cancelled();
  // The new installation's files are all in place and stay (what fails
  // afterwards, such as a shell entry, no longer takes them back).
  void Installed() { installed_ = true; }

  bool succeeded() const { return !ended_by_.has_value(); }
  bool cancelled() const { return cancelled_; }
  bool changes_started() const { return changes_started_; }
  bool installed() const { return installed_; }
  const std::vector<StepFailure>& failures() const { return failures_; }

  // 0 when nothing failed and nobody cancelled; otherwise the code of the
  // first failure or cancel, which is what ended or spoiled the run (a
  // cancel after a damaged archive still reports the damage: 4).
  ExitCode exit_code() const { return ended_by_.value_or(ExitCode::kSuccess); }
  // The system's files are in place and only shell entries (the group's
  // items, the desktop shortcut) failed: the exit code is still 4, but the
  // log and the closing message say what happened.
  bool only_shell_entries_failed() const;
  // The log's result line: what the exit code means, or that only shell
  // entries failed.
  Text ResultMeaning() const;

  // The message the wizard shows at the end: "Instalação executada com
  // sucesso" on success, "Instalação cancelada !" after a cancel; after
  // failures a heading for the phase (or for an installed system whose
  // shortcuts could not all be made), the first kMessageFailures failures
  // ("- subject: error"), how many more there were, and `log_file`.
  Text ClosingMessage(const Text& log_file) const;

  static constexpr size_t kMessageFailures = 3;

  // Called with each failure as it is recorded (the log writes it at once).
  std::function<void(const StepFailure&)> on_failure;
  // Where the full list of failures is (the log's file), for the closing
  // message; empty when there is no log.
  Text log_path;
  // The folder inside the target where a reinstallation kept the customer's
  // files (files of the set the customer changed, or that no installation
  // wrote and the set writes over), and those files (relative paths), for
  // the closing message; empty when none were kept.
  Text kept_folder;
  std::vector<Text> kept_files;
  static constexpr size_t kMessageKeptFiles = 5;
  // The programs the installation closed (texts::kProgramsClosed), which the
  // installation's closing message adds; empty when it closed none.
  Text closed_programs;

 private:
  // The kept folder and its files, for the closing message.
  Text KeptText() const;
  std::vector<StepFailure> failures_;
  std::optional<ExitCode> ended_by_;
  bool cancelled_ = false;
  bool changes_started_ = false;
  bool installed_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_OUTCOME_H_
