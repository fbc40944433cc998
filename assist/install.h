// The installation sequence: everything the wizard does after the user has
// confirmed the company name on page 2, and the archive component's two events.
//
// Install checks the installation set, prepares the target folder, writes the
// record, copies the maintenance program, restores the system's and the
// database engine's archives, moves the engine's language files, runs the
// file-ordering tool and waits for it, asks for disk 1 again and registers
// the system with the shell. It reports each step on the status line and
// every failure in the run's InstallOutcome, shows the closing message and
// returns the outcome's exit code: the program then ends. Every step also
// writes its line into the host's log. A window that goes away meanwhile
// (InstallHost::WindowGone) ends the steps where they are: what was done is
// taken back, nothing more is shown, and the exit code is returned the same.
//
// A reinstallation sets the previous installation aside and keeps the
// customer's files (assist/target_transaction.h): their dated folder is named
// in the closing message and the log. A field list campos.txt that the
// customer keeps at the root of the target drive is moved aside while the
// ordering tool runs and put back afterwards; the record of the changes
// names it too, so that a run cut short is recovered by the next one.
//
// A set on floppies is read disk by disk (assist/volume_dialogue.h): after
// the system archive's last volume disk 1 is asked for again, by name, until
// its first volume is in the drive, before the engine's archive and the
// field list (which lie on it) are looked for.
//
// Before anything on the target is touched the set is checked
// (assist/set_check.h). A failed check changes nothing.
//
// The Installer holds references to its platform pieces; they must outlive it.
#ifndef QS_ASSIST_INSTALL_H_
#define QS_ASSIST_INSTALL_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "assist/field_list_at_root.h"
#include "assist/install_host.h"
#include "assist/install_log.h"
#include "assist/installed_files.h"
#include "assist/uninstall_entry.h"
#include "assist/journal.h"
#include "assist/open_programs.h"
#include "assist/ordering_tool.h"
#include "assist/outcome.h"
#include "assist/process_watch.h"
#include "assist/set_check.h"
#include "assist/shell.h"
#include "assist/target_transaction.h"
#include "assist/texts.h"
#include "assist/values.h"
#include "assist/volume_dialogue.h"
#include "assist/wizard.h"
#include "backup/restorer.h"
#include "common/installation_lock.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// Where the uninstaller goes and what it registers (Installer::EnableUninstall).
struct UninstallSetup {
  RegistryWriter* registry = nullptr;  // null: no uninstall data at all
  Text program;                        // the uninstaller's bytes
  Text program_files;
  // Where the last installation left the uninstaller and the list.
  Text folder;
  // The system's entry was in the list of installed programs before.
  bool entry_existed = false;
};

// How an installation runs, as the program's entry point (from its command
// line) and the tests set it before Install.
struct InstallSettings {
  // The longest the wait for the ordering tool sleeps between two counts of
  // its processes; it wakes earlier when the tool ends or the window has
  // messages.
  uint32_t wait_slice_ms = 200;
  // False: no Program Manager group and no desktop shortcut (/NOICONS).
  bool create_icons = true;
  // Program Manager is asked for the group and its items (the wizard); a
  // silent run makes them directly, so that no window opens.
  bool use_progman = true;
  // Whose Start menu and desktop get the shortcuts (/ALLUSERS,
  // /CURRENTUSER); unset: chosen by the account that runs the installation.
  std::optional<ShortcutScope> shortcut_scope;
  // How long each Program Manager command is awaited.
  uint32_t progman_timeout_ms = 10000;
  // The local time that dates the folder of the customer's kept files.
  Clock clock = LocalTimeNow;
  // The machine's programs: those open in the target folder are settled
  // before anything there changes (assist/open_programs.h). Null: not
  // looked for.
  ProgramControl* open_programs = nullptr;
  OpenProgramsPolicy open_programs_policy;
  // One ordering step at a time on the machine: held (under
  // kFieldListLockName) from the moment the customer's campos.txt at the
  // drive's root is set aside until it is back, so that two installations of
  // different systems never see each other's field list. Another
  // installation's step is waited for, up to field_list_wait_ms; then the
  // run ends with exit code 6 and is taken back. Null: no lock.
  InstallationLock* field_list_lock = nullptr;
  uint32_t field_list_wait_ms = 10 * 60 * 1000;
  // The vendor's signature over the set, judged by the set check
  // (assist/set_check.h). Without a verifier: not looked at.
  SetSigning signing;
};

class Installer : public InstallSequence {
 public:
  Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes);

  // The whole installation; returns the outcome's exit code once it has
  // ended (after the closing message, unless the window went away).
  ExitCode Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) override;

  // A successful installation leaves `uninstaller_program` (the
  // uninstaller's bytes) and the list of the files it wrote in the target
  // folder and registers the system in Windows' list of installed programs
  // through `registry` (which must outlive the installer). Without this call
  // nothing of it is written. Once the installation is in place, the
  // uninstaller and the list go to the uninstall folder under
  // `program_files` (UninstallFolder, MoveUninstaller), where only
  // administrators write; they stay in the target when it is empty or
  // cannot be written.
  void EnableUninstall(RegistryWriter& registry, Text uninstaller_program, Text program_files = Text());
  RegistryWriter* Registry() override { return uninstall_.registry; }
  // An uninstaller in the target of an installation that a recovery put back
  // or finished goes to the uninstall folder, as after a take-back.
  void Recovered(const Text& target, StepLog& log) override;
  // Where the last installation left the uninstaller and the list; empty
  // when it left none.
  const Text& uninstall_folder() const { return uninstall_.folder; }
  // The files written so far by the running or last installation.
  const InstallationRecord* written_files() const { return record_.get(); }

  InstallSettings settings;

 private:
  // The steps in their order, until one fails or all are done.
  void RunSteps();
  // The set check (assist/set_check.h): its failures into the outcome.
  bool CheckSet();
  // The programs open in the target folder settled (assist/open_programs.h).
  bool SettleOpenPrograms();
  bool PrepareTarget();
  bool WriteRecord();
  // The record with the company name back into the installation set, once
  // the installation is in place.
  void WriteRecordBack();
  // config.exe into the target folder, which becomes the current folder.
  bool CopyMaintenanceProgram();
  bool RestoreArchives();
  void Restore(const Text& archive, const ArchiveCheck& list);
  // The restorer's progress: the status line and the bar.
  bool OnRestoreProgress(const Text& file_name, bck::Percentage percent);
  bool MoveLanguageFiles();
  bool RunOrderingToolWithFieldList();
  void AskForDisk1();
  // The Program Manager group, its items and the desktop shortcut, unless
  // they are not wanted (/NOICONS).
  void CreateShellEntries();
  // Before the commit: the uninstaller and the list of the files written,
  // and the system's entry in the list of installed programs when it has
  // none yet. False when the files cannot be written (the installation is
  // then taken back).
  bool WriteUninstallData();
  // Right after the commit: an entry that was there already brought up to
  // date, then the uninstaller and its list moved to the uninstall folder.
  void MoveUninstallData();
  // After the shortcuts: they join the list.
  void CompleteUninstallData();
  // Adds `shortcuts` to the uninstall list, wherever it lies now; false
  // (with the text for the user in `error`) when the list could not be
  // written. Nothing to do without uninstall data.
  bool ListShortcuts(const std::vector<Text>& shortcuts, Text* error = nullptr);
  // Writes the system's Uninstall entry; a failure is told, and takes
  // nothing back.
  void RegisterEntry();
  // Where the uninstall list lies now: the uninstall folder once it has
  // moved there, the target before (or when it could not move).
  Text UninstallListFolder() const;
  // The system's key below the root, and today as the entry's InstallDate.
  Text EntryKey() const;
  Text InstallDate() const;
  // Lists `file` among the files written when it is there.
  void RecordIfThere(const Text& file);
  // The new installation's files are in place: the previous one's go; a
  // language file the engine's archive lacked is told now.
  void Commit();
  // Takes back what the installation did (assist/target_transaction.h),
  // once the ordering tool has ended and the field list is back.
  void Undo();
  // Undo unless committed, the closing message; returns the exit code.
  ExitCode Finish();
  // The run is over: its exit code.
  ExitCode End();
  void Fail(InstallStep step, const Text& subject, const Text& error) { run_.Fail(step, subject, error); }
  bool Failed() const { return !run_.outcome->succeeded(); }
  // The source drive's letter (empty without a source).
  Text DriveLetter() const;

  FileSystem& fs_;
  ShellPlatform& shell_;
  bck::ArchiveRestorer restorer_;
  // Set while Install runs.
  InstallValues* values_ = nullptr;
  InstallRun run_;
  InstallStep step_ = InstallStep::kCheckSet;
  // What the set check learnt of the archives.
  SetCheck set_;
  // The disk prompts and volume checks of the restore.
  std::optional<VolumeDialogue> volumes_;
  // What the installation changes in the target folder.
  std::optional<TargetTransaction> target_;
  // The files this installation wrote into the target folder, for the
  // uninstaller.
  std::unique_ptr<InstallationRecord> record_;
  UninstallSetup uninstall_;
  // The progress bar: both archives' total size, and what the archives
  // restored before the current one decoded.
  struct {
    int64_t total = 0;
    int64_t before = 0;
  } progress_;
  // The ordering tool: nothing is taken back while it may still run.
  OrderingToolRun ordering_tool_;
  // The field list at the drive's root (assist/field_list_at_root.h).
  std::optional<FieldListAtRoot> field_list_;
  // A language file that the engine's archive did not hold (in intl, where it
  // belongs): a failure told once the installation is in place, which it
  // does not take back.
  Text missing_language_file_;
  bool committed_ = false;
  // The steps are over: a window gone from now on ends nothing.
  bool ending_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_H_
