#include "win32/wizard_window.h"

#include <algorithm>
#include <exception>

#include "assist/run_mode.h"
#include "assist/texts.h"
#include "common/cp1252.h"
#include "win32/control_ids.h"
#include "win32/dialogs.h"

namespace qs {

namespace {

constexpr wchar_t kWindowClass[] = L"WizardWindow";
// The progress bar's steps: fine enough to move smoothly.
constexpr int kProgressRange = 1000;

HWND Container(HWND parent, int x, int y, int w, int h, int id, HFONT font, DWORD bevel) {
  return ui::Child(parent, ui::kContainerClass, "", WS_VISIBLE | WS_CLIPCHILDREN | bevel, x, y, w, h, id, font,
                   WS_EX_CONTROLPARENT);
}

HWND GroupBox(HWND parent, const Text& caption, int x, int y, int w, int h, int id, HFONT font) {
  HWND box = ui::Child(parent, L"BUTTON", caption, WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX, x, y, w, h, id, font,
                       WS_EX_CONTROLPARENT);
  ui::ForwardNotifications(box);
  return box;
}

}  // namespace

WizardWindow::WizardWindow(FileSystem& fs, InstallSequence& sequence, const CommandLineOptions& options,
                           StepLog& log)
    : controller_(*this, fs, sequence), options_(options), log_(log), pacer_([] { return GetTickCount64(); }) {}

void WizardWindow::RegisterClasses(HINSTANCE instance) {
  ui::RegisterContainerClass(instance);
  RegisterDialogClasses(instance);
  ui::RegisterFormClass(instance, kWindowClass, TopLevelWindow::Proc);
}

void WizardWindow::Create(HINSTANCE instance) {
  CreateTopLevel(instance, kWindowClass, texts::kWizardTitle,
                 WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, 542, 313,
                 font_.get());
  CreateControls();
  // /SOURCE names the installation set; /COMPANY fills page 2's box.
  controller_.company_given = options_.company;
  Guarded([&] { controller_.Start(options_.source.empty() ? ProgramFolder() : options_.source); });
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
}

void WizardWindow::CreateControls() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  HFONT f = font_.get();
  const DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

  // Pictures at the left.
  side_ = ui::LoadPackedBitmap(instance, IDB_SIDE);
  logo_ = ui::LoadPackedBitmap(instance, IDB_LOGO);
  side_panel = Container(hwnd, 8, 8, 120, 241, IDC_SIDE_PANEL, f, ui::kBevelLowered);
  side_picture = ui::Child(side_panel, L"STATIC", "", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL, 1, 1, 118,
                     239, IDC_SIDE_PICTURE, nullptr);
  SendMessageW(side_picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(side_.get()));
  logo_picture = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_BITMAP | SS_REALSIZECONTROL, 6, 256, 191, 57, IDC_LOGO,
                     nullptr);
  SendMessageW(logo_picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_.get()));

  // The notebook and its two pages.
  pages = Container(hwnd, 144, 8, 393, 249, IDC_PAGES, f, ui::kBevelNone);
  source_page = Container(pages, 0, 0, 393, 249, IDC_SOURCE_PAGE, f, ui::kBevelNone);
  company_page = Container(pages, 0, 0, 393, 249, IDC_COMPANY_PAGE, f, ui::kBevelNone);
  ShowWindow(company_page, SW_HIDE);

  // Page 1: source folder above target drive.
  source_frame = Container(source_page, 6, 9, 380, 230, IDC_SOURCE_FRAME, f, ui::kBevelRaised);
  source_group = GroupBox(source_frame, texts::kSourceFolderGroup, 40, 8, 300, 145, IDC_SOURCE_GROUP, f);
  source_drive.Create(source_group, 10, 16, 280, IDC_SOURCE_DRIVE, f, false, true);
  // Along the group box's bottom edge, inside its 2-pixel border.
  source_folders.Create(source_group, 2, 145 - 2 - 97, 296, 97, IDC_SOURCE_FOLDERS, f);
  target_group = GroupBox(source_frame, texts::kTargetDriveGroup, 40, 160, 300, 57, IDC_TARGET_GROUP, f);
  target_drive.Create(target_group, 10, 23, 280, IDC_TARGET_DRIVE, f, true, false);

  // Page 2. The serial number and company name groups lie over company_frame on
  // the page; they are made company_frame's children at the same places on screen.
  company_frame = Container(company_page, 6, 9, 380, 230, IDC_COMPANY_FRAME, f, ui::kBevelRaised);
  serial_group = GroupBox(company_frame, texts::kSerialNumberGroup, 96 - 6, 31 - 9, 200, 50, IDC_SERIAL_GROUP, f);
  serial_number = ui::Child(serial_group, L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 54, 17, 92, 16, IDC_SERIAL_NUMBER,
                     serial_font_.get());
  company_group = GroupBox(company_frame, texts::kCompanyNameGroup, 41 - 6, 95 - 9, 310, 50, IDC_COMPANY_GROUP, f);
  company_name = ui::Child(company_group, L"EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 5, 18, 300, 22, IDC_COMPANY_NAME,
                      f, WS_EX_CLIENTEDGE);
  SendMessageW(company_name, EM_LIMITTEXT, 40, 0);
  status_group = GroupBox(company_frame, texts::kStatusGroup, 8, 160, 366, 65, IDC_STATUS_GROUP, f);
  status_text = ui::Child(status_group, L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 14, 345, 37, IDC_STATUS,
                     status_font_.get());
  // The progress bar under the status text, inside the group's border;
  // shown once the archives are restored.
  progress_bar = ui::Child(status_group, PROGRESS_CLASSW, "", PBS_SMOOTH, 10, 51, 345, 10, IDC_PROGRESS, nullptr);
  SendMessageW(progress_bar, PBM_SETRANGE32, 0, kProgressRange);
  ShowWindow(status_group, SW_HIDE);

  // The three buttons below the notebook.
  glyph_next_ = ui::LoadGlyphs(instance, IDB_GLYPH_OK);
  glyph_back_ = ui::LoadGlyphs(instance, IDB_GLYPH_BACK);
  glyph_cancel_ = ui::LoadGlyphs(instance, IDB_GLYPH_CANCEL);
  cancel_button = ui::Child(hwnd, L"BUTTON", texts::kCancelButton, kButton, 232, 280, 100, 22, IDC_CANCEL, f);
  back_button = ui::Child(hwnd, L"BUTTON", texts::kBackButton, kButton, 335, 280, 100, 22, IDC_BACK, f);
  next_button = ui::Child(hwnd, L"BUTTON", texts::kNextButton, kButton | BS_DEFPUSHBUTTON, 438, 280, 100, 22,
                          IDC_NEXT, f);
  ui::SetGlyph(cancel_button, glyph_cancel_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, true);
  ui::SetGlyph(back_button, glyph_back_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, true);
  ui::SetGlyph(next_button, glyph_next_.get(), BUTTON_IMAGELIST_ALIGN_RIGHT, true);
}

LRESULT WizardWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (code == BN_CLICKED) {
        if (id == IDC_NEXT) OnNext();
        if (id == IDC_BACK) OnBack();
        if (id == IDC_CANCEL && !cancel_held_) OnCancel();
        // Esc: "Cancelar", while it is there to press.
        if (id == IDCANCEL && !cancel_held_ && IsWindowEnabled(cancel_button)) OnCancel();
      }
      if (id == IDC_SOURCE_DRIVE && code == CBN_SELCHANGE) OnSourceDriveChange();
      if (id == IDC_SOURCE_FOLDERS && code == LBN_DBLCLK) Guarded([&] { source_folders.OpenSelected(); });
      return 0;
    }
    case DM_GETDEFID: {
      // Enter presses the button that has the focus, else the forward one (on
      // either page, also in the company name's box).
      HWND focus = GetFocus();
      bool on_button = focus == cancel_button || focus == back_button || focus == next_button;
      return MAKELRESULT(on_button ? GetDlgCtrlID(focus) : IDC_NEXT, DC_HASDEFID);
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (di->CtlID == IDC_SOURCE_FOLDERS) {
        source_folders.Draw(*di);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // As a dialog does: the control that had the focus gets it back when
      // the window is active again (after a question, from another window).
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd, focus)) focus_before_ = focus;
      } else if (focus_before_ != nullptr && IsWindow(focus_before_) && IsWindowVisible(focus_before_) &&
                 IsWindowEnabled(focus_before_)) {
        SetFocus(focus_before_);
        return 0;
      }
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      // Closed by the user rather than ended by the program: a cancel.
      if (!ended_) exit_code_ = static_cast<int>(controller_.OnWindowClosed());
      PostQuitMessage(exit_code_);
      return 0;
    default:
      break;
  }
  return HandleDefault(msg, wp, lp);
}

template <typename F>
void WizardWindow::Guarded(F handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    MessageBoxW(hwnd, ToWide(e.what()).c_str(), ToWide(texts::kProgramTitle).c_str(), MB_OK | MB_ICONERROR);
  }
}

void WizardWindow::OnNext() {
  Guarded([&] {
    const PageResult result = controller_.OnNext();
    if (!result.ends()) return;
    // The program's end: the window closes with its exit code (a window
    // already gone has posted its own).
    exit_code_ = static_cast<int>(result.exit_code);
    ended_ = true;
    if (hwnd != nullptr) DestroyWindow(hwnd);
  });
}
void WizardWindow::OnBack() {
  Guarded([&] { controller_.OnBack(); });
}
void WizardWindow::OnCancel() {
  if (no_cancel_) return;
  Guarded([&] { controller_.OnCancel(); });
}
void WizardWindow::OnSourceDriveChange() {
  wchar_t letter = source_drive.Drive();
  if (letter == 0) return;
  if (!source_folders.SetFolder(std::wstring(1, letter) + L":\\")) {
    // A drive without a medium: stay on the folder shown.
    source_drive.SetDrive(source_folders.Folder().empty() ? letter : source_folders.Folder()[0]);
  }
}
void WizardWindow::OnClose() {
  if (cancel_held_ || no_cancel_) return;  // nothing is asked, nothing closes
  DestroyWindow(hwnd);
}

int WizardWindow::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (hwnd != nullptr && IsWindow(hwnd) && IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool WizardWindow::AskConfirmation(const Text& text, const Text& caption) {
  return AskConfirmationDialog(hwnd, text, caption);
}

bool WizardWindow::Ask(Question question, const Text& text, const Text& caption) {
  if (qs::AsksQuestions(options_)) {
    // The bar shows how far the installation got while the question waits
    // (a disk prompt in the middle of a restore).
    if (auto position = pacer_.TakeWaitingPosition()) {
      SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(*position), 0);
    }
    const bool answer = AskConfirmationDialog(hwnd, text, caption);
    LogLine(log_, texts::kLogAsked, {caption, text, answer ? texts::kAnswerYes : texts::kAnswerNo});
    return answer;
  }
  const bool answer = UnaskedAnswer(question, options_);
  LogLine(log_, texts::kLogUnasked, {caption, text, answer ? texts::kAnswerYes : texts::kAnswerNo});
  return answer;
}

bool WizardWindow::AsksQuestions() const { return qs::AsksQuestions(options_); }

void WizardWindow::ShowInformation(const Text& text) {
  LogLine(log_, texts::kLogMessage, {text});
  if (ShowsMessageBoxes(options_)) ShowInformationDialog(hwnd, text);
}

void WizardWindow::ShowOccurrence(const Text& text) {
  // A restore reports thousands of times a second: the text is set when it
  // changes, the window catches up at its own pace.
  if (pacer_.TextChanged(text)) ui::SetText(status_text, text);
  ProcessMessages();
}

void WizardWindow::ShowProgress(int64_t done, int64_t total) {
  if (!IsWindowVisible(progress_bar)) ShowWindow(progress_bar, SW_SHOW);
  const int position = ProgressPosition(done, total, kProgressRange);
  if (pacer_.PositionDue(position, kProgressRange)) {
    SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  }
}

void WizardWindow::ProcessMessages() {
  if (!pacer_.PumpDue()) return;
  if (auto position = pacer_.TakeWaitingPosition()) {
    SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(*position), 0);
  }
  Pump();
}

void WizardWindow::Pump() {
  // The window may be closed by a handler run from here ("Cancelar", the
  // close box) while later work is still under way: WindowGone says so, and
  // that work ends.
  if (!ui::PumpWaiting(hwnd)) gone_ = true;
}

void WizardWindow::DisableNavigation() {
  EnableWindow(back_button, FALSE);
  EnableWindow(next_button, FALSE);
  if (!AllowsCancel(options_)) {
    // /NOCANCEL: the installation runs to its end.
    no_cancel_ = true;
    EnableWindow(cancel_button, FALSE);
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
}

void WizardWindow::HoldCancel(bool held) {
  cancel_held_ = held;
  const bool off = held || no_cancel_;
  EnableWindow(cancel_button, off ? FALSE : TRUE);
  // The close box shows that it is not available.
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED));
}

void WizardWindow::ShowPage(WizardPage page) {
  bool second = page == WizardPage::kCompanyPage;
  ShowWindow(second ? company_page : source_page, SW_SHOW);
  ShowWindow(second ? source_page : company_page, SW_HIDE);
}

void WizardWindow::EnableButton(WizardButton button, bool enabled) {
  HWND b = button == WizardButton::kNext ? next_button : button == WizardButton::kBack ? back_button : cancel_button;
  EnableWindow(b, enabled);
}

void WizardWindow::SetCaption(const Text& caption) { ui::SetText(hwnd, caption); }

void WizardWindow::SetText(WizardText control, const Text& text) {
  if (control == WizardText::kCompanyName) {
    ui::SetText(company_name, text);
    return;
  }
  ui::SetText(serial_number, text);
  // The serial number's label sizes itself to its text, as a plain label does:
  // a substituted font may be wider than the one the layout was drawn with.
  std::wstring wide = ToWide(text);
  SIZE size{};
  {
    win::WindowDc dc(serial_number);
    win::SelectedObject font(dc.get(), serial_font_.get());
    GetTextExtentPoint32W(dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size);
  }
  SetWindowPos(serial_number, nullptr, 0, 0, std::max<int>(size.cx, ui::Scale(92)), ui::Scale(16),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Text WizardWindow::CompanyNameText() { return ui::GetText(company_name); }

void WizardWindow::SetSourceFolder(const Text& folder) {
  if (source_folders.SetFolder(ToWide(folder)) && !source_folders.Folder().empty()) source_drive.SetDrive(source_folders.Folder()[0]);
}

Text WizardWindow::SelectedFolder() { return FromWide(source_folders.Folder()); }

void WizardWindow::SetTargetDrive(char letter) { target_drive.SetDrive(static_cast<wchar_t>(letter)); }

char WizardWindow::TargetDrive() {
  wchar_t letter = target_drive.Drive();
  return letter < 128 ? static_cast<char>(letter) : '?';
}

void WizardWindow::Focus(WizardFocus control) { SetFocus(control == WizardFocus::kSourceFolders ? source_folders.hwnd : company_name); }

void WizardWindow::ShowStatusGroup() { ShowWindow(status_group, SW_SHOW); }

void WizardWindow::ShowPlainMessage(const Text& text) {
  LogLine(log_, texts::kLogMessage, {text});
  if (!ShowsMessageBoxes(options_)) return;
  MessageBoxW(hwnd, ToWide(text).c_str(), ToWide(texts::kProgramTitle).c_str(), MB_OK);
}

void WizardWindow::CloseWindow() { SendMessageW(hwnd, WM_CLOSE, 0, 0); }

}  // namespace qs
