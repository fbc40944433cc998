// The installation sequence: everything the wizard does after the user has
// confirmed the company name on page 2, and the archive component's two events.
//
// Install writes the record, copies the maintenance program, restores the
// system's and the database engine's archives, moves the engine's language
// files, runs the file-ordering tool and waits for it, asks for disk 1 again,
// registers the system with the shell and ends the program. It reports each
// step on the status line and never returns to the wizard: it ends through
// InstallHost::EndProgram, or an error it does not handle (a record that cannot
// be written, an unreadable archive header, no shell-link object) leaves it
// for the wizard's general error report.
//
// The Installer holds references to its platform pieces; they must outlive it.
#ifndef QS_ASSIST_INSTALL_H_
#define QS_ASSIST_INSTALL_H_

#include <cstdint>
#include <memory>

#include "assist/install_host.h"
#include "assist/process_watch.h"
#include "assist/shell.h"
#include "assist/uninstall.h"
#include "assist/values.h"
#include "assist/wizard.h"
#include "backup/restorer.h"
#include "common/fs.h"
#include "common/text.h"
#include "assist/texts.h"

namespace qs {

class Installer : public InstallSequence {
 public:
  // `boxes` shows the archive component's error box (may be null: the
  // component's report is then dropped).
  Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes, bck::BackupBoxes* boxes);

  void Install(InstallValues& values, InstallHost& host) override;

  // A successful installation leaves `uninstaller_program` (the
  // uninstaller's bytes) and the list of the files it wrote in the target
  // folder and registers the system in Windows' list of installed programs
  // through `registry` (which must outlive the installer). Without this call
  // nothing of it is written.
  void EnableUninstall(RegistryWriter& registry, Text uninstaller_program);
  // The files written so far by the running or last installation.
  const InstallationRecord* written_files() const { return written_.get(); }

  // The archive restorer's events while Install restores; both answer
  // whether the restore goes on.
  bool OnRestoreProgress(const Text& file_name, bck::Percentage percent);
  bool OnNeedVolume(uint16_t disk);

  // The longest the wait for the ordering tool sleeps between two counts of
  // its processes; it wakes earlier when the tool ends or the window has
  // messages.
  uint32_t wait_slice_ms = 200;

 private:
  void WriteRecord();
  void RestoreArchives();
  void MoveLanguageFiles();
  void RunOrderingTool();
  void AskForDisk1();
  // Leaves what the uninstaller needs and registers the system.
  void WriteUninstallData();
  // Lists `file` among the files written when it is there.
  void RecordIfThere(const Text& file);
  // Tells the user the installation was cancelled and ends the program.
  void Cancel();
  // The source drive's letter and ">", closing the prompts' "<".
  Text DriveLetterClosed() const;

  FileSystem& fs_;
  ShellPlatform& shell_;
  ProcessList& processes_;
  bck::ArchiveRestorer restorer_;
  // Set while Install runs.
  InstallValues* values_ = nullptr;
  InstallHost* host_ = nullptr;
  // The first volume of the archive being restored.
  Text archive_;
  // The files this installation wrote into the target folder.
  std::unique_ptr<InstallationRecord> written_;
  RegistryWriter* registry_ = nullptr;
  Text uninstaller_program_;
  // The progress bar: both archives' total size, and what the archives
  // restored before the current one decoded.
  int64_t progress_total_ = 0;
  int64_t progress_before_ = 0;
};


}  // namespace qs

#endif  // QS_ASSIST_INSTALL_H_
