// What an uninstall removes, and in which order: the installed-files list
// compared with the target folder as it is now, the listed files removed,
// the message that ends the uninstall.
//
// Only the listed files still as the installation wrote them (same size and
// date) are removed; a listed file changed since, one reached through a
// link, and every file the system created afterwards (its data) are kept
// and reported: nothing the user may still need is removed. Folders go
// deepest first, once empty. Everything goes through the FileSystem given;
// nothing is shown. A file that cannot be removed is returned as an
// UninstallFailure with the text to show; the run goes on with the others.
#ifndef QS_ASSIST_UNINSTALL_PLAN_H_
#define QS_ASSIST_UNINSTALL_PLAN_H_

#include <cstdint>
#include <vector>

#include "assist/installed_files.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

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

// Whether <target>\`relative`, or a folder on its way below the target, is a
// link: what is done through it would reach what it points at.
bool ReachedThroughLink(FileSystem& fs, const Text& target, const Text& relative);

}  // namespace qs

#endif  // QS_ASSIST_UNINSTALL_PLAN_H_
