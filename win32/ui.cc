/*
 * Creates and drives the program's windows on plain Win32: controls placed at sizes given for 96
 * dpi, pictures unpacked from resources, a message pump and top-level windows tied to objects.
 * Notifications from nested controls pass through ContainerProc or ForwardProc straight to the
 * root window, where TopLevelWindow::Proc hands them to the object's Handle. The window classes
 * have to be registered before windows of them are created. The screen's dpi is read once and
 * kept, so layout and fonts scale alike for the life of the process.
 */
#include "win32/ui.h"

#include <commctrl.h>

#include <cstring>

#include "backup/gzip.h"
#include "common/cp1252.h"
#include "win32/control_ids.h"

namespace qs::ui {

namespace {

int ScreenDpi() {
  static const int dpi = [] {
    win::WindowDc screen(nullptr);
    int d = GetDeviceCaps(screen.get(), LOGPIXELSY);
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
  // The answer goes back to the child: for the WM_CTLCOLOR messages it is the brush to paint with.
  if (IsForwarded(msg)) return SendMessageW(Root(hwnd), msg, wp, lp);
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
    // The low two bits of the style are the bevel: a style of 0x50000002 gives 2, lowered.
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
    // WM_PRINTCLIENT goes on to the control, which still has to draw itself over the fill.
    if (msg == WM_ERASEBKGND) return 1;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

// MulDiv rounds to the nearest integer: at 120 dpi, 5 pixels give 6.25 and so 6.
int Scale(int px96) { return MulDiv(px96, ScreenDpi(), 96); }


Text GetText(HWND hwnd) {
  // The length may be reported larger than the text, so the string is cut to the count that
  // GetWindowTextW copied.
  int n = GetWindowTextLengthW(hwnd);
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, w.data(), n + 1);
  w.resize(static_cast<size_t>(got > 0 ? got : 0));
  return FromWide(w);
}

void SetText(HWND hwnd, const Text& text) { SetWindowTextW(hwnd, ToWide(text).c_str()); }

Font MakeFont(const wchar_t* face, int size, bool bold, FontUnit unit) {
  LOGFONTW lf{};
  // A negative height asks for the height of the characters without the internal leading: 10
  // points at 96 dpi give -13.
  lf.lfHeight = unit == FontUnit::kPoints ? -MulDiv(size, ScreenDpi(), 72) : -Scale(size);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return Font(CreateFontIndirectW(&lf));
}

Bitmap LoadPackedBitmap(HINSTANCE instance, int resource) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(resource), RT_RCDATA);
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const void* packed = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (packed == nullptr) return Bitmap();
  const auto file = bck::Gunzip(std::string_view(static_cast<const char*>(packed), SizeofResource(instance, found)),
                                4u << 20);
  // A .bmp file: its file header, then the BITMAPINFO (header and colours)
  // up to the pixels at bfOffBits.
  constexpr size_t kFileHeader = sizeof(BITMAPFILEHEADER);
  if (!file || file->size() < kFileHeader + sizeof(BITMAPINFOHEADER) || file->compare(0, 2, "BM") != 0) {
    return Bitmap();
  }
  BITMAPFILEHEADER header;
  BITMAPINFOHEADER info;
  std::memcpy(&header, file->data(), sizeof header);
  std::memcpy(&info, file->data() + kFileHeader, sizeof info);
  // A negative height marks rows stored from the top down. It is made positive, in 64 bits, for
  // the size checks; CreateDIBSection still reads the sign from the file's header, so the rows can
  // be copied in their stored order.
  const int64_t width = info.biWidth, height = info.biHeight < 0 ? -int64_t{info.biHeight} : info.biHeight;
  const bool plain = info.biSize >= sizeof info && info.biCompression == BI_RGB && info.biPlanes == 1 &&
                     (info.biBitCount == 8 || info.biBitCount == 24) && width > 0 && width <= 4096 &&
                     height > 0 && height <= 4096;
  if (!plain) return Bitmap();
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  const int64_t stride = (width * info.biBitCount + 31) / 32 * 4;
  if (header.bfOffBits < kFileHeader + info.biSize ||
      header.bfOffBits + stride * height > static_cast<int64_t>(file->size())) {
    return Bitmap();
  }
  // A count of 0 in an 8-bit picture means all 256 colours, of 4 bytes each. With a 40-byte header
  // the pixels then start at 14 + 40 + 1024 = 1078 or later.
  const int64_t colours = info.biBitCount == 8 ? (info.biClrUsed != 0 ? info.biClrUsed : 256) : 0;
  if (colours > 256 || kFileHeader + info.biSize + colours * 4 > header.bfOffBits) return Bitmap();
  void* pixels = nullptr;
  Bitmap bitmap(CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(file->data() + kFileHeader),
                                 DIB_RGB_COLORS, &pixels, nullptr, 0));
  if (!bitmap || pixels == nullptr) return Bitmap();
  std::memcpy(pixels, file->data() + header.bfOffBits, static_cast<size_t>(stride * height));
  GdiFlush();
  return bitmap;
}

win::ImageList LoadGlyphs(HINSTANCE instance, int resource) {
  win::ImageList list(ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 0));
  Bitmap bitmap = LoadPackedBitmap(instance, resource);
  // The list takes copies, cut from the picture in steps of 16 pixels, so the bitmap may go when
  // the function ends. Without a picture the list is returned empty.
  if (list && bitmap) ImageList_AddMasked(list.get(), bitmap.get(), RGB(255, 0, 255));
  return list;
}

void SetGlyph(HWND button, HIMAGELIST list, UINT align, bool right_margin) {
  // The button keeps the list's handle, not a copy, so the list has to outlive the button.
  BUTTON_IMAGELIST bil{list, {Scale(4), 0, right_margin ? Scale(4) : 0, 0}, align};
  SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
}

HWND Child(HWND parent, const wchar_t* cls, const Text& text, DWORD style, int x, int y, int w, int h, int id,
           HFONT font, DWORD ex_style) {
  HWND hwnd = CreateWindowExW(ex_style, cls, ToWide(text).c_str(), WS_CHILD | style, Scale(x), Scale(y), Scale(w),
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

// ForwardProc and the id 1 together identify the subclass, so a second call for the same control
// does not install it twice.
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
  // The client size is scaled first and the frame added after, as the frame is already in real
  // pixels. FALSE stands for a window without a menu.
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
    // A message that IsDialogMessageW took is already processed; dispatching it again would
    // deliver it twice.
    if (dialog_root != nullptr && IsDialogMessageW(dialog_root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

TopLevelWindow::~TopLevelWindow() { Destroy(); }

void TopLevelWindow::Destroy() {
  // DestroyWindow sends WM_NCDESTROY, in which Proc clears hwnd; a second call finds null and does
  // nothing.
  if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
  hwnd = nullptr;
}

void TopLevelWindow::CreateTopLevel(HINSTANCE instance, const wchar_t* cls, const Text& title, DWORD style,
                                    DWORD ex_style, int w96, int h96, HFONT font) {
  // Proc sets hwnd during WM_NCCREATE, so Handle can use it before this call returns. The size of
  // 100 is provisional; SetClientSize comes before CenterOnScreen, which measures the window.
  CreateWindowExW(ex_style | WS_EX_CONTROLPARENT, cls, ToWide(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                  100, 100, nullptr, nullptr, instance, this);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SetClientSize(hwnd, w96, h96);
  CenterOnScreen(hwnd);
}

LRESULT CALLBACK TopLevelWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TopLevelWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TopLevelWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet.
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The object may outlive its window (or go first): they part here.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd = nullptr;
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  return self->Handle(msg, wp, lp);
}

LRESULT TopLevelWindow::HandleDefault(UINT msg, WPARAM wp, LPARAM lp) {
  // Read-only and disabled edit boxes send this message too. The system owns the brush, so it must
  // not be deleted.
  if (msg == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wp);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace qs::ui
