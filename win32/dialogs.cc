#include "win32/dialogs.h"

#include <commctrl.h>

#include "win32/control_ids.h"

namespace qs {

namespace {

constexpr wchar_t kConfirmaClass[] = L"TDlgConfirma";
constexpr wchar_t kInformaClass[] = L"TDlgInforma";
constexpr size_t kShortMessage = 50;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// A 16 x 16 glyph list from a bitmap resource whose magenta is transparent.
HIMAGELIST Glyphs(int resource) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0);
  HBITMAP bmp = static_cast<HBITMAP>(
      LoadImageW(Instance(), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bmp != nullptr) {
    ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
    DeleteObject(bmp);
  }
  return list;
}

void SetGlyph(HWND button, HIMAGELIST list) {
  BUTTON_IMAGELIST bil{list, {ui::Scale(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
}

const DWORD kLabelStyle = WS_VISIBLE | SS_CENTER | SS_NOPREFIX;
const DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

}  // namespace

void RegisterDialogClasses(HINSTANCE instance) {
  for (const wchar_t* cls : {kConfirmaClass, kInformaClass}) {
    ui::RegisterFormClass(instance, cls, TModalDialog::Proc);
  }
}

TModalDialog::~TModalDialog() {
  // The one place where the window is destroyed, whatever ended the dialog.
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
  // The buttons use the lists until they are destroyed.
  if (glyphs_ != nullptr) ImageList_Destroy(glyphs_);
  if (glyphs2_ != nullptr) ImageList_Destroy(glyphs2_);
}

void TModalDialog::CreateForm(const wchar_t* cls, DWORD style, DWORD ex_style, int w, int h) {
  hwnd = CreateWindowExW(ex_style | WS_EX_CONTROLPARENT, cls, L"", style, 0, 0, 100, 100, nullptr, nullptr,
                         Instance(), this);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  ui::SetClientSize(hwnd, w, h);
  ui::CenterOnScreen(hwnd);
}

LRESULT CALLBACK TModalDialog::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<TModalDialog*>(cs->lpCreateParams)->hwnd = hwnd;
  }
  auto* self = reinterpret_cast<TModalDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->Handle(msg, wp, lp);
}

LRESULT TModalDialog::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (HIWORD(wp) == BN_CLICKED || lp == 0) {
        int id = LOWORD(wp);
        if (id == IDOK) id = DefaultButton();  // Enter with no button focused
        Click(id);
      }
      return 0;
    case DM_GETDEFID: {
      // Enter presses the button that has the focus, else the default one.
      HWND focus = GetFocus();
      bool on_button = focus != nullptr && GetParent(focus) == hwnd &&
                       (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON |
                                                                     DLGC_DEFPUSHBUTTON)) != 0;
      return MAKELRESULT(on_button ? GetDlgCtrlID(focus) : DefaultButton(), DC_HASDEFID);
    }
    case WM_CLOSE:
      FormClose();
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

void TModalDialog::FormClose() { ModalResult = mrCancel; }

int TModalDialog::ShowModal(HWND owner) {
  if (owner != nullptr) SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  MessageBeep(0);
  bool owner_was_enabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner_was_enabled) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  SetFocus(FirstFocus());
  MSG msg;
  while (ModalResult == mrNone) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // the program is ending: hand the quit on and cancel
      PostQuitMessage(static_cast<int>(msg.wParam));
      ModalResult = mrCancel;
      break;
    }
    if (got < 0) break;
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner comes back before the dialog goes, so that it is activated again.
  if (owner_was_enabled) EnableWindow(owner, TRUE);
  ShowWindow(hwnd, SW_HIDE);
  if (owner != nullptr) SetActiveWindow(owner);
  return ModalResult;
}

TDlgConfirma::TDlgConfirma() {
  CreateForm(kConfirmaClass, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, 338, 119);
  glyphs_ = Glyphs(IDB_GLYPH_CONFIRM);
  Bevel1 = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_ETCHEDFRAME, 9, 8, 320, 65, IDC_BEVEL1, nullptr);
  labDialog1 = ui::Child(hwnd, L"STATIC", "", kLabelStyle, 24, 19, 297, 46, IDC_LABDIALOG1, label_font_.get());
  butIgnorar = ui::Child(hwnd, L"BUTTON", "&Confirma", kButtonStyle | BS_DEFPUSHBUTTON, 9, 84, 100, 27,
                         IDC_BUTIGNORAR, font_.get());
  butCancelar = ui::Child(hwnd, L"BUTTON", "Cance&la", kButtonStyle, 229, 84, 100, 27, IDC_DLG_BUTCANCELAR,
                          font_.get());
  glyphs2_ = Glyphs(IDB_GLYPH_CANCEL);
  SetGlyph(butIgnorar, glyphs_);
  SetGlyph(butCancelar, glyphs2_);
}

void TDlgConfirma::SetMessage(const Text& text, const Text& caption) {
  ui::SetText(hwnd, caption);
  ui::SetText(labDialog1, text);
  if (text.size() <= kShortMessage) {
    // A short message sits lower in the frame; its bottom edge stays at 65.
    SetWindowPos(labDialog1, nullptr, ui::Scale(24), ui::Scale(30), ui::Scale(297), ui::Scale(35),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    small_font_ = ui::MakePointFont(L"Verdana", 7, true);
    SendMessageW(labDialog1, WM_SETFONT, reinterpret_cast<WPARAM>(small_font_.get()), TRUE);
  }
}

int TDlgConfirma::DefaultButton() const { return IDC_BUTIGNORAR; }

void TDlgConfirma::Click(int id) {
  if (id == IDC_BUTIGNORAR) ModalResult = mrIgnore;
  if (id == IDC_DLG_BUTCANCELAR || id == IDCANCEL) ModalResult = mrCancel;
}

TDlgInforma::TDlgInforma() {
  CreateForm(kInformaClass, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER, WS_EX_TOPMOST, 275, 123);
  glyphs_ = Glyphs(IDB_GLYPH_CONFIRM);
  Bevel1 = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_ETCHEDFRAME, 9, 8, 257, 73, IDC_BEVEL1, nullptr);
  labInforma = ui::Child(hwnd, L"STATIC", "", kLabelStyle, 14, 16, 245, 58, IDC_LABINFORMA, label_font_.get());
  butCancelar = ui::Child(hwnd, L"BUTTON", "", kButtonStyle | BS_DEFPUSHBUTTON, 88, 90, 100, 25,
                          IDC_DLG_BUTCANCELAR, font_.get());
  SetGlyph(butCancelar, glyphs_);
}

void TDlgInforma::SetMessage(const Text& text) {
  ui::SetText(hwnd, "Aten\xE7\xE3o !!!");
  ui::SetText(labInforma, text);
  ui::SetText(butCancelar, "O&k");
  if (text.size() > kShortMessage) {
    small_font_ = ui::MakePointFont(L"Verdana", 7, true);
    SendMessageW(labInforma, WM_SETFONT, reinterpret_cast<WPARAM>(small_font_.get()), TRUE);
  }
}

int TDlgInforma::DefaultButton() const { return IDC_DLG_BUTCANCELAR; }

void TDlgInforma::Click(int id) {
  if (id == IDC_DLG_BUTCANCELAR || id == IDCANCEL) ModalResult = mrCancel;
}

bool AskConfirmationDialog(HWND owner, const Text& text, const Text& caption) {
  TDlgConfirma DlgConfirma;
  DlgConfirma.SetMessage(text, caption);
  return DlgConfirma.ShowModal(owner) != mrCancel;
}

void ShowInformationDialog(HWND owner, const Text& text) {
  TDlgInforma DlgInforma;
  DlgInforma.SetMessage(text);
  DlgInforma.ShowModal(owner);
}

}  // namespace qs
