#include "assist/install.h"

#include <exception>
#include <string>

#include "assist/filecopy.h"
#include "assist/install_log.h"
#include "assist/progress.h"
#include "assist/record.h"
#include "assist/texts.h"
#include "backup/checksum_list.h"
#include "backup/memory_file.h"
#include "backup/volume_name.h"

namespace qs {

using namespace texts;

namespace {

const char kRecordCopy[] = "sysarq.db";
const char kFieldList[] = "campos.txt";

// A name in `dir` that nothing stands under yet: `name`, then `name (2)`...
Text FreeName(FileSystem& fs, const Text& dir, const Text& name) {
  Text candidate = JoinPath(dir, name);
  for (int n = 2; fs.NameTaken(candidate); ++n) {
    candidate = JoinPath(dir, name + " (" + std::to_string(n) + ")");
  }
  return candidate;
}

// `text` with `value` in place of its "%1".
Text FillIn(const char* text, const Text& value) {
  Text filled = text;
  return filled.replace(filled.find("%1"), 2, value);
}

// "arquivo danificado", with what of it did not decode when the restore says
// (by bck::Damage's numbers).
const char* const kDamageTexts[] = {nullptr, kDamageBlock, kDamageLayout, kDamageNotAsListed, kVolumeForeign,
                                    kDamageWrongTotal};
Text DamageText(bck::Damage damage) {
  const char* why = kDamageTexts[static_cast<size_t>(damage)];
  return why == nullptr ? Text(kFileDamaged) : FillIn(kFileDamagedBecause, why);
}

// The restore's reason for a failed entry or archive, in the wizard's words:
// by the error's kind, with the system's own text where a call of the system
// failed (the restore's own texts are for its command-line tool).
Text RestoreFailureText(const bck::RestoreError& error) {
  switch (error.kind) {
    case bck::ErrorKind::kUnreadableHeader: return FillIn(kFileDamagedBecause, kDamageHeader);
    case bck::ErrorKind::kDamagedData: return DamageText(error.damage);
    case bck::ErrorKind::kWriteFailed:
      if (error.system_text.empty()) return kNotWritten;
      return FillIn(kNotWrittenBecause, error.system_text);
    case bck::ErrorKind::kRefusedPath: return kNameRefused;
    case bck::ErrorKind::kMissingVolume: return kVolumeMissing;
    case bck::ErrorKind::kForeignVolume: return kVolumeForeign;
    case bck::ErrorKind::kCancelled: break;
  }
  return kInstallationCancelled;
}

// The ordering tool's end into the log: its exit code and how long it ran
// (tenths of a second, with a decimal comma). A tool that reports an error is
// a warning: what it does is the system's own business, and the installation
// stands.
void LogOrderingToolEnd(StepLog& log, std::optional<uint32_t> exit_code, uint64_t ran_ms) {
  Text seconds = std::to_string(ran_ms / 1000);
  seconds += ',';
  seconds += static_cast<char>('0' + ran_ms / 100 % 10);
  LogLine(log, !exit_code || *exit_code == 0 ? kLogOrderingToolEnded : kLogOrderingToolFailed,
          {exit_code ? std::to_string(uint64_t{*exit_code}) : Text("?"), seconds});
}

// The kinds of drive as the log names them, by Medium's numbers; null when
// the system cannot tell.
const char* const kMediumNames[] = {nullptr,         nullptr,      kMediumRemovable, kMediumFixed,
                                    kMediumNetwork, kMediumOptical, kMediumRamDisk};

// A copy of the installation's own files: a failure is shown to the user.
CopyResult CopyShown(Messages& host, FileSystem& fs, const Text& name, const Text& from, const Text& to) {
  CopyResult copy = CopyFileKeepDate(fs, host.Log(), name, from, to);
  if (!copy) host.ShowInformation(copy.message);
  return copy;
}

}  // namespace

Installer::Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes)
    : fs_(fs), shell_(shell), processes_(processes), restorer_(fs) {
  restorer_.mode = bck::RestoreMode::kAll;
  restorer_.full_path = false;
  // Every damaged entry is named, not only the first.
  restorer_.keep_going = true;
  // The commit counts on every file written being on the disk.
  restorer_.flush_files = true;
  restorer_.on_progress = [this](const Text& name, bck::Percentage percent) { return OnRestoreProgress(name, percent); };
  restorer_.on_need_disk = [this](uint16_t disk) { return OnNeedVolume(disk); };
  restorer_.on_entry = [this](bck::EntryDecision& entry) {
    if (run_.outcome == nullptr || !target_ || !entry.restore) return;
    // A file may be reported only once its volume checked out: it goes into
    // the record before its first byte, what stood under its name set aside.
    if (!target_->WillWrite(entry.target)) entry.restore = false;
  };
  restorer_.on_entry_done = [this](const bck::EntryResult& result) {
    if (run_.outcome == nullptr || run_.host == nullptr) return;
    if (result.outcome == bck::EntryOutcome::kWritten) {
      record_->Written(result.target, result.size, result.dated ? result.date : kNoDosTime);
      LogLine(run_.host->Log(), kLogFileWritten, {result.target, std::to_string(result.size)});
    } else if (result.outcome == bck::EntryOutcome::kFailed && result.error && !run_.outcome->cancelled() &&
               result.error->kind == bck::ErrorKind::kCancelled) {
      // A failure is logged as one (below); an entry dropped otherwise is told here.
      LogLine(run_.host->Log(), kLogFileNotWritten, {result.error->subject, RestoreFailureText(*result.error)});
    }
    // Entries dropped because the user cancelled are no failures.
    if (run_.outcome->cancelled()) return;
    if (result.outcome == bck::EntryOutcome::kFailed && result.error &&
        result.error->kind != bck::ErrorKind::kCancelled) {
      Fail(InstallStep::kRestoreArchive, result.target.empty() ? result.stored_name : result.target,
           RestoreFailureText(*result.error));
      // With a checksum list the volume it came from is named too.
      NamesVolume(*result.error);
    }
  };
  restorer_.process_messages = [this] {
    if (run_.host == nullptr) return;
    try {
      run_.host->ProcessMessages();
    } catch (const ProgramEnd&) {
      // The window was closed: a cancel, before the restore drops the entry
      // it was writing.
      run_.window_gone = true;
      run_.outcome->Cancelled();
      throw;
    }
  };
}

void Installer::Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) {
  values_ = &values;
  run_ = InstallRun{&host, &outcome};
  if (!outcome.on_failure) outcome.on_failure = [&host](const StepFailure& f) { host.Log().Failure(f); };
  root_ = values.target_folder.substr(0, 3);
  record_ = std::make_unique<InstallationRecord>(fs_, values.target_folder);
  target_.emplace(fs_, run_, values.target_folder);
  target_->uninstall_folder = UninstallFolder(program_files_, values.system_name);
  uninstall_folder_.clear();
  customer_field_list_.clear();
  missing_language_file_.clear();
  our_field_list_ = committed_ = finishing_ = ordering_tool_running_ = false;
  ordering_tool_.reset();

  host.DisableNavigation();
  host.ShowOccurrence(kStarting);
  try {
    // Until the commit a step that fails (or is cancelled) ends the run,
    // which takes back what the installation did.
    if (!CheckSet()) Finish();
    if (!SettleOpenPrograms()) Finish();
    if (!PrepareTarget()) Finish();
    if (!WriteRecord()) Finish();
    if (!CopyMaintenanceProgram()) Finish();
    if (!RestoreArchives()) Finish();
    if (!MoveLanguageFiles()) Finish();
    if (!RunOrderingToolWithFieldList()) Finish();
    // The uninstaller and its list are in place before the commit: at every
    // moment the previous installation or the new one stands with its own.
    if (!WriteUninstallData()) Finish();
    Commit();
    // The installation is in place: what fails from here is told, and
    // takes nothing back. Its uninstaller leaves the target, where every
    // user may write, before anything waits for the user or the shell.
    MoveUninstallData();
    AskForDisk1();
    WriteRecordBack();
    CreateShellEntries();
    CompleteUninstallData();
    Finish();
  } catch (const ProgramEnd&) {
    if (finishing_) throw;
    // The window was closed ("Cancelar" confirmed, the close box) while the
    // installation ran: take it back, then end as the window asked.
    run_.window_gone = true;
    outcome.Cancelled();
    if (!committed_ && outcome.changes_started()) Undo();
    PutBackFieldList();
    ReleaseFieldList();
    throw ProgramEnd{static_cast<int>(outcome.exit_code())};
  } catch (const std::exception& e) {
    // What no step expected (memory, an error of the platform): a failure
    // of the step under way, told like every other.
    Fail(step_, Text(), e.what());
    Finish();
  }
}

void Installer::CreateShellEntries() {
  fs_.SetCurrentDir(values_->target_folder);
  if (!create_icons) {
    run_.host->Log().Line(kLogNoIcons);
    return;
  }
  ShellEntryPlan plan;
  plan.scope = ChooseShortcutScope(shortcut_scope, shell_.RunsAsLocalSystem());
  plan.use_progman = use_progman && plan.scope == ShortcutScope::kCurrentUser;
  plan.progman_timeout_ms = progman_timeout_ms;
  run_.host->Log().Line(plan.scope == ShortcutScope::kAllUsers ? kLogShortcutsForAllUsers
                                                           : kLogShortcutsForCurrentUser);
  step_ = InstallStep::kProgramGroup;
  for (const Text& link : CreateProgramGroup(*run_.host, shell_, fs_, *values_, *run_.outcome, plan)) {
    record_->Shortcut(link);
  }
  step_ = InstallStep::kDesktopShortcut;
  if (auto link = CreateDesktopShortcut(*run_.host, shell_, *values_, *run_.outcome, plan.scope)) {
    record_->Shortcut(*link);
  }
}

void Installer::Finish() {
  finishing_ = true;
  if (!committed_ && run_.outcome->changes_started()) Undo();
  PutBackFieldList();
  // The field list may have turned up at the root again meanwhile; it is
  // ours unless the customer had one there.
  const Text field_list = root_ + kFieldList;
  if (customer_field_list_.empty() && our_field_list_ && fs_.FileExists(field_list) && HoldFieldList(false)) {
    fs_.RemoveFile(field_list);
  }
  ReleaseFieldList();
  if (!run_.window_gone) {
    const InstallOutcome& outcome = *run_.outcome;
    Text message = outcome.ClosingMessage(outcome.log_path.empty() ? run_.host->Log().FilePath() : outcome.log_path);
    // Closed programs are not started again: the user is told which to start.
    if (!run_.outcome->closed_programs.empty()) (message += "\r\n\r\n") += run_.outcome->closed_programs;
    run_.host->ShowInformation(message);
    run_.host->EndProgram(run_.outcome->exit_code());
  }
  throw ProgramEnd{static_cast<int>(run_.outcome->exit_code())};
}

bool Installer::CheckSet() {
  step_ = InstallStep::kCheckSet;
  run_.host->ShowOccurrence(kCheckingSet);
  set_ = CheckInstallationSet(fs_, *values_, signing);
  if (!set_.signature_note.empty()) run_.host->Log().Line(set_.signature_note);
  for (const StepFailure& f : set_.failures) Fail(f.step, f.subject, f.error);
  return set_.failures.empty();
}

// --- The target --------------------------------------------------------------

bool Installer::SettleOpenPrograms() {
  step_ = InstallStep::kOpenPrograms;
  return open_programs == nullptr || !fs_.DirExists(values_->target_folder) ||
         qs::SettleOpenPrograms(*open_programs, *run_.host, *run_.outcome, values_->target_folder,
                                open_programs_policy);
}

bool Installer::PrepareTarget() {
  step_ = InstallStep::kPrepareTarget;
  return target_->Prepare(*record_);
}

// --- The files ---------------------------------------------------------------

bool Installer::WriteRecord() {
  step_ = InstallStep::kWriteRecord;
  InstallValues& v = *values_;
  InstallHost& host = *run_.host;
  v.config_record = RebuildConfigRecord(v.config_record, v.company_name);
  host.ShowOccurrence(kUpdatingConfig);
  host.ShowOccurrence(Text(kUpdatingConfig) + "..");
  host.ShowOccurrence(Text(kUpdatingConfig) + "....");
  const Text path = JoinPath(v.target_folder, kRecordFileName);
  if (!target_->WillWrite(path)) return false;
  Status created;
  try {
    created = WriteConfigRecord(fs_, path, v.config_record, [&host](RecordWriteStep step) {
      host.ShowOccurrence(Text(kUpdatingConfig) + (step == RecordWriteStep::kCreated ? "......" : "........"));
    });
  } catch (const Error& e) {
    Fail(InstallStep::kWriteRecord, path, Explained(kRecordNotWritten, e.what()));
    return false;
  }
  if (!created) {
    // The source's record in its place would lose the company name.
    Fail(InstallStep::kWriteRecord, path, Explained(kRecordNotWritten, created.text()));
    return false;
  }
  RecordIfThere(path);
  LogLine(host.Log(), kLogRecordWritten,
          {path, TrimRightSpaces(Columns(ScrambleText(v.config_record), RecordColumns::kCompanyFirst,
                                         RecordColumns::kCompanyLast))});
  return !Failed();
}

// The installation set remembers the company name when it can take it, once
// the installation is in place and disk 1 is back: a run cancelled or failed
// leaves the set as it was. A set that already holds the record is not
// written; one that cannot take it (a CD, a write-protected floppy, a share
// without write access) is normal: nothing is shown, the log says why. The
// copy replaces the set's file whole, so that a reader never sees it half
// written.
void Installer::WriteRecordBack() {
  const InstallValues& v = *values_;
  StepLog& log = run_.host->Log();
  const Text back = JoinPath(v.source_folder, kRecordCopy);
  if (fs_.IsReadOnlyMedium(v.source_folder)) {
    log.Line(Explained(kRecordNotWrittenBack + back, kReadOnlyMedium));
    return;
  }
  // Without its record in the drive the disk there is not disk 1.
  if (!fs_.FileExists(back)) {
    log.Line(Explained(kRecordNotWrittenBack + back, kSetRecordMissing));
    return;
  }
  if (FileHolds(fs_, back, v.config_record + "\r\n")) {
    LogLine(log, kLogSetRecordUnchanged, {back});
    return;
  }
  // Not one to stop for: the log tells it, no dialog.
  if (CopyResult copy = CopyFileKeepDate(fs_, log, kRecordCopy, v.target_folder, v.source_folder); !copy) {
    log.Line(Explained(kRecordNotWrittenBack + copy.message, copy.status.text()));
  }
}

bool Installer::CopyMaintenanceProgram() {
  step_ = InstallStep::kCopyFile;
  const InstallValues& v = *values_;
  const Text name = "config.exe";
  if (!target_->WillWrite(JoinPath(v.target_folder, name))) return false;
  if (const CopyResult copy = CopyShown(*run_.host, fs_, name, v.source_folder, v.target_folder)) {
    RecordIfThere(JoinPath(v.target_folder, name));
  } else {
    Fail(InstallStep::kCopyFile, JoinPath(v.source_folder, name), copy.Explained());
  }
  if (Failed()) return false;
  fs_.SetCurrentDir(v.target_folder);
  return true;
}

bool Installer::RestoreArchives() {
  step_ = InstallStep::kRestoreArchive;
  const InstallValues& v = *values_;
  run_.host->ShowOccurrence(kUpdatingProgram);
  // One bar for both archives, from their headers' totals.
  progress_total_ = set_.system.size + set_.engine.size;
  progress_before_ = 0;
  run_.host->ShowProgress(0, progress_total_);
  Restore(set_.system.path, set_.system);
  if (Failed() || !BringBackFirstDisk()) return false;
  if (set_.engine.present) Restore(set_.engine.path, set_.engine);
  if (Failed()) return false;
  run_.host->ShowProgress(progress_total_, progress_total_);
  // The set's archive must have held the system's program and its ordering
  // tool: an archive of another system under this name holds neither.
  for (const Text& name : {TrimRightSpaces(v.system_name) + ".exe", Text("Ordem.exe")}) {
    if (!fs_.FileExists(JoinPath(v.target_folder, name))) {
      Fail(InstallStep::kRestoreArchive, JoinPath(v.target_folder, name), kNotInArchive);
    }
  }
  return !Failed();
}

void Installer::Restore(const Text& archive, const ArchiveCheck& list) {
  archive_ = archive;
  restoring_list_ = &list;
  restoring_volume_ = 1;
  volume_named_ = false;
  // A disk checked whole as it came in is restored from what was read then.
  restorer_.open_volume = [this](uint16_t disk, const Text&) -> std::unique_ptr<File> {
    if (disk != checked_disk_) return nullptr;
    checked_disk_ = 0;
    return std::make_unique<bck::MemoryFile>(std::move(checked_volume_));
  };
  LogVolumeOpened(archive);
  restorer_.expected_entries = list.entries.empty() ? nullptr : &list.entries;
  restorer_.expected_volumes = list.entries.empty() ? nullptr : &list.volumes;
  // The log takes a line a file.
  HeldLog held(run_.host->Log());
  bck::RestoreSummary summary = restorer_.Restore(archive, values_->target_folder);
  // A volume the user declined to insert is a cancel, not a failure.
  if (summary.stop && summary.stop->kind != bck::ErrorKind::kCancelled && !run_.outcome->cancelled() &&
      !NamesVolume(*summary.stop)) {
    Fail(InstallStep::kRestoreArchive, summary.stop->subject.empty() ? archive : summary.stop->subject,
         RestoreFailureText(*summary.stop));
  }
  restorer_.expected_entries = nullptr;
  restorer_.expected_volumes = nullptr;
  restorer_.open_volume = nullptr;
  checked_disk_ = 0;
  checked_volume_ = std::string();
  restoring_list_ = nullptr;
  progress_before_ += restorer_.done_size();
  archive_.clear();
}

bool Installer::MoveLanguageFiles() {
  step_ = InstallStep::kMoveLanguageFiles;
  const Text& target = values_->target_folder;
  if (!fs_.FileExists(JoinPath(target, kLanguageFiles[0]))) return !Failed();
  const Text intl = JoinPath(target, kIntlFolder);
  bool copied = true;
  for (const char* name : kLanguageFiles) {
    if (!fs_.FileExists(JoinPath(target, name))) {
      // The engine's archive lacks it: the engine runs without its language
      // configuration, which is no reason to lose the installation. Told once
      // the files are in place.
      missing_language_file_ = JoinPath(intl, name);
      LogLine(run_.host->Log(), kLogNotInArchive, {missing_language_file_});
      continue;
    }
    if (!target_->WillWrite(JoinPath(intl, name))) return false;
    if (const CopyResult copy = CopyShown(*run_.host, fs_, name, target, intl)) {
      RecordIfThere(JoinPath(intl, name));
    } else {
      Fail(InstallStep::kMoveLanguageFiles, JoinPath(intl, name), copy.Explained());
      copied = false;
    }
  }
  // Removed from the target folder only once both are in intl.
  if (!copied) return false;
  for (const char* name : kLanguageFiles) {
    if (fs_.FileExists(JoinPath(target, name)) && fs_.RemoveFile(JoinPath(target, name))) {
      record_->Removed(JoinPath(target, name));
    }
  }
  return !Failed();
}

bool Installer::RunOrderingToolWithFieldList() {
  step_ = InstallStep::kOrderingTool;
  if (!HoldFieldList(true)) return false;
  run_.host->ShowOccurrence(Text(kChecking) + Text(10, '.'));
  const Text field_list = root_ + kFieldList;
  if (fs_.FileExists(field_list) || fs_.IsLink(field_list)) {
    // The customer's own field list waits beside it until the tool is done.
    const Text aside = FreeName(fs_, root_, Text(kFieldList) + ".~setup");
    if (Status noted = target_->journal().Note(Fact::kFieldListAside, aside); !noted) {
      Fail(InstallStep::kOrderingTool, field_list, Explained(kJournalNotWritten, noted.text()));
      return false;
    }
    if (Status moved = fs_.ReplaceFile(field_list, aside); !moved) {
      Fail(InstallStep::kOrderingTool, field_list, Explained(kFileInUse, moved.text()));
      return false;
    }
    customer_field_list_ = aside;
  }
  our_field_list_ = true;
  if (Status noted = target_->journal().Note(Fact::kOurFieldList); !noted) {
    Fail(InstallStep::kOrderingTool, field_list, Explained(kJournalNotWritten, noted.text()));
    return false;
  }
  if (const CopyResult copy = CopyShown(*run_.host, fs_, kFieldList, values_->source_folder, root_); !copy) {
    Fail(InstallStep::kCopyFile, JoinPath(values_->source_folder, kFieldList), copy.Explained());
    return false;
  }
  RunOrderingTool();
  PutBackFieldList();
  // The root is the next installation's once the customer's list is back.
  if (customer_field_list_.empty()) ReleaseFieldList();
  fs_.SetCurrentDir(root_);
  run_.host->ShowOccurrence(Text(kChecking) + Text(12, '.'));
  return !Failed();
}

void Installer::PutBackFieldList() {
  // Once the lock went, what lies at the root may be another installation's.
  if ((!our_field_list_ && customer_field_list_.empty()) || !HoldFieldList(false)) return;
  const Text field_list = root_ + kFieldList;
  if (our_field_list_ && fs_.FileExists(field_list)) fs_.RemoveFile(field_list);
  if (!customer_field_list_.empty() && PutBackFile(fs_, run_.host->Log(), customer_field_list_, field_list)) {
    customer_field_list_.clear();
    our_field_list_ = false;
  }
}

bool Installer::HoldFieldList(bool wait) {
  if (field_list_lock == nullptr) return true;
  bool told = false;
  for (uint32_t waited = 0;; waited += wait_slice_ms) {
    Text reason;
    switch (field_list_lock->Take(kFieldListLockName, reason)) {
      case LockResult::kTaken: return true;
      case LockResult::kUnavailable:
        // Nothing tells whether another installation is at this step.
        if (wait) LogLine(run_.host->Log(), kLogLockUnavailable, {reason});
        return true;
      case LockResult::kHeldElsewhere: break;
    }
    if (!wait) return false;
    if (waited >= field_list_wait_ms) {
      Fail(InstallStep::kFieldListLock, root_ + kFieldList, kFieldListBusy);
      return false;
    }
    if (!told) {
      LogLine(run_.host->Log(), kLogWaitingForFieldList, {root_ + kFieldList});
      run_.host->ShowOccurrence(kWaitingForFieldList);
      told = true;
    }
    shell_.Wait(nullptr, wait_slice_ms);
    run_.host->ProcessMessages();
  }
}

void Installer::ReleaseFieldList() {
  if (field_list_lock != nullptr) field_list_lock->Release();
}

void Installer::RunOrderingTool() {
  const Text& target = values_->target_folder;
  StepLog& log = run_.host->Log();
  fs_.SetCurrentDir(target);
  // While the tool runs the installation cannot be cancelled: nothing may be
  // taken back under a running program of the system.
  run_.host->HoldCancel(true);
  ordering_tool_ = shell_.StartHidden("Ordem.exe", target);
  const Text program = JoinPath(target, "Ordem.exe");
  LogLine(log, ordering_tool_ ? kLogOrderingToolStarted : kLogOrderingToolNotStarted, {program, target});
  ordering_tool_running_ = true;
  ordering_tool_exit_.reset();
  const bool started = ordering_tool_ != nullptr;
  WaitForOrderingTool(true);
  run_.host->HoldCancel(false);
  if (started) LogOrderingToolEnd(log, ordering_tool_exit_, ordering_tool_ran_ms_);
}

void Installer::WaitForOrderingTool(bool pump) {
  // While the started tool runs there is an Ordem process for sure: sleep on
  // it and on the window's messages, and let the window paint. Then, or when
  // the shell gave no process, count the Ordem processes by name until none
  // is left, pausing between the counts.
  for (;;) {
    if (ordering_tool_) {
      if (shell_.Wait(ordering_tool_.get(), wait_slice_ms)) {
        ordering_tool_exit_ = ordering_tool_->ExitStatus();
        ordering_tool_ran_ms_ = ordering_tool_->RunTimeMs();
        ordering_tool_.reset();
      }
      if (pump) run_.host->ProcessMessages();
      continue;
    }
    if (CountOrdemProcesses(processes_) == 0) break;
    shell_.Wait(nullptr, wait_slice_ms);
    if (pump) run_.host->ProcessMessages();
  }
  ordering_tool_running_ = false;
}

// After a restore over floppies the drive holds the disk of the system
// archive's last volume, while what comes next (the engine's archive, the
// field list) lies on disk 1: disk 1 is asked for by its name before any of
// it is looked for. A cancel there takes the installation back, as at every
// disk prompt of the restore.
bool Installer::BringBackFirstDisk() {
  archive_ = set_.system.path;
  restoring_list_ = &set_.system;
  bool coming = true;
  while (coming && !FirstDiskInDrive(fs_, set_.system)) coming = AskForDisk(1, archive_);
  if (!coming && !run_.outcome->cancelled()) Fail(InstallStep::kRestoreArchive, archive_, kVolumeMissing);
  archive_.clear();
  restoring_list_ = nullptr;
  return coming;
}

// Once every file is in place, the last prompt for disk 1 only asks for the
// disk back: a cancel there stops the asking and the installation goes on to
// the shell entries. It never takes back an installation that is complete.
void Installer::AskForDisk1() {
  const Text setup = JoinPath(values_->source_folder, "setup.exe");
  while (!fs_.FileExists(setup)) {
    if (!run_.host->Ask(Question::kDiskOneAgain, FillPlaceholders(kInsertDisk1, {DriveLetter()}), kInstallationCaption)) return;
  }
}

void Installer::EnableUninstall(RegistryWriter& registry, Text uninstaller_program, Text program_files) {
  registry_ = &registry;
  uninstaller_program_ = std::move(uninstaller_program);
  program_files_ = std::move(program_files);
}

void Installer::Recovered(const Text& target, StepLog& log) {
  if (registry_ == nullptr) return;
  MoveUninstaller(fs_, *registry_, uninstaller_program_, target, UninstallFolder(program_files_, FileNamePart(target)),
                  log);
}

void Installer::RecordIfThere(const Text& file) {
  if (record_ && fs_.FileExists(file)) record_->Written(file);
}

Text Installer::EntryKey() const { return UninstallKeyPath("Quentaro " + values_->system_name); }

Text Installer::InstallDate() const {
  const LocalTime today = LocalTimeNow();
  return PadNumberLeft(today.year, 4, "0") + PadNumberLeft(today.month, 2, "0") + PadNumberLeft(today.day, 2, "0");
}

bool Installer::WriteUninstallData() {
  step_ = InstallStep::kUninstallData;
  if (registry_ == nullptr) return true;
  for (const StepFailure& failure :
       qs::WriteUninstallFiles(fs_, uninstaller_program_, values_->target_folder, *record_, run_.host->Log(),
                               [this](const Text& file) { return target_->WillWrite(file); })) {
    Fail(failure.step, failure.subject, failure.error);
  }
  if (Failed()) return false;
  // An entry of the system's that is there already names this uninstaller:
  // it is brought up to date once the installation is in place. A new one
  // is made now, in the record first, and taken back with the installation.
  const Text key = EntryKey();
  entry_existed_ = registry_->KeyExists(RegistryRoot::kLocalMachine, key) ||
                   registry_->KeyExists(RegistryRoot::kCurrentUser, key);
  if (entry_existed_) return true;
  if (Status noted = target_->journal().Note(Fact::kNewEntry); !noted) {
    Fail(InstallStep::kUninstallEntry, key, Explained(kJournalNotWritten, noted.text()));
    return false;
  }
  // An entry that cannot be written leaves the installation whole: told.
  if (auto failure = RegisterUninstall(fs_, *registry_, *values_, record_->list(), run_.host->Log(), InstallDate())) {
    Fail(failure->step, failure->subject, failure->error);
  }
  return true;
}

void Installer::MoveUninstallData() {
  step_ = InstallStep::kUninstallData;
  if (registry_ == nullptr) return;
  if (entry_existed_) {
    if (auto failure = RegisterUninstall(fs_, *registry_, *values_, record_->list(), run_.host->Log(), InstallDate())) {
      Fail(failure->step, failure->subject, failure->error);
    }
  }
  // The uninstaller and its list go where only administrators write; the
  // entry's commands follow them.
  const Text& target = values_->target_folder;
  uninstall_folder_ = fs_.FileExists(JoinPath(target, kFileListName)) ? target : Text();
  if (MoveUninstaller(fs_, *registry_, uninstaller_program_, target, target_->uninstall_folder, run_.host->Log())) {
    uninstall_folder_ = target_->uninstall_folder;
  }
}

void Installer::CompleteUninstallData() {
  step_ = InstallStep::kUninstallData;
  if (registry_ == nullptr || record_->list().shortcuts().empty()) return;
  // The shortcuts made after the commit join the list, wherever it is now.
  const Text folder = uninstall_folder_.empty() ? values_->target_folder : uninstall_folder_;
  auto read = ReadFileList(fs_, folder);
  FileList* list = std::get_if<FileList>(&read);
  if (list != nullptr) {
    for (const Text& shortcut : record_->list().shortcuts()) list->AddShortcut(shortcut);
  }
  const Status written = list == nullptr ? std::get<FileListError>(read).status : WriteFileList(fs_, folder, *list);
  if (list == nullptr || !written) {
    const Text path = JoinPath(folder, kFileListName);
    const Text& error = written.text();
    Fail(InstallStep::kUninstallData, path, error.empty() ? Text(kCannotWriteFile) + path : error);
  }
}

void Installer::Commit() {
  committed_ = true;
  run_.outcome->Installed();
  target_->Commit(clock);
  if (!missing_language_file_.empty()) {
    Fail(InstallStep::kMoveLanguageFiles, missing_language_file_, kNotInArchive);
  }
}

void Installer::Undo() {
  StepLog& log = run_.host->Log();
  LogLine(log, kLogUndoing, {values_->target_folder});
  // The window went while the ordering tool ran: it ends before anything
  // of its folder is removed.
  if (ordering_tool_running_) {
    log.Line(kLogWaitingForOrderingTool);
    WaitForOrderingTool(false);
  }
  // Windows removes no folder that is a process's current folder.
  fs_.SetCurrentDir(root_);
  PutBackFieldList();
  target_->TakeBack(registry_, EntryKey());
  // The previous installation is back; its uninstaller, when an earlier
  // version left it in the target, goes where only administrators write.
  if (registry_ != nullptr) {
    MoveUninstaller(fs_, *registry_, uninstaller_program_, values_->target_folder, target_->uninstall_folder, log);
  }
}

// --- The archive component's events ------------------------------------------

bool Installer::OnRestoreProgress(const Text& file_name, bck::Percentage) {
  if (run_.host == nullptr) return true;
  run_.host->ShowOccurrence(kInstallingFile + file_name);
  run_.host->ShowProgress(progress_before_ + restorer_.done_size(), progress_total_);
  return true;
}

// Each volume that a disk brings is checked against the checksum list of
// disk 1 before anything of it is read: a disk of another set or version, or
// another disk of this set, is named to the user and the disk asked for
// again. The restore reads the volume only once this answers true.
bool Installer::OnNeedVolume(uint16_t disk) {
  if (run_.host == nullptr) return true;
  // The volume this restore needs, of whichever archive it is.
  const Text volume = bck::VolumeName(archive_, disk);
  for (bool asked = false;; asked = true) {
    Text wrong;
    if (fs_.FileExists(volume)) {
      if (IsExpectedVolume(volume, disk)) {
        restoring_volume_ = disk;
        LogVolumeOpened(volume);
        return true;
      }
      LogLine(run_.host->Log(), kLogVolumeRefused, {volume, kVolumeForeign});
      if (!run_.host->AsksQuestions()) {
        // Nobody to bring the right disk: the restore stops at this volume.
        Fail(InstallStep::kRestoreArchive, volume, kVolumeForeign);
        return false;
      }
      wrong = FillPlaceholders(kDiskNotOfThisSet, {SourceDrive(), FileNamePart(volume)});
    } else if (asked) {
      // Confirmed with another disk in the drive: say which one it is.
      wrong = OtherDiskInDrive(disk);
    }
    if (!wrong.empty()) run_.host->ShowInformation(wrong);
    // Nobody to bring the disk: the volume is missing, a failure of the
    // restore (it stops and names the volume). Either way the installation
    // is taken back.
    if (!AskForDisk(disk, volume)) return false;
  }
}

bool Installer::AskForDisk(int disk, const Text& volume) {
  const Text prompt = FillPlaceholders(kInsertVolume, {DiskName(disk), SourceDrive()});
  if (run_.host->Ask(Question::kNextDisk, prompt, kInstallationCaption)) return true;
  if (!run_.host->AsksQuestions()) {
    LogLine(run_.host->Log(), kLogVolumeMissing, {volume});
  } else {
    LogLine(run_.host->Log(), kLogCancelledAtDiskPrompt, {volume});
    run_.outcome->Cancelled();
  }
  return false;
}

// With a checksum list, a file that does not decode to what the list holds
// came from a volume that is damaged or of another set: a failure names
// that volume, once (the file's own failure comes before it). The volumes read before
// the one being read that lie in the set are read against the list to find
// it (a file can span volumes); when none of them differs, it is the one
// being read.
bool Installer::NamesVolume(const bck::RestoreError& error) {
  if (run_.host == nullptr || restoring_list_ == nullptr || restoring_list_->entries.empty() || archive_.empty()) {
    return false;
  }
  if (error.kind != bck::ErrorKind::kDamagedData && error.kind != bck::ErrorKind::kForeignVolume) return false;
  if (!volume_named_) {
    volume_named_ = true;
    auto path = [this](int disk) { return disk == 1 ? archive_ : bck::VolumeName(archive_, disk); };
    const int last = restoring_volume_;
    int culprit = last;
    for (int disk = 1; disk < last; ++disk) {
      if (static_cast<size_t>(disk) > restoring_list_->volumes.size() || !fs_.FileExists(path(disk))) continue;
      if (bck::MatchVolume(fs_, path(disk), restoring_list_->volumes[static_cast<size_t>(disk - 1)],
                           bck::VolumeRead::kWhole) != bck::VolumeMatch::kMatches) {
        culprit = disk;
        break;
      }
    }
    Fail(InstallStep::kRestoreArchive, path(culprit), kVolumeForeign);
  }
  return true;
}

void Installer::LogVolumeOpened(const Text& volume) {
  const char* medium = kMediumNames[static_cast<size_t>(fs_.MediumOf(volume))];
  run_.host->Log().Line(Explained(FillPlaceholders(kLogVolumeOpened, {volume}), medium != nullptr ? medium : ""));
}

bool Installer::IsExpectedVolume(const Text& volume, uint16_t disk) {
  if (restoring_list_ == nullptr || restoring_list_->volumes.empty() || restoring_list_->volumes_checked) return true;
  const std::vector<bck::EntryDigest>& volumes = restoring_list_->volumes;
  if (disk < 1 || disk > volumes.size()) return false;
  const bck::EntryDigest& want = volumes[disk - 1];
  // A disk's volume is read once: checked here, and restored from memory.
  std::string* held = want.size <= kVolumeHeldInMemory ? &checked_volume_ : nullptr;
  if (bck::MatchVolume(fs_, volume, want, bck::VolumeRead::kWhole, held) != bck::VolumeMatch::kMatches) return false;
  if (held != nullptr) checked_disk_ = disk;
  return true;
}

Text Installer::OtherDiskInDrive(uint16_t disk) {
  // The archive's volumes are numbered by their files' extensions: the
  // first volume's own, then 002, 003...
  const Text folder = DirPart(archive_);
  const Text first = WindowsUpperCase(FileNamePart(archive_));
  const Text stem = first.substr(0, first.rfind('.'));
  // A disk holds one volume: a folder with several is a set of another
  // kind (its volumes lying together), where no disk is to be named.
  int found = 0, volumes = 0;
  for (const DirEntry& entry : fs_.List(folder.empty() ? Text(".") : folder)) {
    if (entry.is_dir) continue;
    const Text name = WindowsUpperCase(entry.name);
    int number = 0;
    if (name == first) {
      number = 1;
    } else if (name.size() == stem.size() + 4 && name.starts_with(stem) && name[stem.size()] == '.') {
      for (size_t i = stem.size() + 1; i < name.size(); ++i) {
        number = name[i] >= '0' && name[i] <= '9' && number >= 0 ? number * 10 + (name[i] - '0') : -1;
      }
      if (number < 2) number = 0;
    }
    if (number > 0) {
      ++volumes;
      found = number;
    }
  }
  if (volumes != 1 || found == disk) return Text();
  const Text path = found == 1 ? archive_ : bck::VolumeName(archive_, found);
  if (!IsExpectedVolume(path, static_cast<uint16_t>(found))) {
    LogLine(run_.host->Log(), kLogDiskOfAnotherSet, {path});
    return FillPlaceholders(kDiskNotOfThisSet, {SourceDrive(), FileNamePart(path)});
  }
  LogLine(run_.host->Log(), kLogOtherDiskOfThisSet, {path});
  return FillPlaceholders(kOtherDiskOfThisSet, {SourceDrive(), DiskName(found), std::to_string(disk)});
}

Text Installer::DiskName(int disk) const {
  const Text file = FileNamePart(disk == 1 ? archive_ : bck::VolumeName(archive_, disk));
  if (restoring_list_ != nullptr && !restoring_list_->volumes.empty()) {
    return FillPlaceholders(kDiskNameOfCount,
                            {std::to_string(disk), std::to_string(restoring_list_->volumes.size()), file});
  }
  return FillPlaceholders(kDiskName, {std::to_string(disk), file});
}

Text Installer::SourceDrive() const {
  const Text& source = values_->source_folder;
  if (source.size() >= 2 && source[1] == ':') return source.substr(0, 2);
  return source;
}

Text Installer::DriveLetter() const {
  const Text& source = values_->source_folder;
  return source.empty() ? Text() : source.substr(0, 1);
}

}  // namespace qs
