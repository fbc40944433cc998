// The wizard window Form1: the Win32 controls of both pages and the view that
// the page logic TForm1 drives.
//
// The window creates and lays out its controls, turns their notifications into
// the handlers of TForm1 and carries out what the logic asks. It decides
// nothing itself. An exception that a handler lets through is shown in a
// message box and the wizard stays where it was.
#ifndef QS_WIN32_WIZARD_WINDOW_H_
#define QS_WIN32_WIZARD_WINDOW_H_

#include <windows.h>

#include <commctrl.h>

#include "assist/wizard.h"
#include "win32/folder_controls.h"
#include "win32/ui.h"

namespace qs {

class TForm1Window final : public WizardView {
 public:
  TForm1Window(FileSystem& fs, InstallSequence& sequence);
  ~TForm1Window() override;
  TForm1Window(const TForm1Window&) = delete;
  TForm1Window& operator=(const TForm1Window&) = delete;

  // Registers the window classes; once per process.
  static void RegisterClasses(HINSTANCE instance);
  // Creates the window and its controls, runs FormCreate and shows it.
  void Create(HINSTANCE instance);
  // The GUI event loop; returns the exit code when the window has closed.
  int Run();

  // WizardView.
  bool AskConfirmation(const Text& text, const Text& caption) override;
  void ShowInformation(const Text& text) override;
  void ShowOccurrence(const Text& text) override;
  void ProcessMessages() override;
  void DisableNavigation() override;
  [[noreturn]] void EndProgram() override;
  void ShowPage(WizardPage page) override;
  void EnableButton(WizardButton button, bool enabled) override;
  bool ButtonEnabled(WizardButton button) override;
  void SetCaption(const Text& caption) override;
  void SetText(WizardText control, const Text& text) override;
  Text RSocialText() override;
  void SetSourceFolder(const Text& folder) override;
  Text SelectedFolder() override;
  void SetTargetDrive(char letter) override;
  char TargetDrive() override;
  void Focus(WizardFocus control) override;
  void ShowStatusGroup() override;
  void ShowPlainMessage(const Text& text) override;
  void CloseWindow() override;

  HWND hwnd = nullptr;
  HWND Panel2 = nullptr, Image1 = nullptr, Image3 = nullptr;
  HWND Book = nullptr, Pagina1 = nullptr, Pagina2 = nullptr;
  HWND Panel1 = nullptr, GroupBox5 = nullptr, GB1 = nullptr;
  DriveCombo drive, destino;
  DirectoryList origem;
  HWND Panel3 = nullptr, GroupBox2 = nullptr, ocorre = nullptr;
  HWND GroupBox1 = nullptr, Label1 = nullptr, GroupBox3 = nullptr, RSocial = nullptr;
  HWND butCancelar = nullptr, butAnterior = nullptr, butOk = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateControls();

  // Handlers; each runs the page logic's handler of the same name.
  void FormCreate();
  void butOkClick();
  void butAnteriorClick();
  void butCancelarClick();
  void driveChange();
  void FormClose();
  // Runs a handler; an exception it lets through is reported in a message box.
  template <typename F>
  void Guarded(F handler);

  TForm1 form_;
  ui::Font font_ = ui::MakeFont(L"Verdana", 12, false);
  ui::Font ocorre_font_ = ui::MakeFont(L"MS Sans Serif", 12, true);
  ui::Font label1_font_ = ui::MakeFont(L"MS Sans Serif", 13, true);
  ui::Bitmap side_, logo_;
  HIMAGELIST glyph_ok_ = nullptr, glyph_back_ = nullptr, glyph_cancel_ = nullptr;
};

}  // namespace qs

#endif  // QS_WIN32_WIZARD_WINDOW_H_
