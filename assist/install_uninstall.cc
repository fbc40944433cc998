// The installation's uninstall data: the uninstaller and the list of the
// files written, and the system's entry in the list of installed programs.
#include "assist/install.h"

#include "assist/install_log.h"
#include "assist/texts.h"

namespace qs {

using namespace texts;

void Installer::EnableUninstall(RegistryWriter& registry, Text uninstaller_program, Text program_files) {
  uninstall_.registry = &registry;
  uninstall_.program = std::move(uninstaller_program);
  uninstall_.program_files = std::move(program_files);
}

void Installer::Recovered(const Text& target, StepLog& log) {
  if (uninstall_.registry == nullptr) return;
  MoveUninstaller(fs_, *uninstall_.registry, uninstall_.program, target,
                  UninstallFolder(uninstall_.program_files, FileNamePart(target)), log);
}

Text Installer::EntryKey() const { return UninstallKeyPath("Quentaro " + values_->system_name); }

Text Installer::InstallDate() const {
  const LocalTime today = LocalTimeNow();
  return PadNumberLeft(today.year, 4, "0") + PadNumberLeft(today.month, 2, "0") + PadNumberLeft(today.day, 2, "0");
}

void Installer::RegisterEntry() {
  if (auto failure =
          RegisterUninstall(fs_, *uninstall_.registry, *values_, record_->list(), run_.host->Log(), InstallDate())) {
    Fail(failure->step, failure->subject, failure->error);
  }
}

Text Installer::UninstallListFolder() const {
  return uninstall_.folder.empty() ? values_->target_folder : uninstall_.folder;
}

bool Installer::WriteUninstallData() {
  step_ = InstallStep::kUninstallData;
  if (uninstall_.registry == nullptr) return true;
  for (const StepFailure& failure :
       qs::WriteUninstallFiles(fs_, uninstall_.program, values_->target_folder, *record_, run_.host->Log(),
                               [this](const Text& file) { return target_->WillWrite(file); })) {
    Fail(failure.step, failure.subject, failure.error);
  }
  if (Failed()) return false;
  // An entry of the system's that is there already names this uninstaller:
  // it is brought up to date once the installation is in place. A new one
  // is made now, in the record first, and taken back with the installation.
  const Text key = EntryKey();
  uninstall_.entry_existed = uninstall_.registry->KeyExists(RegistryRoot::kLocalMachine, key) ||
                             uninstall_.registry->KeyExists(RegistryRoot::kCurrentUser, key);
  if (uninstall_.entry_existed) return true;
  if (Status noted = target_->journal().Note(Fact::kNewEntry); !noted) {
    Fail(InstallStep::kUninstallEntry, key, Explained(kJournalNotWritten, noted.text()));
    return false;
  }
  // An entry that cannot be written leaves the installation whole: told.
  RegisterEntry();
  return true;
}

void Installer::MoveUninstallData() {
  step_ = InstallStep::kUninstallData;
  if (uninstall_.registry == nullptr) return;
  if (uninstall_.entry_existed) RegisterEntry();
  // The uninstaller and its list go where only administrators write; the
  // entry's commands follow them.
  const Text& target = values_->target_folder;
  uninstall_.folder = fs_.FileExists(JoinPath(target, kFileListName)) ? target : Text();
  if (MoveUninstaller(fs_, *uninstall_.registry, uninstall_.program, target, target_->uninstall_folder,
                      run_.host->Log())) {
    uninstall_.folder = target_->uninstall_folder;
  }
}

bool Installer::ListShortcuts(const std::vector<Text>& shortcuts, Text* error) {
  if (uninstall_.registry == nullptr || shortcuts.empty()) return true;
  // The shortcuts made after the commit join the list, wherever it is now.
  const Text folder = UninstallListFolder();
  auto read = ReadFileList(fs_, folder);
  FileList* list = std::get_if<FileList>(&read);
  if (list != nullptr) {
    for (const Text& shortcut : shortcuts) list->AddShortcut(shortcut);
  }
  const Status written = list == nullptr ? std::get<FileListError>(read).status : WriteFileList(fs_, folder, *list);
  if (list != nullptr && written) return true;
  const Text path = JoinPath(folder, kFileListName);
  if (error != nullptr) *error = written.text().empty() ? Text(kCannotWriteFile) + path : written.text();
  return false;
}

void Installer::CompleteUninstallData() {
  step_ = InstallStep::kUninstallData;
  // Each shortcut was listed before it was made; the list is written once
  // more with all that were made, and a failure is told here.
  Text error;
  if (!ListShortcuts(record_->list().shortcuts(), &error)) {
    Fail(InstallStep::kUninstallData, JoinPath(UninstallListFolder(), kFileListName), error);
  }
}

}  // namespace qs
