// Small helpers shared by the wizard window and its dialogs: sizes scaled from
// 96 dpi, fonts, glyphs, child-control creation, a container window class, the
// message pump, and the base of the program's top-level windows.
#ifndef QS_WIN32_UI_H_
#define QS_WIN32_UI_H_

#include <windows.h>

#include <string>

#include "common/text.h"
#include "win32/scoped_win.h"

namespace qs::ui {

// A length in pixels at 96 dpi, scaled to the screen's dpi.
int Scale(int px96);

// A window's text, Windows-1252 in and out (common/cp1252.h converts).
Text GetText(HWND hwnd);
void SetText(HWND hwnd, const Text& text);

using Font = win::Font;
using Bitmap = win::Bitmap;

// How a font's size is given: a character height in pixels at 96 dpi, or points.
enum class FontUnit { kPixels96, kPoints };
// A font of `size` (in `unit`), scaled to the screen's dpi.
Font MakeFont(const wchar_t* face, int size, bool bold, FontUnit unit = FontUnit::kPixels96);

// A picture that the program carries as a gzip-compressed .bmp file (an
// RCDATA resource), as a DIB section; empty when it is missing or damaged.
Bitmap LoadPackedBitmap(HINSTANCE instance, int resource);
// A 16 x 16 glyph list from a packed picture whose magenta is transparent.
win::ImageList LoadGlyphs(HINSTANCE instance, int resource);
// Puts a glyph list on a push button, `align` one of BUTTON_IMAGELIST_ALIGN_*,
// with margins of 4 pixels at 96 dpi on its left and, when `right_margin`, right.
void SetGlyph(HWND button, HIMAGELIST list, UINT align, bool right_margin);

// Creates a child control; position and size are at 96 dpi, relative to `parent`.
HWND Child(HWND parent, const wchar_t* cls, const Text& text, DWORD style, int x, int y, int w, int h, int id,
           HFONT font, DWORD ex_style = 0);

// Bevel of a container made by Child(..., kContainerClass, ...): the low style
// bits choose it.
enum ContainerBevel : DWORD { kBevelNone = 0, kBevelRaised = 1, kBevelLowered = 2 };
inline constexpr wchar_t kContainerClass[] = L"QsPanel";
// Registers the container class: a plain panel in the button-face colour that
// hands its children's notifications to the top-level window.
void RegisterContainerClass(HINSTANCE instance);
// Registers the class of a top-level form (the wizard, a dialog): arrow
// cursor, button-face background, the program's icon.
void RegisterFormClass(HINSTANCE instance, const wchar_t* name, WNDPROC proc);
// Makes a standard control (a group box) hand its children's notifications to
// the top-level window.
void ForwardNotifications(HWND control);

// Moves a top-level window to the middle of the screen.
void CenterOnScreen(HWND hwnd);

// Gives a window the client size (at 96 dpi) for its styles.
void SetClientSize(HWND hwnd, int w96, int h96);

// Processes every waiting message, keyboard navigation of `dialog_root` included.
// Returns false when a WM_QUIT was taken from the queue (posted again for the
// outer loop).
bool PumpWaiting(HWND dialog_root);

// The base of the program's top-level windows (the wizard and its dialogs):
// it ties the window to its object, destroys the window with the object and
// paints static texts black on the button face. Classes registered with
// RegisterFormClass(..., TopLevelWindow::Proc) create windows of this kind.
class TopLevelWindow {
 public:
  // Destroys the window if the derived class has not (see Destroy).
  virtual ~TopLevelWindow();
  TopLevelWindow(const TopLevelWindow&) = delete;
  TopLevelWindow& operator=(const TopLevelWindow&) = delete;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  HWND hwnd = nullptr;

 protected:
  TopLevelWindow() = default;
  // Creates the window, gives it `font`, a client area of w96 x h96 and the
  // middle of the screen. It stays hidden.
  void CreateTopLevel(HINSTANCE instance, const wchar_t* cls, const Text& title, DWORD style, DWORD ex_style,
                      int w96, int h96, HFONT font);
  // The window's own messages; the rest goes to HandleDefault.
  virtual LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) = 0;
  LRESULT HandleDefault(UINT msg, WPARAM wp, LPARAM lp);
  // Destroys the window now. A derived class that owns the fonts, pictures
  // and glyphs its controls show calls it from its destructor, so that no
  // control outlives them.
  void Destroy();
};

}  // namespace qs::ui

#endif  // QS_WIN32_UI_H_
