// The installer's plain file copy: one named file from one folder into
// another, the copy dated like the file it came from.
//
// The copy never loses what was there before: the data goes into a temporary
// file beside the target, and only a complete copy replaces the target. The
// routine shows nothing: it reports a failure, and its caller tells the user.
#ifndef QS_ASSIST_FILECOPY_H_
#define QS_ASSIST_FILECOPY_H_

#include <cstddef>

#include "common/fs.h"
#include "common/status.h"
#include "assist/step_log.h"
#include "common/text.h"
#include "assist/texts.h"

namespace qs {

// The copy moves this many bytes per read and write.
inline constexpr size_t kCopyBufferSize = 32768;

// What a copy gives back: ok, or the program's message for the failure
// (its own text, followed by the path) and the failure of the call that
// met it.
struct CopyResult {
  Text message;   // empty when the copy is in place
  Status status;  // the system's failure; ok (with no text) when none came from it
  bool ok() const { return message.empty(); }
  explicit operator bool() const { return ok(); }
  // The message with the system's text in brackets, when it gave one.
  Text Explained() const { return status.text().empty() ? message : message + " (" + status.text() + ")"; }
};

// Copies <fromDir>\<name> to <toDir>\<name> (one trailing "\" of a folder is
// ignored, so "C:" and "C:\" give "C:\<name>") and gives the copy the
// source's last-write time at MS-DOS resolution (2 seconds). The source is
// open deny-write while it is read. Messages, each followed by the path:
//   "Impossível criar arquivo " + target  the target cannot be created or
//                                          replaced (missing folder, read-only
//                                          medium, locked file)
//   "Impossível ler arquivo " + source     the source cannot be opened, or a
//                                          read fails part way
//   "Impossível gravar arquivo " + target  a write stores less than asked, or
//                                          closing the copy fails
// In each case the target is left as it was before the call. `log` gets the
// copy's line, or the failure explained when the system gave a reason; the
// caller tells the user.
CopyResult CopyFileKeepDate(FileSystem& fs, StepLog& log, const Text& name, const Text& fromDir, const Text& toDir);

}  // namespace qs

#endif  // QS_ASSIST_FILECOPY_H_
