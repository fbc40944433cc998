// What the end of an installation leaves so that it can be undone, apart
// from the list of its files: the uninstaller (a copy of setup.exe) and the
// system's entry in Windows' list of installed programs (the key under
// kUninstallKeyParent, its values, writing, updating and moving it).
//
// The entry's values are computed here as plain values from the
// installation's values and list; writing goes through the RegistryWriter
// and FileSystem given. Each failure is a StepFailure (kUninstallData for
// the files, kUninstallEntry for the key) with the system's text, logged
// to the StepLog given; nothing is shown. A half-written key is removed.
#ifndef QS_ASSIST_UNINSTALL_ENTRY_H_
#define QS_ASSIST_UNINSTALL_ENTRY_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "assist/installed_files.h"
#include "assist/outcome.h"
#include "assist/step_log.h"
#include "assist/values.h"
#include "common/fs.h"
#include "common/registry.h"
#include "common/text.h"

namespace qs {

// The values of the system's key under
// HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall.
struct UninstallRegistration {
  Text key_name;          // "Quentaro <SystemName>"
  Text display_name;      // the record's title, or the system's name when it has none
  Text publisher;         // "Quentaro Ltda."
  Text install_location;  // the target folder
  Text display_icon;      // "<target>\<SystemName>.exe,0"
  // The system program's file version ("1.2.3.4") when it has a version
  // resource, else its date "YYYY.MM.DD"; empty when neither is known.
  Text display_version;
  Text install_date;      // "YYYYMMDD", the day of the installation; empty when unknown
  Text uninstall_string;  // the uninstaller's path in double quotes
  Text quiet_uninstall_string;  // the same with " /VERYSILENT /SUPPRESSMSGBOXES"
  uint32_t estimated_size_kib = 0;  // the listed files' sizes, rounded up
  bool no_modify = true;
  bool no_repair = true;
};

// `values` after the installation (the record scrambled); `program_date` the
// date of <target>\<SystemName>.exe (kNoDosTime when unknown), `program_version`
// its file version (empty when it has none), which wins over the date.
// The uninstaller's commands are those of <target>\kUninstallerName until
// SetUninstaller names another.
UninstallRegistration MakeUninstallRegistration(const InstallValues& values, const FileList& list,
                                                DosTime program_date, const Text& program_version = Text());
void SetUninstaller(UninstallRegistration& entry, const Text& uninstaller);

// The uninstaller is setup.exe itself: the installation leaves a copy of
// the program as kUninstallerName, and the program started under that name
// uninstalls. The copy that removes the uninstaller's file after it ended
// is kUninstallerName in a folder of its own (earlier versions made it in
// the temporary folder as "Des????.tmp": kRemovalCopyPrefix, then what the
// system adds) and is the uninstaller too. Whether the program
// whose file is `program_file` (a path or a bare name) runs as the
// uninstaller; letter case does not matter.
inline constexpr char kRemovalCopyPrefix[] = "Des";
bool RunsAsUninstaller(const Text& program_file);

// Where the system's key lives below its root.
inline constexpr char kUninstallKeyParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
Text UninstallKeyPath(const Text& key_name);
// The key's values in the order they are written: DisplayName, Publisher,
// InstallLocation, DisplayIcon, DisplayVersion (only when known),
// UninstallString, QuietUninstallString, EstimatedSize, NoModify, NoRepair.
std::vector<RegistryValue> UninstallValues(const UninstallRegistration& entry);

// Writes the key under HKLM, for every user of the machine, as Windows'
// list of installed programs expects of a program installed below C:\. A
// user who may not write HKLM (access denied) gets the key under HKCU: the
// entry then shows in that user's list only, which is where a program
// installed without an administrator belongs. Any other failure, or HKCU
// failing as well, gives the error; a half-written key is removed.
std::variant<RegistryRoot, RegistryError> RegisterUninstallEntry(RegistryWriter& registry,
                                                                const UninstallRegistration& entry);

// What the end of a successful installation leaves so that it can be undone:
// the uninstaller (`program`, its bytes) as <target>\kUninstallerName, the
// list of the files written (the uninstaller among them) as kFileListName,
// then the key. The key is only written when the two files are in place: an
// entry whose uninstaller is missing could only fail. Each failure is
// reported as kUninstallData (the files) or kUninstallEntry (the key) with
// the system's text, and logged; `log` gets one line per step.
struct UninstallDataResult {
  std::vector<StepFailure> failures;
  std::optional<RegistryRoot> registered_under;
};
// `install_date` is the entry's InstallDate ("YYYYMMDD"; none when empty).
// The two files (WriteUninstallFiles), then the key (RegisterUninstall).
UninstallDataResult WriteUninstallData(FileSystem& fs, RegistryWriter& registry, const Text& program,
                                       const InstallValues& values, InstallationRecord& record, StepLog& log,
                                       const Text& install_date = Text());

// The uninstall data's files, the one place where they are written: the
// uninstaller, then the list of the files written (the uninstaller among
// them). `will_write`, when given, is told of each file before its first
// byte and may refuse it (it then has the failure). The failures, logged.
std::vector<StepFailure> WriteUninstallFiles(FileSystem& fs, const Text& program, const Text& target,
                                             InstallationRecord& record, StepLog& log,
                                             const std::function<bool(const Text&)>& will_write = nullptr);
// The system's key, for the files of `list`; the failure, logged, when it
// cannot be written; `registered_under`, when given, gets the root.
std::optional<StepFailure> RegisterUninstall(FileSystem& fs, RegistryWriter& registry, const InstallValues& values,
                                             const FileList& list, StepLog& log, const Text& install_date,
                                             std::optional<RegistryRoot>* registered_under = nullptr);

// The uninstaller and its list in the target folder (this installation's,
// written there within its transaction, or an earlier version's) go to
// `folder`, the uninstall folder: `program` (this program's bytes: the file
// in the target is not copied, any user may have changed it) and the list,
// which then names the target, are written there, the system's key in the
// list of installed programs starts it there, and the two files leave the
// target. Nothing changes where there is no uninstaller in the target, no
// readable list beside it, or `folder` is empty or the target itself. Where
// `folder` cannot be written (no administrator's rights) the log says so and
// the target's uninstaller stays as it was. True when it was moved.
bool MoveUninstaller(FileSystem& fs, RegistryWriter& registry, const Text& program, const Text& target,
                     const Text& folder, StepLog& log);

}  // namespace qs

#endif  // QS_ASSIST_UNINSTALL_ENTRY_H_
