// The commands of bck (list, test, extract; create) and what they share:
// how a wrong argument is reported and how a name is checked against what
// the installation can restore. RunBck (bck_cli.h) picks the command.
//
// Each command takes its arguments without the command's name, talks to the
// user through the Console and returns bck's exit status (BckExit); a wrong
// argument is thrown as a UsageError, which RunBck reports with the usage.
#ifndef QS_TOOLS_BCK_BCK_COMMANDS_H_
#define QS_TOOLS_BCK_BCK_COMMANDS_H_

#include <exception>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "common/fs.h"
#include "common/signatures.h"
#include "common/text.h"
#include "tools/bck/bck_cli.h"

namespace qs::bck {

class UsageError : public std::exception {
 public:
  explicit UsageError(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// Whether `arg` is "<name>=<value>"; the value then in `value`.
bool TakeOption(const Text& arg, const char* name, Text* value);

// The first part of `path` that the restore (NameFault) would refuse on
// Windows, as "<part>" and why; empty when there is none. A leading "X:" is
// the drive. An input's path (`as_given`) loses its empty parts, "." and
// ".." when it is stored, so those are not looked at.
Text PathFault(const Text& path, bool as_given);

// What a read of the archive (list, test, extract) is asked to do.
struct ReadJob {
  enum Kind { kList, kTest, kExtract } kind = kList;
  Text archive;
  Text dest;
  bool full_path = false;
  bool verify_first = false;  // extract: every volume checked whole before anything is written
  RestoreMode mode = RestoreMode::kAll;
};

// bck list, test or extract (bck_read.cc).
int Read(FileSystem& fs, Console& console, SignatureVerifier* verifier, ReadJob::Kind kind,
         const std::vector<Text>& args);

// bck create (bck_create.cc).
int Create(FileSystem& fs, Console& console, const std::vector<Text>& args);

}  // namespace qs::bck

#endif  // QS_TOOLS_BCK_BCK_COMMANDS_H_
