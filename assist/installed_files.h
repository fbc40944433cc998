// The list of the files an installation wrote in its target folder
// (kFileListName): kept as the installation writes, stored as text beside
// the uninstaller, read back by the uninstaller and by a later run.
//
// Inputs are the stored bytes or the files as they are now, through the
// FileSystem given; nothing is shown or logged. A stored list with any line
// out of form is refused as a whole (FileListError with its line); a list
// that cannot be read or written gives false or line 0. Whether a path may
// be stored (IsSafeRelativePath) is this list's rule, and every caller that
// joins a recorded path to a folder uses it. What an uninstall does with
// the list is in uninstall_plan.h; the uninstaller's own files and the
// system's entry in Windows' list of installed programs are in
// uninstall_entry.h.
#ifndef QS_ASSIST_INSTALLED_FILES_H_
#define QS_ASSIST_INSTALLED_FILES_H_

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

#include "common/fs.h"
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

// The size of the file at `path` as it is now, opened without keeping
// others from it; -1 when it cannot be opened.
int64_t SizeOf(FileSystem& fs, const Text& path);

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

// Whether `path` is a relative path that stays inside the folder it is
// joined to, by the rule the stored list's paths follow.
bool IsSafeRelativePath(const Text& path);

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

// Adds <target>\<name>, as it is now, to the list of installed files in
// `folder` (the installation's log, copied into the target after the list
// was written), the target being the one the list names. False when there is
// no readable list or it cannot be written again; the list then stays as it
// was.
bool AddToFileList(FileSystem& fs, const Text& folder, const Text& name);

}  // namespace qs

#endif  // QS_ASSIST_INSTALLED_FILES_H_
