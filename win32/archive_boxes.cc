/*
 * Shows archive texts in Windows message boxes, converted to UTF-16; each call returns once its
 * box is closed.
 */
#include "win32/archive_boxes.h"

#include <windows.h>

#include "assist/texts.h"
#include "common/cp1252.h"

namespace qs {

void ArchiveMessageBoxes::ShowError(const Text& text) {
  MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(texts::kArchiveErrorTitle).c_str(), MB_OK | MB_ICONERROR);
}

// Only OK gives true; Cancel or closing the box gives false.
bool ArchiveMessageBoxes::AskNextDisk(const Text& text) {
  return MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(texts::kArchiveDiskTitle).c_str(), MB_OKCANCEL | MB_ICONINFORMATION) ==
         IDOK;
}

}  // namespace qs
