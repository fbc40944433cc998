// POSIX file layer: maps the core's Windows paths onto the local file system.
//
// "X:\a\b" becomes <root of X>/a/b when drive X is mapped (MapDrive), "\" turns
// into "/" and Windows-1252 names into UTF-8; a name that does not exist as
// written is matched ignoring ASCII case. A path on an unmapped drive
// names nothing, so every operation on it fails. Paths without a drive are
// used as they stand (relative to the current folder, or absolute POSIX paths).
#ifndef QS_POSIX_FS_POSIX_H_
#define QS_POSIX_FS_POSIX_H_

#include <string>

#include "common/fs.h"

namespace qs {

// Makes drive `letter` stand for the folder `root` (a POSIX path); an empty
// root removes the mapping. Used by tests and by native runs of the wizard.
void MapDrive(char letter, const std::string& root);

// The POSIX path for a core path; empty when it lies on an unmapped drive.
std::string NativePath(const Text& path);

// The core path for a POSIX path: "X:\\a\\b" when it lies under drive X's
// root, the path itself (in Windows-1252) otherwise.
Text DrivePath(const std::string& local);

}  // namespace qs

#endif  // QS_POSIX_FS_POSIX_H_
