// The progress window of /SILENT: the wizard's status group ("Ocorrência")
// with its status text and progress bar, and "Cancelar", in a small window of
// the wizard's style. It asks nothing: "Cancelar" or the close box cancel at
// once, the press being the answer.
#ifndef QS_WIN32_PROGRESS_WINDOW_H_
#define QS_WIN32_PROGRESS_WINDOW_H_

#include <windows.h>

#include "assist/progress.h"
#include "assist/unattended_run.h"
#include "win32/ui.h"

namespace qs {

class ProgressWindow final : public ui::TopLevelWindow, public ProgressDisplay {
 public:
  ProgressWindow();
  ~ProgressWindow() override { Destroy(); }

  // Registers the window class; once per process.
  static void RegisterClasses(HINSTANCE instance);
  // Creates the window and shows it; without `cancellable` (/NOCANCEL)
  // "Cancelar" and the close box do nothing.
  void Create(HINSTANCE instance, bool cancellable = true);

  // ProgressDisplay.
  void SetCaption(const Text& caption) override;
  void SetStatus(const Text& text) override;
  void SetProgress(int64_t done, int64_t total) override;
  bool ProcessMessages() override;
  void HoldCancel(bool held) override;

  HWND status_group = nullptr, status_text = nullptr, progress_bar = nullptr, cancel_button = nullptr;

 private:
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;

  ProgressPacer pacer_;
  bool cancelled_ = false;
  bool cancel_held_ = false;
  bool cancellable_ = true;
  ui::Font font_ = ui::MakeFont(L"Verdana", 12, false);
  ui::Font status_font_ = ui::MakeFont(L"MS Sans Serif", 12, true);
  win::ImageList glyph_cancel_;
};

}  // namespace qs

#endif  // QS_WIN32_PROGRESS_WINDOW_H_
