#include "win32/wizard_window.h"

#include <objbase.h>

#include <algorithm>
#include <exception>

#include "common/cp1252.h"
#include "win32/control_ids.h"
#include "win32/dialogs.h"

namespace qs {

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
// The title of the program's plain message boxes and error reports.
constexpr wchar_t kProgramTitle[] = L"Setup";

HIMAGELIST LoadGlyph(HINSTANCE instance, int resource) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0);
  HBITMAP bmp = static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bmp != nullptr) {
    ImageList_AddMasked(list, bmp, RGB(255, 0, 255));
    DeleteObject(bmp);
  }
  return list;
}

void SetGlyph(HWND button, HIMAGELIST list, UINT align) {
  BUTTON_IMAGELIST bil{list, {ui::Scale(4), 0, ui::Scale(4), 0}, align};
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
}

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

TForm1Window::TForm1Window(FileSystem& fs, InstallSequence& sequence) : form_(*this, fs, sequence) {}

TForm1Window::~TForm1Window() {
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
  for (HIMAGELIST list : {glyph_ok_, glyph_back_, glyph_cancel_}) {
    if (list != nullptr) ImageList_Destroy(list);
  }
}

void TForm1Window::RegisterClasses(HINSTANCE instance) {
  ui::RegisterContainerClass(instance);
  RegisterDialogClasses(instance);
  ui::RegisterFormClass(instance, kFormClass, Proc);
}

void TForm1Window::Create(HINSTANCE instance) {
  CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, kFormClass, ui::Wide(wizard_text::kFormCaption).c_str(),
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                  nullptr, nullptr, instance, this);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  ui::SetClientSize(hwnd, 542, 313);
  ui::CenterOnScreen(hwnd);
  CreateControls();
  FormCreate();
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
}

void TForm1Window::CreateControls() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  HFONT f = font_.get();
  const DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

  // Pictures at the left.
  side_ = ui::Bitmap(static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_SIDE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  logo_ = ui::Bitmap(static_cast<HBITMAP>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  Panel2 = Container(hwnd, 8, 8, 120, 241, IDC_PANEL2, f, ui::kBevelLowered);
  Image1 = ui::Child(Panel2, L"STATIC", "", WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZECONTROL, 1, 1, 118,
                     239, IDC_IMAGE1, nullptr);
  SendMessageW(Image1, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(side_.get()));
  Image3 = ui::Child(hwnd, L"STATIC", "", WS_VISIBLE | SS_BITMAP | SS_REALSIZECONTROL, 6, 256, 191, 57, IDC_IMAGE3,
                     nullptr);
  SendMessageW(Image3, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_.get()));

  // The notebook and its two pages.
  Book = Container(hwnd, 144, 8, 393, 249, IDC_BOOK, f, ui::kBevelNone);
  Pagina1 = Container(Book, 0, 0, 393, 249, IDC_PAGINA1, f, ui::kBevelNone);
  Pagina2 = Container(Book, 0, 0, 393, 249, IDC_PAGINA2, f, ui::kBevelNone);
  ShowWindow(Pagina2, SW_HIDE);

  // Page 1: source folder above target drive.
  Panel1 = Container(Pagina1, 6, 9, 380, 230, IDC_PANEL1, f, ui::kBevelRaised);
  GroupBox5 = GroupBox(Panel1, "Pasta de Origem", 40, 8, 300, 145, IDC_GROUPBOX5, f);
  drive.Create(GroupBox5, 10, 16, 280, IDC_DRIVE, f, false, true);
  // Along the group box's bottom edge, inside its 2-pixel border.
  origem.Create(GroupBox5, 2, 145 - 2 - 97, 296, 97, IDC_ORIGEM, f);
  GB1 = GroupBox(Panel1, "Drive de Destino", 40, 160, 300, 57, IDC_GB1, f);
  destino.Create(GB1, 10, 23, 280, IDC_DESTINO, f, true, false);

  // Page 2. The serial number and company name groups lie over Panel3 on
  // the page; they are made Panel3's children at the same places on screen.
  Panel3 = Container(Pagina2, 6, 9, 380, 230, IDC_PANEL3, f, ui::kBevelRaised);
  GroupBox1 = GroupBox(Panel3, "N\xFAmero de S\xE9rie", 96 - 6, 31 - 9, 200, 50, IDC_GROUPBOX1, f);
  Label1 = ui::Child(GroupBox1, L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 54, 17, 92, 16, IDC_LABEL1,
                     label1_font_.get());
  GroupBox3 = GroupBox(Panel3, "Raz\xE3o Social", 41 - 6, 95 - 9, 310, 50, IDC_GROUPBOX3, f);
  RSocial = ui::Child(GroupBox3, L"EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 5, 18, 300, 22, IDC_RSOCIAL,
                      f, WS_EX_CLIENTEDGE);
  SendMessageW(RSocial, EM_LIMITTEXT, 40, 0);
  GroupBox2 = GroupBox(Panel3, "Ocorr\xEAncia", 8, 160, 366, 65, IDC_GROUPBOX2, f);
  ocorre = ui::Child(GroupBox2, L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 10, 14, 345, 37, IDC_OCORRE,
                     ocorre_font_.get());
  ShowWindow(GroupBox2, SW_HIDE);

  // The three buttons below the notebook.
  glyph_ok_ = LoadGlyph(instance, IDB_GLYPH_OK);
  glyph_back_ = LoadGlyph(instance, IDB_GLYPH_BACK);
  glyph_cancel_ = LoadGlyph(instance, IDB_GLYPH_CANCEL);
  butCancelar = ui::Child(hwnd, L"BUTTON", "Cancelar", kButton, 232, 280, 100, 22, IDC_BUTCANCELAR, f);
  butAnterior = ui::Child(hwnd, L"BUTTON", "Voltar", kButton, 335, 280, 100, 22, IDC_BUTANTERIOR, f);
  butOk = ui::Child(hwnd, L"BUTTON", "Avan\xE7" "ar", kButton, 438, 280, 100, 22, IDC_BUTOK, f);
  SetGlyph(butCancelar, glyph_cancel_, BUTTON_IMAGELIST_ALIGN_LEFT);
  SetGlyph(butAnterior, glyph_back_, BUTTON_IMAGELIST_ALIGN_LEFT);
  SetGlyph(butOk, glyph_ok_, BUTTON_IMAGELIST_ALIGN_RIGHT);
}

LRESULT CALLBACK TForm1Window::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<TForm1Window*>(cs->lpCreateParams);
    self->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->Handle(msg, wp, lp);
}

LRESULT TForm1Window::Handle(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (code == BN_CLICKED) {
        if (id == IDC_BUTOK) butOkClick();
        if (id == IDC_BUTANTERIOR) butAnteriorClick();
        if (id == IDC_BUTCANCELAR) butCancelarClick();
      }
      if (id == IDC_DRIVE && code == CBN_SELCHANGE) driveChange();
      if (id == IDC_ORIGEM && code == LBN_DBLCLK) Guarded([&] { origem.OpenSelected(); });
      return 0;
    }
    case DM_GETDEFID:
      return 0;  // no default button: Enter presses only the focused one
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (di->CtlID == IDC_ORIGEM) {
        origem.Draw(*di);
        return TRUE;
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
      FormClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

template <typename F>
void TForm1Window::Guarded(F handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    MessageBoxW(hwnd, ui::Wide(e.what()).c_str(), kProgramTitle, MB_OK | MB_ICONERROR);
  }
}

void TForm1Window::FormCreate() {
  Guarded([&] { form_.FormCreate(ProgramFolder()); });
}
void TForm1Window::butOkClick() {
  Guarded([&] { form_.butOkClick(); });
}
void TForm1Window::butAnteriorClick() {
  Guarded([&] { form_.butAnteriorClick(); });
}
void TForm1Window::butCancelarClick() {
  Guarded([&] { form_.butCancelarClick(); });
}
void TForm1Window::driveChange() {
  wchar_t letter = drive.Drive();
  if (letter == 0) return;
  if (!origem.SetFolder(std::wstring(1, letter) + L":\\")) {
    // A drive without a medium: stay on the folder shown.
    drive.SetDrive(origem.Folder().empty() ? letter : origem.Folder()[0]);
  }
}
void TForm1Window::FormClose() { DestroyWindow(hwnd); }

int TForm1Window::Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (hwnd != nullptr && IsWindow(hwnd) && IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

bool TForm1Window::AskConfirmation(const Text& text, const Text& caption) {
  return AskConfirmationDialog(hwnd, text, caption);
}

void TForm1Window::ShowInformation(const Text& text) { ShowInformationDialog(hwnd, text); }

void TForm1Window::ShowOccurrence(const Text& text) {
  ui::SetText(ocorre, text);
  ProcessMessages();
}

void TForm1Window::ProcessMessages() {
  // The window may be closed by a handler run from here ("Cancelar", the
  // close box) while later work is still under way: the program ends then.
  if (!ui::PumpWaiting(hwnd)) EndProgram();
}

void TForm1Window::DisableNavigation() {
  EnableWindow(butAnterior, FALSE);
  EnableWindow(butOk, FALSE);
}

void TForm1Window::EndProgram() {
  CoUninitialize();
  ExitProcess(0);
}

void TForm1Window::ShowPage(WizardPage page) {
  bool second = page == WizardPage::kPagina2;
  ShowWindow(second ? Pagina2 : Pagina1, SW_SHOW);
  ShowWindow(second ? Pagina1 : Pagina2, SW_HIDE);
}

void TForm1Window::EnableButton(WizardButton button, bool enabled) {
  HWND b = button == WizardButton::kOk ? butOk : button == WizardButton::kAnterior ? butAnterior : butCancelar;
  EnableWindow(b, enabled);
}

bool TForm1Window::ButtonEnabled(WizardButton button) {
  HWND b = button == WizardButton::kOk ? butOk : button == WizardButton::kAnterior ? butAnterior : butCancelar;
  return IsWindowEnabled(b) != FALSE;
}

void TForm1Window::SetCaption(const Text& caption) { ui::SetText(hwnd, caption); }

void TForm1Window::SetText(WizardText control, const Text& text) {
  if (control == WizardText::kRSocial) {
    ui::SetText(RSocial, text);
    return;
  }
  ui::SetText(Label1, text);
  // The serial number's label sizes itself to its text, as a plain label does:
  // a substituted font may be wider than the one the layout was drawn with.
  std::wstring wide = ui::Wide(text);
  HDC dc = GetDC(Label1);
  HGDIOBJ old = SelectObject(dc, label1_font_.get());
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(Label1, dc);
  SetWindowPos(Label1, nullptr, 0, 0, std::max<int>(size.cx, ui::Scale(92)), ui::Scale(16),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Text TForm1Window::RSocialText() { return ui::GetText(RSocial); }

void TForm1Window::SetSourceFolder(const Text& folder) {
  if (origem.SetFolder(ToWide(folder)) && !origem.Folder().empty()) drive.SetDrive(origem.Folder()[0]);
}

Text TForm1Window::SelectedFolder() { return FromWide(origem.Folder()); }

void TForm1Window::SetTargetDrive(char letter) { destino.SetDrive(static_cast<wchar_t>(letter)); }

char TForm1Window::TargetDrive() {
  wchar_t letter = destino.Drive();
  return letter < 128 ? static_cast<char>(letter) : '?';
}

void TForm1Window::Focus(WizardFocus control) { SetFocus(control == WizardFocus::kOrigem ? origem.hwnd : RSocial); }

void TForm1Window::ShowStatusGroup() { ShowWindow(GroupBox2, SW_SHOW); }

void TForm1Window::ShowPlainMessage(const Text& text) {
  MessageBoxW(hwnd, ui::Wide(text).c_str(), kProgramTitle, MB_OK);
}

void TForm1Window::CloseWindow() { SendMessageW(hwnd, WM_CLOSE, 0, 0); }

}  // namespace qs
