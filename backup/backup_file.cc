#include "backup/backup_file.h"

namespace qs::bck {

Text ErrorText(int32_t code) {
  switch (code) {
    case 1: return "Cannot read file";
    case 2: return "Overwriting file failed";
    case 3: return "Cannot read archive";
    case 4: return "Cannot write to archive";
    case 5: return "Invalid archive type";
    case 6: return "Compression error";
    case 7: return "Cannot create temporary file to save the file IDs";
    default: return Text();
  }
}

void TBackupFile::SetBackupMode(TBackupMode mode) {
  if (mode == bmIncremental && backup_mode_ != bmIncremental) SetArchiveFlag = true;
  backup_mode_ = mode;
}

TPercentage TBackupFile::Percent() const {
  if (TotalSize <= 0) return 100;
  int64_t p = DoneSize * 100 / TotalSize;
  if (p < 0) return 0;
  if (p > 100) return 100;
  return static_cast<TPercentage>(p);
}

void TBackupFile::ProgressStep(int64_t amount) {
  DoneSize += amount;
  if (OnProgress) OnProgress(*this, CurrentFile, Percent(), ContinueFlag);
}

void TBackupFile::ReportError(int32_t Code) {
  Text text = ErrorText(Code);
  if (OnError) {
    OnError(*this, Code, text);
  } else if (Boxes != nullptr) {
    Boxes->ShowError(text);
  }
}

bool TBackupFile::Restore(const Text&, const Text&) { return false; }

}  // namespace qs::bck
