#include "win32/ui.h"

#include <commctrl.h>

#include "common/cp1252.h"
#include "win32/control_ids.h"

namespace qs::ui {

namespace {

int ScreenDpi() {
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    int d = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return d > 0 ? d : 96;
  }();
  return dpi;
}

HWND Root(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT); }

// Messages a container passes up to the top-level window, where the handlers live.
bool IsForwarded(UINT msg) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsForwarded(msg)) return SendMessageW(Root(hwnd), msg, wp, lp);
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    DWORD bevel = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & 3;
    if (bevel == kBevelRaised) DrawEdge(reinterpret_cast<HDC>(wp), &r, BDR_RAISEDINNER, BF_RECT);
    if (bevel == kBevelLowered) DrawEdge(reinterpret_cast<HDC>(wp), &r, BDR_SUNKENOUTER, BF_RECT);
    return 1;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ForwardProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (IsForwarded(msg)) return SendMessageW(Root(hwnd), msg, wp, lp);
  if (msg == WM_ERASEBKGND || msg == WM_PRINTCLIENT) {
    // Themed children (the drive boxes) paint their parent's background
    // through these; the group box's own answer would be black.
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    if (msg == WM_ERASEBKGND) return 1;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

int Scale(int px96) { return MulDiv(px96, ScreenDpi(), 96); }

std::wstring Wide(const Text& text) { return ToWide(text); }

Text GetText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return FromWide(w);
}

void SetText(HWND hwnd, const Text& text) { SetWindowTextW(hwnd, Wide(text).c_str()); }

Font MakeFont(const wchar_t* face, int pixels96, bool bold) {
  LOGFONTW lf{};
  lf.lfHeight = -Scale(pixels96);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return Font(CreateFontIndirectW(&lf));
}

Font MakePointFont(const wchar_t* face, int points, bool bold) {
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(points, ScreenDpi(), 72);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return Font(CreateFontIndirectW(&lf));
}

HWND Child(HWND parent, const wchar_t* cls, const Text& text, DWORD style, int x, int y, int w, int h, int id,
           HFONT font, DWORD ex_style) {
  HWND hwnd = CreateWindowExW(ex_style, cls, Wide(text).c_str(), WS_CHILD | style, Scale(x), Scale(y), Scale(w),
                              Scale(h), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (hwnd != nullptr && font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

void RegisterContainerClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ContainerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kContainerClass;
  RegisterClassExW(&wc);
}

void RegisterFormClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SETUP));
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

void ForwardNotifications(HWND control) { SetWindowSubclass(control, ForwardProc, 1, 0); }

void CenterOnScreen(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - w) / 2,
               work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetClientSize(HWND hwnd, int w96, int h96) {
  RECT r{0, 0, Scale(w96), Scale(h96)};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PumpWaiting(HWND dialog_root) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (dialog_root != nullptr && IsDialogMessageW(dialog_root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace qs::ui
