#include "win32/dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "assist/texts.h"
#include "common/cp1252.h"
#include "win32/control_ids.h"

namespace qs {

namespace {

constexpr wchar_t kConfirmClass[] = L"ConfirmDialog";
constexpr wchar_t kInfoClass[] = L"InfoDialog";
// Longest message, in characters, that keeps the large label font; exactly 50 still counts as
// short in both dialogs.
constexpr size_t kShortMessage = 50;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// SS_NOPREFIX shows "&" as it is, so a file named "R&D" keeps its ampersand instead of underlining
// the D.
const DWORD kLabelStyle = WS_VISIBLE | SS_CENTER | SS_NOPREFIX;
// WS_TABSTOP is what lets IsDialogMessageW move between the buttons with Tab.
const DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

RECT PlaceIn(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Moves `control` by dx, dy and makes it dw, dh larger.
void Shift(HWND control, int dx, int dy, int dw, int dh) {
  const RECT r = PlaceIn(control);
  SetWindowPos(control, nullptr, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int WrappedTextHeight(HWND label, HFONT font, const Text& text, int width) {
  const std::wstring wide = ToWide(text);
  win::WindowDc dc(label);
  win::SelectedObject chosen(dc.get(), font);
  RECT r{0, 0, width, 0};
  DrawTextW(dc.get(), wide.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  return static_cast<int>(r.bottom);
}

namespace {

// How much `label` (in `font`) must grow for `text` to show whole: first as
// wide as `widen_to`, then taller, and wider again only when the work area
// has no more height to give; the dialog around it grows as much, and stays
// within the work area.
SIZE GrowthFor(HWND dialog, HWND label, HFONT font, const Text& text, int widen_to) {
  const RECT box = PlaceIn(label);
  const int w = box.right - box.left, h = box.bottom - box.top;
  int width = w;
  int need = WrappedTextHeight(label, font, text, width);
  if (need <= h) return SIZE{0, 0};
  RECT window, work;
  GetWindowRect(dialog, &window);
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  const int max_w = std::max(w, static_cast<int>(work.right - work.left - (window.right - window.left - w)));
  const int max_h = std::max(h, static_cast<int>(work.bottom - work.top - (window.bottom - window.top - h)));
  if (widen_to > width) {
    width = std::min(widen_to, max_w);
    need = WrappedTextHeight(label, font, text, width);
  }
  while (need > max_h && width < max_w) {
    width = std::min(max_w, width + std::max(1, width / 4));
    need = WrappedTextHeight(label, font, text, width);
  }
  return SIZE{width - w, std::max(0, std::min(need, max_h) - h)};
}

// The dialog's window grown by `growth`, centred in the work area again.
void GrowWindow(HWND dialog, SIZE growth) {
  RECT window;
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + growth.cx, window.bottom - window.top + growth.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  ui::CenterOnScreen(dialog);
}

}  // namespace

void RegisterDialogClasses(HINSTANCE instance) {
  for (const wchar_t* cls : {kConfirmClass, kInfoClass}) {
    ui::RegisterFormClass(instance, cls, ui::TopLevelWindow::Proc);
  }
}

void ModalDialog::CreateDialogWindow(const wchar_t* cls, DWORD style, DWORD ex_style, int w, int h) {
  CreateTopLevel(Instance(), cls, "", style, ex_style, w, h, font_.get());
}

LRESULT ModalDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // BN_CLICKED is 0, the code that IsDialogMessageW also uses for Enter and Esc; lp is 0 when
      // no control sent the command. Other notification codes from a control are dropped.
      if (HIWORD(wp) == BN_CLICKED || lp == 0) {
        int id = LOWORD(wp);
        if (id == IDOK) id = DefaultButton();  // Enter with no button focused
        Click(id);
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses the button that has the focus, else the default one.
      HWND focus = GetFocus();
      // GetFocus may return a window outside this dialog, so the parent is checked first. The
      // WM_GETDLGCODE bits then tell a button from a control that merely holds the focus.
      bool on_button = focus != nullptr && GetParent(focus) == hwnd &&
                       (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON |
                                                                     DLGC_DEFPUSHBUTTON)) != 0;
      return MAKELRESULT(on_button ? GetDlgCtrlID(focus) : DefaultButton(), DC_HASDEFID);
    }
    case WM_CLOSE:
      // The window is not destroyed here: ShowModal still has to enable the owner and hide the
      // dialog, and the destructor destroys it.
      OnClose();
      return 0;
    default:
      return HandleDefault(msg, wp, lp);
  }
}

void ModalDialog::OnClose() { result = DialogResult::kCancelled; }

DialogResult ModalDialog::ShowModal(HWND owner) {
  // The window was created before its owner was known. On a top-level window this index sets the
  // owner, which keeps the dialog above it.
  if (owner != nullptr) SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  MessageBeep(0);
  // An owner that was already disabled, say by another modal window, must stay so afterwards; only
  // a state changed here is undone.
  bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(FirstFocus());
  MSG msg;
  while (result == DialogResult::kNone) {
    // No window filter: the owner and the thread's other windows go on painting while the dialog
    // is up.
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // the program is ending: hand the quit on and cancel
      // GetMessageW has already taken WM_QUIT off the queue, so without this the outer message
      // loop would never see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      result = DialogResult::kCancelled;
      break;
    }
    if (got < 0) break;
    // Comes before translation and dispatch because it handles Tab, Enter and Esc itself; a
    // message it has processed must not be dispatched again.
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner comes back before the dialog goes, so that it is activated again.
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  ShowWindow(hwnd, SW_HIDE);
  if (owner != nullptr) SetActiveWindow(owner);
  return result;
}

ConfirmDialog::ConfirmDialog() {
  // The layout keeps 9 units free at each side: the frame spans 9 to 329 of 338, and the right
  // button ends at 229 + 100 = 329 too.
  CreateDialogWindow(kConfirmClass, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 338, 119);
  confirm_glyph_ = ui::LoadGlyphs(Instance(), IDB_GLYPH_CONFIRM);
  frame = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_ETCHEDFRAME, 9, 8, 320, 65, IDC_DIALOG_FRAME, nullptr);
  question = ui::Child(hwnd, L"STATIC", "", kLabelStyle, 24, 19, 297, 46, IDC_QUESTION, label_font_.get());
  confirm_button = ui::Child(hwnd, L"BUTTON", texts::kConfirmButton, kButtonStyle | BS_DEFPUSHBUTTON, 9, 84, 100, 27,
                         IDC_CONFIRM, font_.get());
  cancel_button = ui::Child(hwnd, L"BUTTON", texts::kDialogCancelButton, kButtonStyle, 229, 84, 100, 27, IDC_DIALOG_CANCEL,
                          font_.get());
  cancel_glyph_ = ui::LoadGlyphs(Instance(), IDB_GLYPH_CANCEL);
  ui::SetGlyph(confirm_button, confirm_glyph_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, false);
  ui::SetGlyph(cancel_button, cancel_glyph_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, false);
}

void ConfirmDialog::SetMessage(const Text& text, const Text& caption) {
  ui::SetText(hwnd, caption);
  ui::SetText(question, text);
  if (text.size() <= kShortMessage) {
    // A short message sits lower in the frame; its bottom edge stays at 65.
    SetWindowPos(question, nullptr, ui::Scale(24), ui::Scale(30), ui::Scale(297), ui::Scale(35),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    small_font_ = ui::MakeFont(L"Verdana", 7, true, ui::FontUnit::kPoints);
    SendMessageW(question, WM_SETFONT, reinterpret_cast<WPARAM>(small_font_.get()), TRUE);
  }
  // A question taller than its box makes the dialog taller (wider only when
  // the screen has no more height), the buttons below it: every line shows.
  const HFONT shown = small_font_ ? small_font_.get() : label_font_.get();
  const SIZE growth = GrowthFor(hwnd, question, shown, text, 0);
  if (growth.cx == 0 && growth.cy == 0) return;
  Shift(question, 0, 0, growth.cx, growth.cy);
  Shift(frame, 0, 0, growth.cx, growth.cy);
  Shift(confirm_button, 0, growth.cy, 0, 0);
  Shift(cancel_button, growth.cx, growth.cy, 0, 0);
  GrowWindow(hwnd, growth);
}

int ConfirmDialog::DefaultButton() const { return IDC_CONFIRM; }

void ConfirmDialog::Click(int id) {
  if (id == IDC_CONFIRM) result = DialogResult::kConfirmed;
  if (id == IDC_DIALOG_CANCEL || id == IDCANCEL) result = DialogResult::kCancelled;
}

InfoDialog::InfoDialog() {
  CreateDialogWindow(kInfoClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER, WS_EX_TOPMOST, 275, 123);
  confirm_glyph_ = ui::LoadGlyphs(Instance(), IDB_GLYPH_CONFIRM);
  frame = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_ETCHEDFRAME, 9, 8, 257, 73, IDC_DIALOG_FRAME, nullptr);
  message = ui::Child(hwnd, L"STATIC", "", kLabelStyle, 14, 16, 245, 58, IDC_INFORMATION, label_font_.get());
  cancel_button = ui::Child(hwnd, L"BUTTON", "", kButtonStyle | BS_DEFPUSHBUTTON, 88, 90, 100, 25,
                          IDC_DIALOG_CANCEL, font_.get());
  ui::SetGlyph(cancel_button, confirm_glyph_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, false);
}

void InfoDialog::SetMessage(const Text& text) {
  ui::SetText(hwnd, texts::kAttentionCaption);
  ui::SetText(message, text);
  ui::SetText(cancel_button, texts::kOkButton);
  if (text.size() > kShortMessage) {
    small_font_ = ui::MakeFont(L"Verdana", 7, true, ui::FontUnit::kPoints);
    SendMessageW(message, WM_SETFONT, reinterpret_cast<WPARAM>(small_font_.get()), TRUE);
  }
  FitMessage(text);
}

void InfoDialog::FitMessage(const Text& text) {
  // A message taller than the box (a list of files) widens and lengthens
  // the dialog, within the work area, and reads from the left; every other
  // message keeps the dialog as it is.
  const HFONT shown = small_font_ ? small_font_.get() : label_font_.get();
  const SIZE growth = GrowthFor(hwnd, message, shown, text, ui::Scale(560));
  if (growth.cx == 0 && growth.cy == 0) return;
  SetWindowLongPtrW(message, GWL_STYLE, (GetWindowLongPtrW(message, GWL_STYLE) & ~SS_CENTER) | SS_LEFT);
  Shift(message, 0, 0, growth.cx, growth.cy);
  Shift(frame, 0, 0, growth.cx, growth.cy);
  Shift(cancel_button, growth.cx / 2, growth.cy, 0, 0);
  GrowWindow(hwnd, growth);
}

int InfoDialog::DefaultButton() const { return IDC_DIALOG_CANCEL; }

void InfoDialog::Click(int id) {
  // This button counts as kCancelled even when it is labelled as OK; the two IDs below occur only
  // after AskOpenProgramsDialog has added their buttons.
  if (id == IDC_DIALOG_CANCEL || id == IDCANCEL) result = DialogResult::kCancelled;
  if (id == IDC_RETRY) result = DialogResult::kConfirmed;
  if (id == IDC_CLOSE_PROGRAMS) result = DialogResult::kAlternative;
}

bool AskConfirmationDialog(HWND owner, const Text& text, const Text& caption) {
  ConfirmDialog dialog;
  dialog.SetMessage(text, caption);
  return dialog.ShowModal(owner) != DialogResult::kCancelled;
}

void ShowInformationDialog(HWND owner, const Text& text) {
  InfoDialog dialog;
  dialog.SetMessage(text);
  dialog.ShowModal(owner);
}

OpenProgramsChoice AskOpenProgramsDialog(HWND owner, const Text& text) {
  InfoDialog dialog;
  dialog.SetMessage(text);
  // Its button becomes "Cancelar", at the right; the two others come to
  // its left, on the same line (the button stays 33 above the bottom edge
  // however the message grew the dialog).
  RECT client;
  GetClientRect(dialog.hwnd, &client);
  // Read after SetMessage, which may have enlarged the dialog. The client rectangle is already in
  // pixels, so only the constants are scaled.
  const int w = ui::Scale(130), h = ui::Scale(25), y = client.bottom - ui::Scale(33);
  int x = client.right - ui::Scale(9) - w;
  SetWindowPos(dialog.cancel_button, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ui::SetText(dialog.cancel_button, texts::kCancelButton);
  ui::SetGlyph(dialog.cancel_button, nullptr, BUTTON_IMAGELIST_ALIGN_LEFT, false);
  for (int id : {IDC_CLOSE_PROGRAMS, IDC_RETRY}) {
    // Each button goes one width and a gap of 6 further left. In a client area 590 wide, Cancel is
    // at 451, close programs at 315 and retry at 179.
    x -= w + ui::Scale(6);
    const std::wstring label = ToWide(id == IDC_RETRY ? texts::kRetryButton : texts::kCloseProgramsButton);
    // For a child window the menu argument carries the control ID, which comes back in WM_COMMAND
    // and selects the branch in Click.
    HWND b = CreateWindowExW(0, L"BUTTON", label.c_str(), WS_CHILD | kButtonStyle, x, y, w, h, dialog.hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
    // The dialog's font member is protected, so the font is asked from a button that already uses
    // it.
    SendMessageW(b, WM_SETFONT, SendMessageW(dialog.cancel_button, WM_GETFONT, 0, 0), FALSE);
  }
  // Focus and default stay on the cancel button, so pressing Enter at once chooses kCancel.
  const DialogResult result = dialog.ShowModal(owner);
  return result == DialogResult::kConfirmed     ? OpenProgramsChoice::kRetry
         : result == DialogResult::kAlternative ? OpenProgramsChoice::kClose
                                                : OpenProgramsChoice::kCancel;
}

}  // namespace qs
