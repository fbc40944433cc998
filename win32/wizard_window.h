// The wizard window: the Win32 controls of both pages and the view that
// the page logic WizardController drives.
//
// The window creates and lays out its controls, turns their notifications into
// the handlers of WizardController and carries out what the logic asks. It decides
// nothing itself. An exception that a handler lets through is shown in a
// message box and the wizard stays where it was; a handler that ends the
// program (PageResult) closes the window and Run returns its exit code. A
// window closed while work pumps its messages reports WindowGone, and that
// work ends.
#ifndef QS_WIN32_WIZARD_WINDOW_H_
#define QS_WIN32_WIZARD_WINDOW_H_

#include <windows.h>

#include <commctrl.h>

#include "assist/command_line.h"
#include "assist/progress.h"
#include "assist/step_log.h"
#include "assist/wizard.h"
#include "win32/dialogs.h"
#include "win32/folder_controls.h"
#include "win32/ui.h"

namespace qs {

class WizardWindow final : public ui::TopLevelWindow, public WizardView {
 public:
  // `options` say which boxes show and which questions are asked
  // (/SUPPRESSMSGBOXES); `log` must outlive the window.
  WizardWindow(FileSystem& fs, InstallSequence& sequence, const CommandLineOptions& options = {},
               StepLog& log = NoStepLog());
  ~WizardWindow() override { Destroy(); }

  // Registers the window classes; once per process.
  static void RegisterClasses(HINSTANCE instance);
  // Creates the window and its controls, runs Start and shows it.
  void Create(HINSTANCE instance);
  // The GUI event loop; returns the exit code when the window has closed
  // (0, or the code of the handler's end that closed it).
  int Run();
  // The page logic: the values and outcome of the run.
  WizardController& controller() { return controller_; }

  // WizardView.
  bool AskConfirmation(const Text& text, const Text& caption) override;
  bool Ask(Question question, const Text& text, const Text& caption) override;
  bool AsksQuestions() const override;
  StepLog& Log() override { return log_; }
  void ShowProgress(int64_t done, int64_t total) override;
  void ShowInformation(const Text& text) override;
  OpenProgramsChoice AskOpenPrograms(const Text& text) override { return AskOpenProgramsDialog(hwnd, text); }
  void ShowOccurrence(const Text& text) override;
  void ProcessMessages() override;
  void DisableNavigation() override;
  void HoldCancel(bool held) override;
  bool WindowGone() const override { return gone_; }
  void ShowPage(WizardPage page) override;
  void EnableButton(WizardButton button, bool enabled) override;
  void SetCaption(const Text& caption) override;
  void SetText(WizardText control, const Text& text) override;
  Text CompanyNameText() override;
  void SetSourceFolder(const Text& folder) override;
  Text SelectedFolder() override;
  void SetTargetDrive(char letter) override;
  char TargetDrive() override;
  void Focus(WizardFocus control) override;
  void ShowStatusGroup() override;
  void ShowPlainMessage(const Text& text) override;
  void CloseWindow() override;

  HWND side_panel = nullptr, side_picture = nullptr, logo_picture = nullptr;
  HWND pages = nullptr, source_page = nullptr, company_page = nullptr;
  HWND source_frame = nullptr, source_group = nullptr, target_group = nullptr;
  DriveCombo source_drive, target_drive;
  DirectoryList source_folders;
  HWND company_frame = nullptr, status_group = nullptr, status_text = nullptr, progress_bar = nullptr;
  HWND serial_group = nullptr, serial_number = nullptr, company_group = nullptr, company_name = nullptr;
  HWND cancel_button = nullptr, back_button = nullptr, next_button = nullptr;

 private:
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) override;
  void CreateControls();

  // Handlers; each runs the page logic's handler of the same name.
  void OnNext();
  void OnBack();
  void OnCancel();
  void OnSourceDriveChange();
  void OnClose();
  // Runs a handler; an exception it lets through is reported in a message
  // box.
  template <typename F>
  void Guarded(F handler);

  // Processes the waiting messages now, whatever the pace.
  void Pump();

  WizardController controller_;
  CommandLineOptions options_;
  StepLog& log_;
  ProgressPacer pacer_;
  int exit_code_ = 0;
  bool ended_ = false;  // by a handler's end, with exit_code_
  bool gone_ = false;   // destroyed while its messages were processed
  bool cancel_held_ = false;  // no cancel now: "Cancelar" and the close box do nothing
  HWND focus_before_ = nullptr;  // the control with the focus when the window was last deactivated
  bool no_cancel_ = false;  // /NOCANCEL and the installation runs
  ui::Font font_ = ui::MakeFont(L"Verdana", 12, false);
  ui::Font status_font_ = ui::MakeFont(L"MS Sans Serif", 12, true);
  ui::Font serial_font_ = ui::MakeFont(L"MS Sans Serif", 13, true);
  ui::Bitmap side_, logo_;
  win::ImageList glyph_next_, glyph_back_, glyph_cancel_;
};

}  // namespace qs

#endif  // QS_WIN32_WIZARD_WINDOW_H_
