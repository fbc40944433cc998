// The archive component's boxes on Windows: modal message boxes owned by the
// program's active window.
#include <windows.h>

#include "assist/install.h"
#include "common/cp1252.h"

namespace qs {

namespace {

class MessageBoxes final : public bck::BackupBoxes {
 public:
  void ShowError(const Text& text) override {
    MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
  }
  bool AskNextDisk(const Text& text) override {
    return MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), L"Information", MB_OKCANCEL | MB_ICONINFORMATION) ==
           IDOK;
  }
};

}  // namespace

std::unique_ptr<bck::BackupBoxes> NewBackupBoxes() { return std::make_unique<MessageBoxes>(); }

}  // namespace qs
