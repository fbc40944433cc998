#include "assist/install.h"

#include "assist/record.h"
#include "backup/volume_name.h"
#include "common/filecopy.h"

namespace qs {

using namespace install_text;

namespace {

const char kRecordFile[] = "SYSARQ.DB";
const char kRecordCopy[] = "sysarq.db";

}  // namespace

Installer::Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes, bck::BackupBoxes* boxes)
    : fs_(fs), shell_(shell), processes_(processes), BF(fs) {
  BF.mode = bck::RestoreMode::kAll;
  BF.full_path = false;
  BF.boxes = boxes;
  BF.on_progress = [this](const Text& name, bck::Percentage percent) { return BFProgress(name, percent); };
  BF.on_need_disk = [this](uint16_t disk) { return BFNeedDisk(disk); };
  BF.process_messages = [this] {
    if (host_ != nullptr) host_->ProcessMessages();
  };
}

void Installer::Instalar(InstallValues& values, InstallHost& host) {
  values_ = &values;
  host_ = &host;
  const Text root = values.TargetFolder.substr(0, 3);

  host.DisableNavigation();
  host.ShowOccurrence(kStarting);
  WriteRecord();

  CopyFileKeepDate(host, fs_, "config.exe", values.SourceFolder, values.TargetFolder);
  fs_.SetCurrentDir(values.TargetFolder);

  RestoreArchives();
  MoveLanguageFiles();

  host.ShowOccurrence(Text(kChecking) + Text(10, '.'));
  CopyFileKeepDate(host, fs_, "campos.txt", values.SourceFolder, root);
  RunOrderingTool();
  if (fs_.FileExists(root + "campos.txt")) fs_.RemoveFile(root + "campos.txt");
  fs_.SetCurrentDir(root);
  host.ShowOccurrence(Text(kChecking) + Text(12, '.'));

  AskForDisk1();
  fs_.SetCurrentDir(values.TargetFolder);

  CreateProgramGroup(host, shell_, fs_, values);
  CreateDesktopShortcut(host, shell_, values);
  host.ShowInformation(kSucceeded);
  if (fs_.FileExists(root + "campos.txt")) fs_.RemoveFile(root + "campos.txt");
  host.EndProgram();
}

void Installer::WriteRecord() {
  InstallValues& v = *values_;
  InstallHost& host = *host_;
  v.ConfigRecord = RebuildConfigRecord(v.ConfigRecord, v.CompanyName);
  host.ShowOccurrence(kUpdatingConfig);
  host.ShowOccurrence(Text(kUpdatingConfig) + "..");
  host.ShowOccurrence(Text(kUpdatingConfig) + "....");
  const bool created = WriteConfigRecord(fs_, v.TargetFolder + "\\" + kRecordFile, v.ConfigRecord,
                                         [&host](RecordWriteStep step) {
                                           host.ShowOccurrence(Text(kUpdatingConfig) +
                                                               (step == RecordWriteStep::kCreated ? "......"
                                                                                                  : "........"));
                                         });
  if (!created) {
    // The installed record then lacks the company name.
    CopyFileKeepDate(host, fs_, kRecordCopy, v.SourceFolder, v.TargetFolder);
    return;
  }
  // The installation set remembers the company name; a read-only set is
  // normal, and the copy tells the user itself.
  try {
    CopyFileKeepDate(host, fs_, kRecordCopy, v.TargetFolder, v.SourceFolder);
  } catch (const std::exception&) {
  }
}

void Installer::RestoreArchives() {
  InstallValues& v = *values_;
  host_->ShowOccurrence(kUpdatingProgram);
  BF.mode = bck::RestoreMode::kAll;
  archive_ = v.SourceFolder + "\\" + TrimRightSpaces(v.SystemName) + ".BCK";
  BF.Restore(archive_, v.TargetFolder);
  BF.mode = bck::RestoreMode::kAll;
  archive_ = v.SourceFolder + "\\fire2.BCK";
  BF.Restore(archive_, v.TargetFolder);
  archive_.clear();
}

void Installer::MoveLanguageFiles() {
  const Text& target = values_->TargetFolder;
  if (!fs_.FileExists(target + "\\fbintl.dll")) return;
  const Text intl = target + "\\intl";
  CopyFileKeepDate(*host_, fs_, "fbintl.dll", target, intl);
  CopyFileKeepDate(*host_, fs_, "fbintl.conf", target, intl);
  fs_.RemoveFile(target + "\\fbintl.dll");
  fs_.RemoveFile(target + "\\fbintl.conf");
}

void Installer::RunOrderingTool() {
  const Text& target = values_->TargetFolder;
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
  const Text setup = values_->SourceFolder + "\\setup.exe";
  while (!fs_.FileExists(setup)) {
    if (!host_->AskConfirmation(kInsertDisk1 + DriveLetterClosed(), kCaption)) Cancel();
  }
}

bool Installer::BFProgress(const Text& Filename, bck::Percentage) {
  if (host_ != nullptr) host_->ShowOccurrence(kInstallingFile + Filename);
  return true;
}

bool Installer::BFNeedDisk(uint16_t DiskID) {
  if (host_ == nullptr) return true;
  // The volume this restore needs, of whichever archive it is.
  if (fs_.FileExists(bck::VolumeName(archive_, DiskID))) return true;
  if (!host_->AskConfirmation(kInsertDisk + DriveLetterClosed(), kCaption)) Cancel();
  return true;
}

void Installer::Cancel() {
  host_->ShowInformation(kCancelled);
  host_->EndProgram();
}

Text Installer::DriveLetterClosed() const {
  const Text& source = values_->SourceFolder;
  Text closed;
  if (!source.empty()) closed += source[0];
  closed += '>';
  return closed;
}

}  // namespace qs
