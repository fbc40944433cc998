// What the wizard's page logic (TForm1) needs from its window.
//
// The view only shows and reports: it holds no decision. The Win32 window
// implements it on Windows; tests use a recording fake that answers from a
// script. Every call runs on the GUI thread. Showing a page never calls back
// into the logic: TForm1 raises BookPageChanged itself.
#ifndef QS_ASSIST_WIZARD_VIEW_H_
#define QS_ASSIST_WIZARD_VIEW_H_

#include "assist/install_host.h"
#include "common/text.h"

namespace qs {

// The notebook's pages, by index.
enum class WizardPage { kPagina1 = 0, kPagina2 = 1 };

// The three buttons below the notebook.
enum class WizardButton { kOk, kAnterior, kCancelar };

// Controls whose text the logic sets.
enum class WizardText {
  kLabel1,   // serial number on page 2
  kRSocial,  // company name edit box on page 2
};

// Controls that can take the keyboard focus.
enum class WizardFocus { kOrigem, kRSocial };

class WizardView : public InstallHost {
 public:
  // Shows one page of the notebook `Book`.
  virtual void ShowPage(WizardPage page) = 0;

  virtual void EnableButton(WizardButton button, bool enabled) = 0;
  virtual bool ButtonEnabled(WizardButton button) = 0;

  // The window's caption.
  virtual void SetCaption(const Text& caption) = 0;
  virtual void SetText(WizardText control, const Text& text) = 0;
  // The text of the company name box `RSocial` as typed.
  virtual Text RSocialText() = 0;

  // The directory list `origem`: moves it (and the drive box `drive`) to a
  // folder, and reads the folder it shows as selected ("D:\" for a root).
  virtual void SetSourceFolder(const Text& folder) = 0;
  virtual Text SelectedFolder() = 0;

  // The target drive box `destino`: sets and reads its drive letter.
  virtual void SetTargetDrive(char letter) = 0;
  virtual char TargetDrive() = 0;

  virtual void Focus(WizardFocus control) = 0;

  // Makes the status group `GroupBox2` ("Ocorrência") visible.
  virtual void ShowStatusGroup() = 0;

  // The platform's plain message box with an OK button.
  virtual void ShowPlainMessage(const Text& text) = 0;

  // Closes the window, which ends the event loop and the program.
  virtual void CloseWindow() = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_WIZARD_VIEW_H_
