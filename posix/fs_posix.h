// POSIX file layer: the core's Windows paths on the local file system.
//
// "\" turns into "/" and Windows-1252 names into UTF-8; a name that does not
// exist as written is matched ignoring ASCII case. Paths without a drive are
// used as they stand (relative to the current folder, or absolute POSIX
// paths). RealFileSystem() knows no drive letter, so every operation on
// "X:..." fails there; a drive-mapped layer lets native runs and tests give
// a letter to a local folder.
#ifndef QS_POSIX_FS_POSIX_H_
#define QS_POSIX_FS_POSIX_H_

#include <memory>
#include <string>

#include "common/fs.h"

namespace qs {

class DriveMappedFileSystem : public FileSystem {
 public:
  // Makes drive `letter` stand for the folder `root` (a POSIX path); an empty
  // root removes the mapping. "X:\a\b" then is <root>/a/b.
  virtual void MapDrive(char letter, const std::string& root) = 0;
  // The POSIX path for a core path; empty when it lies on an unmapped drive.
  virtual std::string NativePath(const Text& path) = 0;
};

// A posix file layer of its own, with no drive mapped yet.
std::unique_ptr<DriveMappedFileSystem> NewDriveMappedFileSystem();

}  // namespace qs

#endif  // QS_POSIX_FS_POSIX_H_
