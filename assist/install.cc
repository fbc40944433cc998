#include "assist/install.h"

#include "assist/record.h"
#include "assist/filecopy.h"
#include "assist/progress.h"
#include "backup/volume_name.h"

namespace qs {

using namespace texts;

namespace {

const char kRecordFile[] = "SYSARQ.DB";
const char kRecordCopy[] = "sysarq.db";

}  // namespace

Installer::Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes, bck::BackupBoxes* boxes)
    : fs_(fs), shell_(shell), processes_(processes), restorer_(fs) {
  restorer_.mode = bck::RestoreMode::kAll;
  restorer_.full_path = false;
  restorer_.boxes = boxes;
  restorer_.on_progress = [this](const Text& name, bck::Percentage percent) { return OnRestoreProgress(name, percent); };
  restorer_.on_need_disk = [this](uint16_t disk) { return OnNeedVolume(disk); };
  restorer_.on_entry_done = [this](const bck::EntryResult& result) {
    if (written_ && result.outcome == bck::EntryOutcome::kWritten) written_->Written(result.target);
    if (host_ == nullptr) return;
    if (result.outcome == bck::EntryOutcome::kWritten) {
      host_->Log().Line("Arquivo gravado: " + result.target + " (" + std::to_string(result.size) + " bytes)");
    } else if (result.outcome == bck::EntryOutcome::kFailed && result.error) {
      host_->Log().Line("Arquivo n\xE3o gravado: " + result.error->subject + ": " + result.error->reason);
    }
  };
  restorer_.process_messages = [this] {
    if (host_ != nullptr) host_->ProcessMessages();
  };
}

void Installer::Install(InstallValues& values, InstallHost& host) {
  values_ = &values;
  host_ = &host;
  const Text root = values.target_folder.substr(0, 3);
  written_ = std::make_unique<InstallationRecord>(fs_, values.target_folder);

  host.DisableNavigation();
  host.ShowOccurrence(kStarting);
  WriteRecord();

  CopyFileKeepDate(host, fs_, "config.exe", values.source_folder, values.target_folder);
  RecordIfThere(JoinPath(values.target_folder, "config.exe"));
  fs_.SetCurrentDir(values.target_folder);

  RestoreArchives();
  MoveLanguageFiles();

  host.ShowOccurrence(Text(kChecking) + Text(10, '.'));
  CopyFileKeepDate(host, fs_, "campos.txt", values.source_folder, root);
  RunOrderingTool();
  if (fs_.FileExists(root + "campos.txt")) fs_.RemoveFile(root + "campos.txt");
  fs_.SetCurrentDir(root);
  host.ShowOccurrence(Text(kChecking) + Text(12, '.'));

  AskForDisk1();
  fs_.SetCurrentDir(values.target_folder);

  CreateProgramGroup(host, shell_, fs_, values);
  CreateDesktopShortcut(host, shell_, values);
  WriteUninstallData();
  host.ShowInformation(kSucceeded);
  if (fs_.FileExists(root + "campos.txt")) fs_.RemoveFile(root + "campos.txt");
  host.EndProgram();
}

void Installer::WriteRecord() {
  InstallValues& v = *values_;
  InstallHost& host = *host_;
  v.config_record = RebuildConfigRecord(v.config_record, v.company_name);
  host.ShowOccurrence(kUpdatingConfig);
  host.ShowOccurrence(Text(kUpdatingConfig) + "..");
  host.ShowOccurrence(Text(kUpdatingConfig) + "....");
  const bool created = WriteConfigRecord(fs_, JoinPath(v.target_folder, kRecordFile), v.config_record,
                                         [&host](RecordWriteStep step) {
                                           host.ShowOccurrence(Text(kUpdatingConfig) +
                                                               (step == RecordWriteStep::kCreated ? "......"
                                                                                                  : "........"));
                                         });
  if (!created) {
    // The installed record then lacks the company name.
    CopyFileKeepDate(host, fs_, kRecordCopy, v.source_folder, v.target_folder);
    RecordIfThere(JoinPath(v.target_folder, kRecordCopy));
    return;
  }
  RecordIfThere(JoinPath(v.target_folder, kRecordFile));
  // The installation set remembers the company name; a read-only set is
  // normal, and the copy tells the user itself.
  CopyFileKeepDate(host, fs_, kRecordCopy, v.target_folder, v.source_folder);
}

void Installer::RestoreArchives() {
  InstallValues& v = *values_;
  host_->ShowOccurrence(kUpdatingProgram);
  const Text archives[] = {JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK"),
                           JoinPath(v.source_folder, "fire2.BCK")};
  // One bar for both archives, from their headers' totals.
  progress_total_ = 0;
  progress_before_ = 0;
  for (const Text& archive : archives) progress_total_ += ArchiveTotalSize(fs_, archive);
  host_->ShowProgress(0, progress_total_);
  for (const Text& archive : archives) {
    archive_ = archive;
    host_->Log().Line("Arquivo de backup aberto: " + archive);
    restorer_.Restore(archive_, v.target_folder);
    progress_before_ += restorer_.done_size();
  }
  host_->ShowProgress(progress_total_, progress_total_);
  archive_.clear();
}

void Installer::MoveLanguageFiles() {
  const Text& target = values_->target_folder;
  if (!fs_.FileExists(JoinPath(target, "fbintl.dll"))) return;
  const Text intl = JoinPath(target, "intl");
  CopyFileKeepDate(*host_, fs_, "fbintl.dll", target, intl);
  CopyFileKeepDate(*host_, fs_, "fbintl.conf", target, intl);
  for (const char* name : {"fbintl.dll", "fbintl.conf"}) {
    RecordIfThere(JoinPath(intl, name));
    if (fs_.RemoveFile(JoinPath(target, name))) written_->Removed(JoinPath(target, name));
  }
}

void Installer::RunOrderingTool() {
  const Text& target = values_->target_folder;
  fs_.SetCurrentDir(target);
  std::unique_ptr<StartedProgram> program = shell_.StartHidden("Ordem.exe", target);
  // While the started tool runs there is an Ordem process for sure: sleep on
  // it and on the window's messages, and let the window paint. Then, or when
  // the shell gave no process, count the Ordem processes by name until none
  // is left, pausing between the counts.
  for (;;) {
    if (program) {
      if (shell_.Wait(program.get(), wait_slice_ms)) program.reset();
      host_->ProcessMessages();
      continue;
    }
    if (CountOrdemProcesses(processes_) == 0) break;
    shell_.Wait(nullptr, wait_slice_ms);
    host_->ProcessMessages();
  }
}

void Installer::AskForDisk1() {
  const Text setup = JoinPath(values_->source_folder, "setup.exe");
  while (!fs_.FileExists(setup)) {
    if (host_->Ask(Question::kDiskOneAgain, kInsertDisk1 + DriveLetterClosed(), kInstallationCaption)) continue;
    // Nobody to bring the disk: nothing more is read from it.
    if (!host_->AsksQuestions()) return;
    Cancel();
  }
}

void Installer::EnableUninstall(RegistryWriter& registry, Text uninstaller_program) {
  registry_ = &registry;
  uninstaller_program_ = std::move(uninstaller_program);
}

void Installer::RecordIfThere(const Text& file) {
  if (written_ && fs_.FileExists(file)) written_->Written(file);
}

void Installer::WriteUninstallData() {
  if (registry_ == nullptr) return;
  UninstallDataResult result =
      qs::WriteUninstallData(fs_, *registry_, uninstaller_program_, *values_, *written_, host_->Log());
  for (const StepFailure& failure : result.failures) {
    host_->ShowInformation(failure.subject + ": " + failure.error);
  }
}

bool Installer::OnRestoreProgress(const Text& file_name, bck::Percentage) {
  if (host_ == nullptr) return true;
  host_->ShowOccurrence(kInstallingFile + file_name);
  host_->ShowProgress(progress_before_ + restorer_.done_size(), progress_total_);
  return true;
}

bool Installer::OnNeedVolume(uint16_t disk) {
  if (host_ == nullptr) return true;
  // The volume this restore needs, of whichever archive it is.
  const Text volume = bck::VolumeName(archive_, disk);
  if (fs_.FileExists(volume)) {
    host_->Log().Line("Volume aberto: " + volume);
    return true;
  }
  if (host_->Ask(Question::kNextDisk, kInsertDisk + DriveLetterClosed(), kInstallationCaption)) return true;
  // Nobody to bring the disk: the volume is missing, the restore stops.
  if (!host_->AsksQuestions()) {
    host_->Log().Line("Volume ausente: " + volume);
    return false;
  }
  Cancel();
  return false;
}

void Installer::Cancel() {
  host_->ShowInformation(kInstallationCancelled);
  host_->EndProgram();
}

Text Installer::DriveLetterClosed() const {
  const Text& source = values_->source_folder;
  Text closed;
  if (!source.empty()) closed += source[0];
  closed += '>';
  return closed;
}

}  // namespace qs
