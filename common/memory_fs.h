// A file layer held in memory, for tests and for tools that want no disk.
//
// It follows Windows' rules for the core's paths: drive letters ("C:\a\b"),
// "\" or "/" between names, names compared without regard to case (ASCII and
// the accented letters of Windows-1252), "." and ".." taken away, relative
// names read from the current folder. Only the drives given at construction
// exist, each with an empty root. Writes date a file with the layer's clock
// (`now`), as a disk dates it with the time of day. Files stay readable after
// they are removed or replaced, as long as they are open; the layer must
// outlive every File it hands out. Share modes are not enforced.
//
// Links (AddLink) behave as Windows' symbolic links and junctions do: opening,
// reading, writing, creating and listing go through them to what they point
// at; IsLink, RemoveFile, RemoveDir, ReplaceFile (both names) and CreateDir
// act on the link itself; a path through a linked folder reaches the
// folder it points at.
#ifndef QS_COMMON_MEMORY_FS_H_
#define QS_COMMON_MEMORY_FS_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/fs.h"

namespace qs {

class MemoryFileSystem final : public FileSystem {
 public:
  // A layer with the drives named in `drives` ("C", "CD"), current folder the
  // first drive's root.
  explicit MemoryFileSystem(std::string_view drives = "C");

  // True: RemoveFile, RemoveDir and the source of ReplaceFile act on what a
  // link points at, as Wine does with a host's symbolic links; code that must
  // never reach through a link is tested on this.
  bool changes_through_links = false;

  // The date that writes and new files get.
  DosTime now = 0x5A210000;  // 1 January 2025, midnight

  // Puts a file in place, making the folders above it; false when a folder is
  // in the way or the drive does not exist.
  bool AddFile(const Text& path, std::string_view bytes, DosTime time = kNoDosTime);
  // Puts in place a file of `size` zero bytes that are not held (a sparse
  // file), for files larger than the memory a test may take. It reads as
  // zeros; the first write to it makes its bytes real.
  bool AddSparseFile(const Text& path, int64_t size, DosTime time = kNoDosTime);
  // Puts a link at `path` that points at `target` (a full path, which need not
  // exist); false when something stands under `path` or its folder is missing.
  bool AddLink(const Text& path, const Text& target);
  // The bytes of a file, nothing for a missing file or a folder.
  std::optional<std::string> Contents(const Text& path) const;
  // Takes away a file, or a folder with everything in it (a root stays);
  // false when nothing stands under the name.
  bool RemoveTree(const Text& path);

  OpenResult OpenRead(const Text& path, Share share) override;
  OpenResult Create(const Text& path) override;
  OpenResult OpenWrite(const Text& path) override;
  bool FileExists(const Text& path) override;
  bool DirExists(const Text& path) override;
  bool IsLink(const Text& path) override;
  DosTime FileAge(const Text& path) override;
  Status CreateDir(const Text& path) override;
  Status RemoveFile(const Text& path) override;
  Status RemoveDir(const Text& path) override;
  Status ReplaceFile(const Text& from, const Text& to) override;
  std::vector<DirEntry> List(const Text& dir) override;
  int64_t FreeSpace(const Text&) override { return free_space; }
  // What FreeSpace answers for every folder.
  int64_t free_space = -1;
  Status SetCurrentDir(const Text& path) override;
  Text CurrentDir() override { return current_; }

  struct Node;

 private:
  // The full path ("C:\a\b", a root "C:\") of `path`; empty when it names no
  // drive of this layer.
  Text FullPath(const Text& path) const;
  std::shared_ptr<Node> Find(const Text& full) const;
  // `full` with every link on its way replaced by what it points at; the
  // last name's link too when `follow_last`.
  Text Resolve(const Text& full, bool follow_last) const;
  // FullPath, then Resolve.
  Text Real(const Text& path, bool follow_last = true) const;
  // The folder that holds `full`, null when it is missing or not a folder.
  std::shared_ptr<Node> Parent(const Text& full) const;
  // `path`: the name the caller gave, for a failure.
  OpenResult OpenNode(std::shared_ptr<Node> node, bool truncate, const Text& path);

  std::map<std::string, std::shared_ptr<Node>> nodes_;  // by folded full path
  Text current_;
};

}  // namespace qs

#endif  // QS_COMMON_MEMORY_FS_H_
