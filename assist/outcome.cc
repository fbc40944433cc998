/*
 * Collects what went wrong in a run and turns it into one exit code and the texts built on it.
 * Failed and Cancelled both write ended_by_, and the first of them to do so fixes the code; later
 * calls only add to the failure list or set the cancel flag. The log's result line and the closing
 * message are worked out from that state when asked for, so they belong after the last step has
 * reported.
 */
#include "assist/outcome.h"

#include <algorithm>

#include <string>
#include <utility>

namespace qs {

Text ExitCodeMeaning(ExitCode code) {
  switch (code) {
    case ExitCode::kSuccess: return texts::kExitSuccess;
    case ExitCode::kCouldNotStart: return texts::kExitCouldNotStart;
    case ExitCode::kCancelledBeforeChanges: return texts::kExitCancelledBeforeChanges;
    case ExitCode::kTargetNotPrepared: return texts::kExitTargetNotPrepared;
    case ExitCode::kInstallationFailed: return texts::kExitInstallationFailed;
    case ExitCode::kCancelledDuringInstallation: return texts::kExitCancelledDuringInstallation;
    case ExitCode::kAnotherInstallationRunning: return texts::kExitAnotherInstallationRunning;
  }
  // The switch has no default, so a compiler that checks enum switches can point out a new code
  // without a text. Only a value outside the enumerators gets here and yields an empty text.
  return {};
}

Text UninstallExitCodeMeaning(ExitCode code) {
  switch (code) {
    case ExitCode::kSuccess: return texts::kUninstallResultRemoved;
    case ExitCode::kCouldNotStart: return texts::kUninstallResultNotStarted;
    case ExitCode::kCancelledBeforeChanges: return texts::kUninstallResultCancelled;
    case ExitCode::kTargetNotPrepared: return texts::kUninstallResultProgramsOpen;
    // The uninstaller has no texts of its own for codes 5 and 6, so they read as failed, like 4.
    default: return texts::kUninstallResultFailed;
  }
}

// Decides which phase a failing step belongs to. A new step needs a case here and in StepName;
// without one it would count as a failed installation and have an empty name.
ExitCode FailureExitCode(InstallStep step) {
  switch (step) {
    case InstallStep::kCommandLine:
    case InstallStep::kLog:
    case InstallStep::kReadRecord:
      return ExitCode::kCouldNotStart;
    case InstallStep::kInstallationLock:
    case InstallStep::kFieldListLock:
      return ExitCode::kAnotherInstallationRunning;
    case InstallStep::kPrepareTarget:
    case InstallStep::kFreeSpace:
    case InstallStep::kCheckSet:
    case InstallStep::kOpenPrograms:
      return ExitCode::kTargetNotPrepared;
    case InstallStep::kWriteRecord:
    case InstallStep::kCopyFile:
    case InstallStep::kRestoreArchive:
    case InstallStep::kMoveLanguageFiles:
    case InstallStep::kOrderingTool:
    case InstallStep::kProgramGroup:
    case InstallStep::kDesktopShortcut:
    case InstallStep::kUninstallData:
    case InstallStep::kUninstallEntry:
      return ExitCode::kInstallationFailed;
  }
  return ExitCode::kInstallationFailed;
}

Text StepName(InstallStep step) {
  using namespace texts;
  switch (step) {
    case InstallStep::kCommandLine: return kStepCommandLine;
    case InstallStep::kLog: return kStepLog;
    case InstallStep::kReadRecord: return kStepReadRecord;
    case InstallStep::kInstallationLock: return kStepInstallationLock;
    case InstallStep::kFieldListLock: return kStepFieldListLock;
    case InstallStep::kPrepareTarget: return kStepPrepareTarget;
    case InstallStep::kFreeSpace: return kStepFreeSpace;
    case InstallStep::kCheckSet: return kStepCheckSet;
    case InstallStep::kOpenPrograms: return kStepOpenPrograms;
    case InstallStep::kWriteRecord: return kStepWriteRecord;
    case InstallStep::kCopyFile: return kStepCopyFile;
    case InstallStep::kRestoreArchive: return kStepRestoreArchive;
    case InstallStep::kMoveLanguageFiles: return kStepMoveLanguageFiles;
    case InstallStep::kOrderingTool: return kStepOrderingTool;
    case InstallStep::kProgramGroup: return kStepProgramGroup;
    case InstallStep::kDesktopShortcut: return kStepDesktopShortcut;
    case InstallStep::kUninstallData: return kStepUninstallData;
    case InstallStep::kUninstallEntry: return kStepUninstallEntry;
  }
  return {};
}

void InstallOutcome::Failed(InstallStep step, Text subject, Text error) {
  // Only the first end sets the code: a failed copy followed by a cancel stays 4, and a cancel
  // after changes began followed by a failure stays 5. The failure is still listed in that second
  // case.
  if (!ended_by_) ended_by_ = FailureExitCode(step);
  // One failure met twice (by the entry, then by the restore that stops on
  // it) is listed once.
  for (const StepFailure& f : failures_) {
    // All three fields must match, so the same file failing with another error text is a new
    // entry. A duplicate leaves before on_failure and is therefore not announced twice.
    if (f.step == step && f.subject == subject && f.error == error) return;
  }
  failures_.push_back({step, std::move(subject), std::move(error)});
  // The callback receives a reference into failures_, valid only until the vector next grows; a
  // callback that keeps the failure must copy it.
  if (on_failure) on_failure(failures_.back());
}

void InstallOutcome::Cancelled() {
  cancelled_ = true;
  if (!ended_by_) {
    // The code depends on whether ChangesStarted was called before the cancel, so that call has to
    // come before the first change to the machine.
    ended_by_ = changes_started_ ? ExitCode::kCancelledDuringInstallation : ExitCode::kCancelledBeforeChanges;
  }
}

bool InstallOutcome::only_shell_entries_failed() const {
  // An empty list has to be ruled out here, because the loop below would find nothing wrong with
  // it and answer true for a run without failures.
  if (!installed_ || cancelled_ || failures_.empty()) return false;
  for (const StepFailure& failure : failures_) {
    if (failure.step != InstallStep::kProgramGroup && failure.step != InstallStep::kDesktopShortcut) return false;
  }
  return true;
}

Text InstallOutcome::ResultMeaning() const {
  return only_shell_entries_failed() ? Text(texts::kExitShortcutsFailed) : ExitCodeMeaning(exit_code());
}

// Starts with its own blank line, so callers can append it unconditionally; it is empty when no
// folder was kept. With eight kept files it names five and gives 3 as the number of the rest.
Text InstallOutcome::KeptText() const {
  if (kept_folder.empty()) return Text();
  Text text = "\r\n\r\n" + Text(texts::kKeptPrevious) + kept_folder;
  const size_t shown = std::min(kept_files.size(), kMessageKeptFiles);
  for (size_t i = 0; i < shown; ++i) text += "\r\n- " + kept_files[i];
  if (kept_files.size() > shown) {
    text += "\r\n" + FillPlaceholders(texts::kMoreFiles, {std::to_string(kept_files.size() - shown)});
  }
  return text;
}

Text InstallOutcome::ClosingMessage(const Text& log_file) const {
  switch (exit_code()) {
    case ExitCode::kSuccess:
      return texts::kSucceeded + KeptText();
    case ExitCode::kCancelledBeforeChanges:
    case ExitCode::kCancelledDuringInstallation: return texts::kInstallationCancelled;
    case ExitCode::kAnotherInstallationRunning:
      // The list cannot be empty here: code 6 comes only from a lock step in Failed, and only as
      // the first end, so the front entry is the failure that set it.
      return failures_.front().step == InstallStep::kFieldListLock ? texts::kAnotherOrderingRunning
                                                                    : texts::kAnotherInstallationRunning;
    case ExitCode::kCouldNotStart:
    case ExitCode::kTargetNotPrepared:
    case ExitCode::kInstallationFailed: break;
  }
  // The test for shell entries matters only for code 4, as the other codes have been dealt with by
  // then.
  Text message = exit_code() == ExitCode::kCouldNotStart       ? texts::kCouldNotStart
                 : exit_code() == ExitCode::kTargetNotPrepared ? texts::kTargetNotPrepared
                 : only_shell_entries_failed()                 ? texts::kShortcutsFailed
                                                               : texts::kInstallationFailed;
  size_t shown = 0;
  for (const StepFailure& failure : failures_) {
    if (shown == kMessageFailures) break;
    message += "\r\n- ";
    if (!failure.subject.empty()) message += failure.subject + ": ";
    message += failure.error;
    ++shown;
  }
  // After the loop shown is at most kMessageFailures: five failures give three lines and a count
  // of 2, while three or fewer give no such line.
  if (failures_.size() > shown) {
    message += "\r\n" + FillPlaceholders(texts::kMoreFailures, {std::to_string(failures_.size() - shown)});
  }
  message += KeptText();
  if (!log_file.empty()) message += "\r\n\r\n" + Text(texts::kSeeLog) + log_file;
  return message;
}

}  // namespace qs
