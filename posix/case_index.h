// Finding a folder's entry by its name ignoring ASCII case, as Windows names
// are matched, without reading the folder again for every name.
//
// The first look into a folder reads it once into an index of its names; the
// index follows every later change of the folder's entries (made by this
// program or by any other) through the kernel's change notices (inotify), so a
// name created behind the program's back is found like any other. A folder is
// known by its identity (device and inode), not by its path, so a folder
// renamed, removed or made anew under the same path never answers with another
// folder's names. Where change notices are not available, every look reads the
// folder, as a plain scan would.
#ifndef QS_POSIX_CASE_INDEX_H_
#define QS_POSIX_CASE_INDEX_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qs {

class CaseIndex {
 public:
  enum class Mode {
    kFollowChanges,  // index folders and follow their changes
    kReadEachTime,   // read the folder on every look (no index kept)
  };
  explicit CaseIndex(Mode mode = Mode::kFollowChanges);
  ~CaseIndex();
  CaseIndex(const CaseIndex&) = delete;
  CaseIndex& operator=(const CaseIndex&) = delete;

  // The name of an entry of folder `dir` that equals `name` ignoring ASCII
  // case (`name` itself when it stands as written; when several others do,
  // one of them); empty when none does or the folder cannot be read. `dir`
  // is a POSIX path ("." for the current folder); `dir_stat`, when given, is
  // what stat() just told of it.
  std::string Find(const std::string& dir, const std::string& name, const struct stat* dir_stat = nullptr);

  // Whether Find answers from indexes that follow the folders' changes (the
  // kernel's change notices are available), rather than by reading folders.
  bool FollowsChanges() const;

  // How many times a folder has been read (what the index saves).
  long folder_reads() const;

 private:
  using Identity = std::pair<dev_t, ino_t>;
  struct Folder {
    Identity id;
    // Names by their ASCII lower-case form; several when they differ in case.
    std::unordered_map<std::string, std::vector<std::string>> names;
  };

  void Drain();
  void ForgetAll();
  void Apply(int wd, uint32_t mask, const std::string& name);
  bool Read(const std::string& dir, const Identity& id, Folder& folder);
  std::string ScanOnce(const std::string& dir, const std::string& name);

  mutable std::mutex mu_;
  int notices_ = -1;  // the inotify descriptor; -1 without change notices
  std::unordered_map<int, Folder> by_watch_;
  std::map<Identity, int> watch_of_;
  long folder_reads_ = 0;
};

// ASCII lower case of a name; other bytes (accents, UTF-8) stay as they are.
std::string FoldCase(const std::string& name);

}  // namespace qs

#endif  // QS_POSIX_CASE_INDEX_H_
