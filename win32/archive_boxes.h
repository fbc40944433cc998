// The restore component's boxes in setup.exe: modal message boxes owned by the
// program's active window ("Error" for a damaged archive, "Information" with
// OK and Cancel for the next disk).
#ifndef QS_WIN32_ARCHIVE_BOXES_H_
#define QS_WIN32_ARCHIVE_BOXES_H_

#include "backup/restorer.h"
#include "common/text.h"

namespace qs {

class ArchiveMessageBoxes final : public bck::BackupBoxes {
 public:
  void ShowError(const Text& text) override;
  bool AskNextDisk(const Text& text) override;
};

}  // namespace qs

#endif  // QS_WIN32_ARCHIVE_BOXES_H_
