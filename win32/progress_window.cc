/*
 * Shows the progress of an unattended run and turns a press of the cancel button or close box into
 * a flag the run can poll. RegisterClasses must come before Create, and Create before the setters,
 * which write to the controls it makes. Status texts and bar positions pass through pacer_, which
 * decides whether they reach the controls now. Handle sets cancelled_ while messages are
 * dispatched, and ProcessMessages reports it to the caller, so a press is noticed only when the
 * caller pumps.
 */
#include "win32/progress_window.h"

#include <commctrl.h>

#include "assist/texts.h"
#include "win32/control_ids.h"

namespace qs {

namespace {

constexpr wchar_t kWindowClass[] = L"ProgressWindow";
constexpr int kProgressRange = 1000;

}  // namespace

ProgressWindow::ProgressWindow() : pacer_([] { return GetTickCount64(); }) {}

void ProgressWindow::RegisterClasses(HINSTANCE instance) {
  ui::RegisterContainerClass(instance);
  ui::RegisterFormClass(instance, kWindowClass, TopLevelWindow::Proc);
}

void ProgressWindow::Create(HINSTANCE instance, bool cancellable) {
  cancellable_ = cancellable;
  CreateTopLevel(instance, kWindowClass, texts::kWizardTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                 WS_EX_DLGMODALFRAME, 382, 113, font_.get());
  HFONT f = font_.get();
  // The status group as page 2 lays it out, on a raised frame.
  HWND frame = ui::Child(hwnd, ui::kContainerClass, "", WS_VISIBLE | WS_CLIPCHILDREN | ui::kBevelRaised, 0, 0, 382,
                         79, IDC_COMPANY_FRAME, f, WS_EX_CONTROLPARENT);
  status_group = ui::Child(frame, L"BUTTON", texts::kStatusGroup, WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX, 8, 7,
                           366, 65, IDC_STATUS_GROUP, f, WS_EX_CONTROLPARENT);
  ui::ForwardNotifications(status_group);
  status_text = ui::Child(status_group, L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 14, 345, 37, IDC_STATUS,
                          status_font_.get());
  progress_bar = ui::Child(status_group, PROGRESS_CLASSW, "", WS_VISIBLE | PBS_SMOOTH, 10, 51, 345, 10, IDC_PROGRESS,
                           nullptr);
  // SetProgress scales to the same kProgressRange, so a full bar is position 1000 whatever the
  // size of `total`.
  SendMessageW(progress_bar, PBM_SETRANGE32, 0, kProgressRange);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  glyph_cancel_ = ui::LoadGlyphs(module, IDB_GLYPH_CANCEL);
  cancel_button = ui::Child(hwnd, L"BUTTON", texts::kCancelButton, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 276, 86,
                            100, 22, IDC_CANCEL, f);
  ui::SetGlyph(cancel_button, glyph_cancel_.get(), BUTTON_IMAGELIST_ALIGN_LEFT, true);
  // The greyed controls show that cancelling is off; Handle tests cancellable_ as well, so a close
  // message arriving another way changes nothing.
  if (!cancellable_) {
    EnableWindow(cancel_button, FALSE);
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
}

LRESULT ProgressWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_CANCEL && HIWORD(wp) == BN_CLICKED && cancellable_ && !cancel_held_) cancelled_ = true;
      return 0;
    // Returning 0 without the default handling keeps the window open: closing only sets the flag,
    // and the destructor destroys the window.
    case WM_CLOSE:
      if (cancellable_ && !cancel_held_) cancelled_ = true;
      return 0;
    default:
      break;
  }
  return HandleDefault(msg, wp, lp);
}

void ProgressWindow::SetCaption(const Text& caption) { ui::SetText(hwnd, caption); }

// Ending a hold does not enable cancelling in a window created without it: with held false and
// cancellable_ false, `off` is still true. A cancel made before the hold stays in force, as
// nothing clears cancelled_.
void ProgressWindow::HoldCancel(bool held) {
  cancel_held_ = held;
  const bool off = held || !cancellable_;
  EnableWindow(cancel_button, off ? FALSE : TRUE);
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED));
}

void ProgressWindow::SetStatus(const Text& text) {
  if (pacer_.TextChanged(text)) ui::SetText(status_text, text);
}

void ProgressWindow::SetProgress(int64_t done, int64_t total) {
  const int position = ProgressPosition(done, total, kProgressRange);
  if (pacer_.PositionDue(position, kProgressRange)) {
    SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  }
}

bool ProgressWindow::ProcessMessages() {
  // Between due pumps the last known answer is returned, so a tight loop can call this at little
  // cost.
  if (!pacer_.PumpDue()) return !cancelled_;
  // A position that SetProgress did not send may be waiting in the pacer; it is sent before the
  // pump so that the bar catches up.
  if (auto position = pacer_.TakeWaitingPosition()) {
    SendMessageW(progress_bar, PBM_SETPOS, static_cast<WPARAM>(*position), 0);
  }
  // A false result from the pump ends the run as a cancel does, even while cancelling is held or
  // disabled.
  if (!ui::PumpWaiting(hwnd)) cancelled_ = true;
  return !cancelled_;
}

}  // namespace qs
