// The two modal message dialogs: the confirmation dialog ConfirmDialog and the
// information dialog InfoDialog.
//
// Each call of AskConfirmation / ShowInformation makes a fresh dialog, shows it
// modally over `owner` (which is disabled meanwhile), and destroys it before
// returning, so nothing of one call (a smaller font) carries over to the next.
#ifndef QS_WIN32_DIALOGS_H_
#define QS_WIN32_DIALOGS_H_

#include <windows.h>

#include <commctrl.h>

#include "assist/install_host.h"
#include "common/text.h"
#include "win32/ui.h"

namespace qs {

// Modal results, as the dialogs' buttons set them.
// kAlternative: the dialog's third button.
enum class DialogResult { kNone, kCancelled, kConfirmed, kAlternative };

// Common part of the two dialogs: fonts, glyphs and the modal loop.
class ModalDialog : public ui::TopLevelWindow {
 public:
  ~ModalDialog() override { Destroy(); }

  // Beeps, shows the dialog over `owner` and runs its loop until a button,
  // Enter, Esc or the close box ends it.
  DialogResult ShowModal(HWND owner);

  HWND frame = nullptr;
  DialogResult result = DialogResult::kNone;

 protected:
  ModalDialog() = default;
  // Creates the window with a client area of w x h (96 dpi).
  void CreateDialogWindow(const wchar_t* cls, DWORD style, DWORD ex_style, int w, int h);
  // The button that Enter presses when no button has the focus.
  virtual int DefaultButton() const = 0;
  virtual HWND FirstFocus() const = 0;
  virtual void Click(int id) = 0;
  // The close box cancels.
  void OnClose();

  ui::Font font_ = ui::MakeFont(L"Verdana", 12, false);
  ui::Font label_font_ = ui::MakeFont(L"Verdana", 12, true);
  win::ImageList confirm_glyph_;
  win::ImageList cancel_glyph_;

 private:
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;
};

class ConfirmDialog final : public ModalDialog {
 public:
  ConfirmDialog();
  // Title, message and the 50-character rule.
  void SetMessage(const Text& text, const Text& caption);

  HWND question = nullptr;
  HWND confirm_button = nullptr;
  HWND cancel_button = nullptr;

 private:
  int DefaultButton() const override;
  HWND FirstFocus() const override { return confirm_button; }
  void Click(int id) override;
  ui::Font small_font_;
};

class InfoDialog final : public ModalDialog {
 public:
  InfoDialog();
  void SetMessage(const Text& text);

  HWND message = nullptr;
  HWND cancel_button = nullptr;

 private:
  int DefaultButton() const override;
  HWND FirstFocus() const override { return cancel_button; }
  void Click(int id) override;
  void FitMessage(const Text& text);
  ui::Font small_font_;
};

// True unless the dialog ended with Cancel ("Cance&la", Esc, close box).
bool AskConfirmationDialog(HWND owner, const Text& text, const Text& caption);
// Returns when the dialog has been closed in any way.
void ShowInformationDialog(HWND owner, const Text& text);
// The information dialog naming the programs left open in the target
// folder, with "Tentar novamente", "Fechar programas" and "Cancelar" (as
// Esc and the close box).
OpenProgramsChoice AskOpenProgramsDialog(HWND owner, const Text& text);

// The height `text` takes in `label` with `font`, word-wrapped at `width`
// pixels, as the label draws it.
int WrappedTextHeight(HWND label, HFONT font, const Text& text, int width);

// Registers the dialogs' window classes.
void RegisterDialogClasses(HINSTANCE instance);

}  // namespace qs

#endif  // QS_WIN32_DIALOGS_H_
