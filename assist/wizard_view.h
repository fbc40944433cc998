// What the wizard's page logic (WizardController) needs from its window.
//
// The view only shows and reports: it holds no decision. The Win32 window
// implements it on Windows; tests use a recording fake that answers from a
// script. Every call runs on the GUI thread. Showing a page never calls back
// into the logic: WizardController raises OnPageChanged itself.
#ifndef QS_ASSIST_WIZARD_VIEW_H_
#define QS_ASSIST_WIZARD_VIEW_H_

#include "assist/install_host.h"
#include "common/text.h"

namespace qs {

// The two pages: the source folder and target drive, then the serial number
// and company name.
enum class WizardPage { kSourcePage = 0, kCompanyPage = 1 };

// The three buttons below the pages: "Avançar", "Voltar", "Cancelar".
enum class WizardButton { kNext, kBack, kCancel };

// Controls whose text the logic sets.
enum class WizardText {
  kSerialNumber,  // the serial number on the company page
  kCompanyName,   // the company-name box on the company page
};

// Controls that can take the keyboard focus.
enum class WizardFocus { kSourceFolders, kCompanyName };

class WizardView : public InstallHost {
 public:
  // Shows one page and hides the other.
  virtual void ShowPage(WizardPage page) = 0;

  virtual void EnableButton(WizardButton button, bool enabled) = 0;

  // The window's caption.
  virtual void SetCaption(const Text& caption) = 0;
  virtual void SetText(WizardText control, const Text& text) = 0;
  // The text of the company-name box as typed.
  virtual Text CompanyNameText() = 0;

  // The source-folder list: moves it (and the source drive box) to a folder,
  // and reads the folder it shows as selected ("D:\" for a root).
  virtual void SetSourceFolder(const Text& folder) = 0;
  virtual Text SelectedFolder() = 0;

  // The target drive box: sets and reads its drive letter.
  virtual void SetTargetDrive(char letter) = 0;
  virtual char TargetDrive() = 0;

  virtual void Focus(WizardFocus control) = 0;

  // Makes the status group ("Ocorrência") visible.
  virtual void ShowStatusGroup() = 0;

  // The platform's plain message box with an OK button.
  virtual void ShowPlainMessage(const Text& text) = 0;

  // Closes the window, which ends the event loop and the program.
  virtual void CloseWindow() = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_WIZARD_VIEW_H_
