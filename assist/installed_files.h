// What an installation leaves to undo itself, and what undoing it removes.
//
// The installation lists every file it wrote in the target folder (relative
// paths, sizes, dates) in kFileListName. The uninstaller reads the list and
// removes exactly the listed files that are still as the installation wrote
// them. A listed file that was changed since (another size or date) is kept
// and reported, as are the files the system created afterwards (its data):
// nothing the user may still need is removed. The entry in Windows' list of
// installed programs is computed here as plain values; writing it to the
// registry, removing emptied folders and the shell items is the platform's.
// Everything goes through the FileSystem it is given; nothing is shown.
#ifndef QS_ASSIST_INSTALLED_FILES_H_
#define QS_ASSIST_INSTALLED_FILES_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "assist/outcome.h"
#include "assist/step_log.h"
#include "assist/texts.h"
#include "assist/values.h"
#include "common/fs.h"
#include "common/registry.h"
#include "common/text.h"

namespace qs {

// The list of installed files and the uninstaller, in the uninstall folder.
inline constexpr char kFileListName[] = "Desinstalar.lst";
inline constexpr char kUninstallerName[] = "Desinstalar.exe";

// Where an installation leaves its uninstaller and their list: where only
// administrators write, <program_files>\Quentaro\<SystemName> (the
// uninstaller runs with the administrator's rights, and every user may write
// in the target folder). Empty when `program_files` is: they then stay in the
// target folder, as they do where the installation cannot write there (not
// run as an administrator).
Text UninstallFolder(const Text& program_files, const Text& system_name);

// One file the installation wrote, as it was written.
struct InstalledFile {
  Text path;  // relative to the target folder, "\" between folders
  int64_t size = 0;
  DosTime written = kNoDosTime;
};

// The stored list. Windows-1252 text, CR LF after each line: the first line
// is kFileListHeader, then one line per file: the size in decimal, a tab, the
// date "YYYY-MM-DD HH:MM:SS", a tab, the relative path; then one line per
// shortcut the installation made outside the target (the group's items it
// made itself, the desktop shortcut): kShortcutLinePrefix, then the
// shortcut's full path.
inline constexpr char kFileListHeader[] = "Quentaro Setup: arquivos instalados 1";
inline constexpr char kShortcutLinePrefix[] = "atalho\t";
// A list kept outside the target folder names it on a line of its own:
// kTargetLinePrefix, then the folder's full path.
inline constexpr char kTargetLinePrefix[] = "pasta\t";

class FileList {
 public:
  // Adds a file, or replaces the entry of the same path (letters compared
  // without case, as Windows names them) so that the last write counts.
  void Add(const InstalledFile& file);
  // Looks at <target>\<path> as it is now and adds it. False when the file
  // cannot be opened or its date read (nothing is added).
  bool AddWritten(FileSystem& fs, const Text& target, const Text& path);
  // Drops the entry of `path` (a file the installation moved elsewhere).
  void Remove(const Text& path);
  // A shortcut file (full path) the installation made outside the target.
  void AddShortcut(const Text& file);

  // The target folder, for a list kept outside it; empty for a list in it.
  void SetTarget(const Text& folder) { target_ = folder; }
  const Text& target() const { return target_; }

  const std::vector<InstalledFile>& files() const { return files_; }
  const std::vector<Text>& shortcuts() const { return shortcuts_; }
  // The sum of the sizes.
  int64_t TotalSize() const;

 private:
  std::vector<InstalledFile> files_;
  std::vector<Text> shortcuts_;
  Text target_;
  std::map<Text, size_t> index_;  // path in upper case -> position in files_
};

// The text of the stored list.
Text FormatFileList(const FileList& list);

struct FileListError {
  size_t line;  // 1-based; 0 for the file as a whole
  Text reason;
  Status status = Status();  // the system's failure when the file could not be opened or read
};

// Reads the stored list. A list with any line out of form is refused as a
// whole: a damaged list could otherwise name files outside the target
// folder. A path must be relative and stay inside the folder: not empty, no
// drive, no leading "\" or "/", no "." or ".." part, no empty part, no ":",
// no control character. A shortcut's path must be a full one on a drive
// ("C:\\..."), end in ".lnk" and hold no "." or ".." part: the uninstaller
// still removes it only when it starts a program of the target folder. The
// target's line, at most one, must hold a full path on a drive without "."
// or ".." parts.
std::variant<FileList, FileListError> ParseFileList(const Text& bytes);
// ParseFileList of <folder>\kFileListName; a list that cannot be read gives
// an error with line 0.
std::variant<FileList, FileListError> ReadFileList(FileSystem& fs, const Text& folder);
// The list of the installation in `target`: the one in `uninstall_folder`
// when it names `target`, else the one in the target folder (an earlier
// installation's, or one made without the administrator's rights).
std::variant<FileList, FileListError> ReadInstallationList(FileSystem& fs, const Text& target,
                                                           const Text& uninstall_folder);
// The folder a list read from `folder` speaks of: its target, or `folder`.
inline const Text& ListTarget(const FileList& list, const Text& folder) {
  return list.target().empty() ? folder : list.target();
}
// Writes <folder>\kFileListName anew. A failure when it cannot be written
// completely; an earlier list then stays as it was.
Status WriteFileList(FileSystem& fs, const Text& folder, const FileList& list);

// Whether the file at hand is still the one that was written: the same size
// and the same date, or a date exactly one hour apart (a daylight-saving
// change between installing and uninstalling moves every local date by one
// hour; an edit does not).
bool StillAsWritten(const InstalledFile& written, int64_t size_now, DosTime date_now);

// What an uninstall does with each file. Paths are relative to the target.
struct UninstallPlan {
  std::vector<Text> remove;   // listed and as written: removed
  std::vector<Text> changed;  // listed but changed since: kept and reported
  std::vector<Text> gone;     // listed but no longer there: nothing to do
  std::vector<Text> kept;     // in the folder but not listed (the system's data): kept and reported
  // Folders that held listed files, deepest first, the target itself ("")
  // last: removed when nothing is left in them.
  std::vector<Text> folders;
};

// Compares the list with the target folder as it is now. The list file
// itself is neither removed by the plan nor reported as kept: it goes last,
// once the files are gone.
UninstallPlan PlanUninstall(FileSystem& fs, const Text& target, const FileList& list);

struct UninstallFailure {
  Text path;    // relative to the target
  Text reason;  // Windows-1252, for the message and the log
};
// Removes the plan's files; files already gone are passed over, so that a
// run cut short is finished by another. The list file stays: the uninstaller
// removes it last. Returns the files that could not be removed. A running program cannot
// remove its own file: the uninstaller runs from a copy of itself outside
// the target folder, as other uninstallers do.
std::vector<UninstallFailure> RemoveListedFiles(FileSystem& fs, const Text& target, const UninstallPlan& plan);

// The message at the end of an uninstall: the system removed; the files
// kept in `target` (created or changed since the installation), then those
// that could not be removed, at most kMessageFiles of each list with how
// many more there were. Lines separated by CR LF.
Text UninstallMessage(const UninstallPlan& plan, const std::vector<UninstallFailure>& failures, const Text& target);
inline constexpr size_t kMessageFiles = 10;

// Whether `path` is a relative path that stays inside the folder it is
// joined to, by the rule the stored list's paths follow.
bool IsSafeRelativePath(const Text& path);

// Whether <target>\`relative`, or a folder on its way below the target, is a
// link: what is done through it would reach what it points at.
bool ReachedThroughLink(FileSystem& fs, const Text& target, const Text& relative);

// The path of `file` relative to `folder` ("intl\fbintl.dll"), letters
// compared without case; empty when `file` does not lie below `folder`.
Text PathBelow(const Text& folder, const Text& file);

// The files one installation writes into its target folder, as it writes
// them: each copy, the record and every entry the restorer put in place.
// Files outside the target (campos.txt at the drive's root, the record
// copied back into the set) are not the installation's to remove and are
// not listed.
class InstallationRecord {
 public:
  InstallationRecord(FileSystem& fs, Text target) : fs_(fs), target_(std::move(target)) {}
  // `file` (a full path) was written: listed as it is now. A file that
  // cannot be looked at afterwards is not listed. Given its `size` and the
  // `date` it was given, it is listed so, without looking at it again.
  void Written(const Text& file, int64_t size = -1, DosTime date = kNoDosTime);
  // `file` was removed or moved away by the installation itself.
  void Removed(const Text& file);
  // The shortcut file `file` (a full path, outside the target) was made.
  void Shortcut(const Text& file) { list_.AddShortcut(file); }
  const FileList& list() const { return list_; }
  const Text& target() const { return target_; }

 private:
  FileSystem& fs_;
  Text target_;
  FileList list_;
};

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

// Adds <target>\<name>, as it is now, to the list of installed files in
// `folder` (the installation's log, copied into the target after the list
// was written), the target being the one the list names. False when there is
// no readable list or it cannot be written again; the list then stays as it
// was.
bool AddToFileList(FileSystem& fs, const Text& folder, const Text& name);

}  // namespace qs

#endif  // QS_ASSIST_INSTALLED_FILES_H_
