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

// A copy of the installation's own files: a failure is shown to the user.
CopyResult CopyShown(Messages& host, FileSystem& fs, const Text& name, const Text& from, const Text& to) {
  CopyResult copy = CopyFileKeepDate(fs, host.Log(), name, from, to);
  if (!copy) host.ShowInformation(copy.message);
  return copy;
}

// The most files whose facts go into the record in one flush, ahead of the restore.
constexpr size_t kFilesAnnouncedTogether = 1000;

// Thrown when a pass of the message loop finds the window gone; caught by
// Installer::Install alone, which takes the installation back. Not a
// std::exception: the report of unexpected errors does not take it.
struct WindowWentAway {};

// The host as the installation's steps see it: once the window has gone
// while its messages were processed, the run is a cancel with the window
// gone, and the steps end there (WindowWentAway). From the moment the run
// ends (`ending`) a window gone is only noted.
class WatchedHost final : public InstallHost {
 public:
  WatchedHost(InstallHost& host, InstallRun& run, const bool& ending) : host_(host), run_(run), ending_(ending) {}
  bool AskConfirmation(const Text& text, const Text& caption) override { return host_.AskConfirmation(text, caption); }
  bool Ask(Question question, const Text& text, const Text& caption) override {
    return host_.Ask(question, text, caption);
  }
  bool AsksQuestions() const override { return host_.AsksQuestions(); }
  void ShowInformation(const Text& text) override { host_.ShowInformation(text); }
  void ShowOccurrence(const Text& text) override {
    host_.ShowOccurrence(text);
    Check();
  }
  void ProcessMessages() override {
    host_.ProcessMessages();
    Check();
  }
  StepLog& Log() override { return host_.Log(); }
  void ShowProgress(int64_t done, int64_t total) override { host_.ShowProgress(done, total); }
  void DisableNavigation() override { host_.DisableNavigation(); }
  void HoldCancel(bool held) override { host_.HoldCancel(held); }
  OpenProgramsChoice AskOpenPrograms(const Text& text) override { return host_.AskOpenPrograms(text); }
  bool WindowGone() const override { return host_.WindowGone(); }

 private:
  void Check() {
    if (ending_ || !host_.WindowGone()) return;
    run_.window_gone = true;
    run_.outcome->Cancelled();
    throw WindowWentAway{};
  }

  InstallHost& host_;
  InstallRun& run_;
  const bool& ending_;
};

}  // namespace

Installer::Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes)
    : fs_(fs), shell_(shell), restorer_(fs), ordering_tool_(shell, processes, settings.wait_slice_ms) {
  restorer_.mode = bck::RestoreMode::kAll;
  restorer_.full_path = false;
  // Every damaged entry is named, not only the first.
  restorer_.keep_going = true;
  // The commit counts on every file written being on the disk.
  restorer_.flush_files = true;
  restorer_.on_progress = [this](const Text& name, bck::Percentage percent) { return OnRestoreProgress(name, percent); };
  restorer_.on_need_disk = [this](uint16_t disk) { return !volumes_ || volumes_->OnNeedVolume(disk); };
  restorer_.on_entry = [this](bck::EntryDecision& entry) {
    if (run_.outcome == nullptr || !target_ || !entry.restore) return;
    // A file may be reported only once its volume checked out: it goes into
    // the record before its first byte, what stood under its name set aside.
    // With a checksum list the files that come next go in with it, so that
    // one flush of the record covers many files.
    std::vector<Text> files{entry.target};
    const std::vector<bck::EntryDigest>* list = restorer_.expected_entries;
    const auto index = static_cast<size_t>(entry.index);
    if (list != nullptr && index < list->size() && (*list)[index].stored_name == entry.stored_name &&
        !Wrote(target_->journal().state(), PathBelow(values_->target_folder, entry.target))) {
      for (size_t i = index + 1; i < list->size() && files.size() < kFilesAnnouncedTogether; ++i) {
        Text next = restorer_.TargetOf((*list)[i].stored_name, values_->target_folder);
        if (!next.empty()) files.push_back(std::move(next));
      }
    }
    if (!target_->WillWrite(files)) entry.restore = false;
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
      if (volumes_) volumes_->NamesVolume(*result.error);
    }
  };
  // A window gone here unwinds the restore (WindowWentAway), the run
  // marked cancelled before the restore drops the entry it was writing.
  restorer_.process_messages = [this] {
    if (run_.host != nullptr) run_.host->ProcessMessages();
  };
}

ExitCode Installer::Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) {
  values_ = &values;
  ending_ = false;
  WatchedHost watched(host, run_, ending_);
  run_ = InstallRun{&watched, &outcome, &host};
  if (!outcome.on_failure) outcome.on_failure = [&host](const StepFailure& f) { host.Log().Failure(f); };
  field_list_.emplace(fs_, shell_, run_, values.target_folder.substr(0, 3), settings.field_list_lock,
                      settings.field_list_wait_ms, settings.wait_slice_ms);
  record_ = std::make_unique<InstallationRecord>(fs_, values.target_folder);
  target_.emplace(fs_, run_, values.target_folder);
  target_->uninstall_folder = UninstallFolder(uninstall_.program_files, values.system_name);
  volumes_.emplace(fs_, run_, values.source_folder);
  uninstall_.folder.clear();
  missing_language_file_.clear();
  committed_ = false;
  ordering_tool_.Reset();

  host.DisableNavigation();
  host.ShowOccurrence(kStarting);
  if (host.WindowGone()) {
    // Gone before the first step: nothing was done, and the program ends
    // with the code the window's pass of the message loop gives.
    End();
    return ExitCode::kCancelledDuringInstallation;
  }
  try {
    RunSteps();
    return Finish();
  } catch (const WindowWentAway&) {
    // The window was closed ("Cancelar" confirmed, the close box) while the
    // installation ran: take it back, unseen.
    ending_ = true;
    if (!committed_ && outcome.changes_started()) Undo();
    field_list_->PutBack();
    field_list_->Release();
    return End();
  } catch (const std::exception& e) {
    // What no step expected (memory, an error of the platform): a failure
    // of the step under way, told like every other.
    Fail(step_, Text(), e.what());
    return Finish();
  }
}

void Installer::RunSteps() {
  // Until the commit a step that fails (or is cancelled) ends the run,
  // which takes back what the installation did.
  if (!CheckSet() || !SettleOpenPrograms() || !PrepareTarget() || !WriteRecord() || !CopyMaintenanceProgram() ||
      !RestoreArchives() || !MoveLanguageFiles() || !RunOrderingToolWithFieldList()) {
    return;
  }
  // The uninstaller and its list are in place before the commit: at every
  // moment the previous installation or the new one stands with its own.
  if (!WriteUninstallData()) return;
  Commit();
  // The installation is in place: what fails from here is told, and
  // takes nothing back. Its uninstaller leaves the target, where every
  // user may write, before anything waits for the user or the shell.
  MoveUninstallData();
  AskForDisk1();
  WriteRecordBack();
  CreateShellEntries();
  CompleteUninstallData();
}

ExitCode Installer::End() {
  // The steps' host lives as long as Install.
  run_.host = run_.window;
  return run_.outcome->exit_code();
}

void Installer::CreateShellEntries() {
  fs_.SetCurrentDir(values_->target_folder);
  if (!settings.create_icons) {
    run_.host->Log().Line(kLogNoIcons);
    return;
  }
  ShellEntryPlan plan;
  plan.scope = ChooseShortcutScope(settings.shortcut_scope, shell_.RunsAsLocalSystem());
  plan.use_progman = settings.use_progman && plan.scope == ShortcutScope::kCurrentUser;
  plan.progman_timeout_ms = settings.progman_timeout_ms;
  plan.before_link = [this](const Text& file) { ListShortcuts({file}); };
  run_.host->Log().Line(plan.scope == ShortcutScope::kAllUsers ? kLogShortcutsForAllUsers
                                                           : kLogShortcutsForCurrentUser);
  step_ = InstallStep::kProgramGroup;
  for (const Text& link : CreateProgramGroup(*run_.host, shell_, fs_, *values_, *run_.outcome, plan)) {
    record_->Shortcut(link);
  }
  step_ = InstallStep::kDesktopShortcut;
  if (auto link = CreateDesktopShortcut(*run_.host, shell_, *values_, *run_.outcome, plan.scope, plan.before_link)) {
    record_->Shortcut(*link);
  }
}

ExitCode Installer::Finish() {
  ending_ = true;
  if (!committed_ && run_.outcome->changes_started()) Undo();
  field_list_->Finish();
  if (!run_.window_gone) {
    const InstallOutcome& outcome = *run_.outcome;
    Text message = outcome.ClosingMessage(outcome.log_path.empty() ? run_.host->Log().FilePath() : outcome.log_path);
    // Closed programs are not started again: the user is told which to start.
    if (!run_.outcome->closed_programs.empty()) (message += "\r\n\r\n") += run_.outcome->closed_programs;
    run_.host->ShowInformation(message);
  }
  return End();
}

bool Installer::CheckSet() {
  step_ = InstallStep::kCheckSet;
  run_.host->ShowOccurrence(kCheckingSet);
  set_ = CheckInstallationSet(fs_, *values_, settings.signing);
  if (!set_.signature_note.empty()) run_.host->Log().Line(set_.signature_note);
  for (const StepFailure& f : set_.failures) Fail(f.step, f.subject, f.error);
  return set_.failures.empty();
}

// --- The target --------------------------------------------------------------

bool Installer::SettleOpenPrograms() {
  step_ = InstallStep::kOpenPrograms;
  return settings.open_programs == nullptr || !fs_.DirExists(values_->target_folder) ||
         qs::SettleOpenPrograms(*settings.open_programs, *run_.host, *run_.outcome, values_->target_folder,
                                settings.open_programs_policy);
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
  progress_.total = set_.system.size + set_.engine.size;
  progress_.before = 0;
  run_.host->ShowProgress(0, progress_.total);
  Restore(set_.system.path, set_.system);
  if (Failed() || !volumes_->BringBackFirstDisk(set_.system)) return false;
  if (set_.engine.present) Restore(set_.engine.path, set_.engine);
  if (Failed()) return false;
  run_.host->ShowProgress(progress_.total, progress_.total);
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
  volumes_->Begin(archive, list);
  // A disk checked whole as it came in is restored from what was read then.
  restorer_.open_volume = [this](uint16_t disk, const Text&) { return volumes_->OpenChecked(disk); };
  volumes_->LogVolumeOpened(archive);
  restorer_.expected_entries = list.entries.empty() ? nullptr : &list.entries;
  restorer_.expected_volumes = list.entries.empty() ? nullptr : &list.volumes;
  // The log takes a line a file.
  HeldLog held(run_.host->Log());
  bck::RestoreSummary summary = restorer_.Restore(archive, values_->target_folder);
  // A volume the user declined to insert is a cancel, not a failure.
  if (summary.stop && summary.stop->kind != bck::ErrorKind::kCancelled && !run_.outcome->cancelled() &&
      !volumes_->NamesVolume(*summary.stop)) {
    Fail(InstallStep::kRestoreArchive, summary.stop->subject.empty() ? archive : summary.stop->subject,
         RestoreFailureText(*summary.stop));
  }
  restorer_.expected_entries = nullptr;
  restorer_.expected_volumes = nullptr;
  restorer_.open_volume = nullptr;
  volumes_->End();
  progress_.before += restorer_.done_size();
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
  if (!field_list_->Hold(true)) return false;
  run_.host->ShowOccurrence(Text(kChecking) + Text(10, '.'));
  if (!field_list_->Place(target_->journal(), values_->source_folder)) return false;
  ordering_tool_.Run(fs_, values_->target_folder, *run_.host);
  field_list_->PutBack();
  // The root is the next installation's once the customer's list is back.
  if (!field_list_->customer_aside()) field_list_->Release();
  fs_.SetCurrentDir(field_list_->root());
  run_.host->ShowOccurrence(Text(kChecking) + Text(12, '.'));
  return !Failed();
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

void Installer::RecordIfThere(const Text& file) {
  if (record_ && fs_.FileExists(file)) record_->Written(file);
}

void Installer::Commit() {
  committed_ = true;
  run_.outcome->Installed();
  target_->Commit(settings.clock);
  if (!missing_language_file_.empty()) {
    Fail(InstallStep::kMoveLanguageFiles, missing_language_file_, kNotInArchive);
  }
}

void Installer::Undo() {
  StepLog& log = run_.host->Log();
  LogLine(log, kLogUndoing, {values_->target_folder});
  // The window went while the ordering tool ran: it ends before anything
  // of its folder is removed.
  if (ordering_tool_.running()) {
    log.Line(kLogWaitingForOrderingTool);
    ordering_tool_.Wait(nullptr);
  }
  // Windows removes no folder that is a process's current folder.
  fs_.SetCurrentDir(field_list_->root());
  field_list_->PutBack();
  target_->TakeBack(uninstall_.registry, EntryKey());
  // The previous installation is back; its uninstaller, when an earlier
  // version left it in the target, goes where only administrators write.
  if (uninstall_.registry != nullptr) {
    MoveUninstaller(fs_, *uninstall_.registry, uninstall_.program, values_->target_folder, target_->uninstall_folder,
                    log);
  }
}

// --- The archive component's events ------------------------------------------

bool Installer::OnRestoreProgress(const Text& file_name, bck::Percentage) {
  if (run_.host == nullptr) return true;
  run_.host->ShowOccurrence(kInstallingFile + file_name);
  run_.host->ShowProgress(progress_.before + restorer_.done_size(), progress_.total);
  return true;
}

Text Installer::DriveLetter() const {
  const Text& source = values_->source_folder;
  return source.empty() ? Text() : source.substr(0, 1);
}

}  // namespace qs
