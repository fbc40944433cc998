// The installer's plain file copy: one named file from one folder into
// another, the copy dated like the file it came from.
//
// The copy never loses what was there before: the data goes into a temporary
// file beside the target, and only a complete copy replaces the target. Every
// failure is told to the user through ShowInformation and the routine returns
// normally; the caller goes on with its work.
#ifndef QS_ASSIST_FILECOPY_H_
#define QS_ASSIST_FILECOPY_H_

#include <cstddef>

#include "common/fs.h"
#include "assist/messages.h"
#include "common/text.h"
#include "assist/texts.h"

namespace qs {

// The copy moves this many bytes per read and write.
inline constexpr size_t kCopyBufferSize = 32768;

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
// In each case the target is left as it was before the call, and the
// routine returns false (with the message shown in `*failure` when given).
bool CopyFileKeepDate(Messages& messages, FileSystem& fs, const Text& name, const Text& fromDir,
                      const Text& toDir, Text* failure = nullptr);

}  // namespace qs

#endif  // QS_ASSIST_FILECOPY_H_
