// Small helpers shared by the wizard window and its dialogs: sizes scaled from
// 96 dpi, fonts, owned GDI objects, child-control creation, a container window
// class, the message pump, and the one place where texts become UTF-16.
#ifndef QS_WIN32_UI_H_
#define QS_WIN32_UI_H_

#include <windows.h>

#include <string>

#include "common/text.h"

namespace qs::ui {

// A length in pixels at 96 dpi, scaled to the screen's dpi.
int Scale(int px96);

// Windows-1252 text to and from the wide APIs.
std::wstring Wide(const Text& text);
Text GetText(HWND hwnd);
void SetText(HWND hwnd, const Text& text);

// Owns one GDI object (font, bitmap, brush).
template <typename H>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(H h) : h_(h) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  GdiObject& operator=(GdiObject&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  ~GdiObject() { Reset(); }
  void Reset() {
    if (h_ != nullptr) DeleteObject(h_);
    h_ = nullptr;
  }
  H get() const { return h_; }

 private:
  H h_ = nullptr;
};
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;

// A font whose character height is `pixels96` at 96 dpi.
Font MakeFont(const wchar_t* face, int pixels96, bool bold);
// A font of `points` points.
Font MakePointFont(const wchar_t* face, int points, bool bold);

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

}  // namespace qs::ui

#endif  // QS_WIN32_UI_H_
