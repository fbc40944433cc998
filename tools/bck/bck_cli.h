// bck: creates, lists, tests and extracts backup archives from the command line.
//
//   bck list ARCHIVE
//   bck test ARCHIVE
//   bck extract ARCHIVE DEST [--full-path] [--verify-first]
//               [--mode=all|no-overwrite|newer|existing|existing-newer]
//   bck create ARCHIVE [--coding=ec2|ecs|stored] [--volume-size=BYTES] [--first-volume-size=BYTES]
//              [--title=TEXT] FILE...
//
// Reading goes through the installer's own restorer, so what bck accepts is
// what the installer accepts. Continuation volumes are looked up beside the
// first one; on a terminal bck waits for a missing one to be put in place,
// otherwise it stops. `create` also writes the checksum list <name>.SUM,
// which `test` and `extract` verify when it is there (`extract` as it reads,
// or each volume whole first with --verify-first), with the vendor's
// signature of it, <name>.SUM.p7s, when that is there: they say whether the
// set is signed and by whom, and refuse a list its signature does not hold
// for. `create` removes an earlier list's signature.
#ifndef QS_TOOLS_BCK_BCK_CLI_H_
#define QS_TOOLS_BCK_BCK_CLI_H_

#include <optional>
#include <string>
#include <vector>

#include "common/fs.h"
#include "common/signatures.h"
#include "common/text.h"

namespace qs::bck {

enum BckExit : int {
  kExitOk = 0,
  kExitDamaged = 1,         // damaged archive or checksum mismatch; create: an input refused or unreadable
  kExitUsage = 2,
  kExitCannotRead = 3,      // the archive cannot be opened or its header read
  kExitMissingVolume = 4,
  kExitWriteFailed = 5,     // an entry could not be written (disk full, permission, folder)
  kExitNameRefused = 6,     // an entry's name was refused (outside the destination, device name, link)
};

// Where bck talks to its user. Texts are Windows-1252.
class Console {
 public:
  virtual ~Console() = default;
  virtual void Out(const Text& text) = 0;
  virtual void Err(const Text& text) = 0;
  // Whether a progress bar may be drawn on the error stream.
  virtual bool ShowsProgress() { return false; }
  // Whether the user can be asked (standard input is a terminal).
  virtual bool Interactive() { return false; }
  // A line typed by the user; nothing at the end of input.
  virtual std::optional<std::string> ReadLine() { return std::nullopt; }
};

// Runs one command; `args` without the program name. `verifier` checks a
// checksum list's signature (X.SUM.p7s); without one a signature found is
// refused as one that cannot be checked.
int RunBck(FileSystem& fs, const std::vector<Text>& args, Console& console, SignatureVerifier* verifier = nullptr);

}  // namespace qs::bck

#endif  // QS_TOOLS_BCK_BCK_CLI_H_
