// Owners for the Windows resources the program holds: each frees its resource
// when it goes, can be moved and cannot be copied.
//
//   UniqueHandle   kernel handles (files, processes, snapshots)  CloseHandle
//   FindHandle     FindFirstFile searches                        FindClose
//   RegKey         registry keys                                 RegCloseKey
//   ImageList      image lists                                   ImageList_Destroy
//   Icon           icons                                         DestroyIcon
//   GdiObject<H>   fonts, bitmaps, brushes                       DeleteObject
//   ComPtr<T>      COM interfaces                                Release
//   WindowDc       GetDC                                         ReleaseDC
//   SelectedObject SelectObject into a DC                        the old object selected back
//   ComApartment   CoInitializeEx on this thread                 CoUninitialize
//   Library        LoadLibraryEx                                 FreeLibrary
#ifndef QS_WIN32_SCOPED_WIN_H_
#define QS_WIN32_SCOPED_WIN_H_

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <utility>

namespace qs::win {

// Owns one handle; Traits gives its type, its empty value(s) and how it is freed.
template <typename Traits>
class Scoped {
 public:
  using Handle = typename Traits::Handle;

  Scoped() = default;
  explicit Scoped(Handle h) : h_(h) {}
  ~Scoped() { Reset(); }
  Scoped(Scoped&& other) noexcept : h_(other.Release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

  Handle get() const { return h_; }
  bool valid() const { return Traits::IsValid(h_); }
  explicit operator bool() const { return valid(); }
  // Gives the handle up without freeing it.
  Handle Release() { return std::exchange(h_, Traits::Empty()); }
  // Frees the handle held and takes `h`.
  void Reset(Handle h = Traits::Empty()) {
    if (valid()) Traits::Free(h_);
    h_ = h;
  }
  // For the APIs that return a handle through a pointer: frees the one held.
  Handle* Out() {
    Reset();
    return &h_;
  }

 private:
  Handle h_ = Traits::Empty();
};

struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(Handle h) { CloseHandle(h); }
};
using UniqueHandle = Scoped<KernelHandleTraits>;

struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Free(Handle h) { FindClose(h); }
};
using FindHandle = Scoped<FindHandleTraits>;

struct RegKeyTraits {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { RegCloseKey(h); }
};
using RegKey = Scoped<RegKeyTraits>;

struct ImageListTraits {
  using Handle = HIMAGELIST;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { ImageList_Destroy(h); }
};
using ImageList = Scoped<ImageListTraits>;

struct LocalMemoryTraits {
  using Handle = wchar_t*;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { LocalFree(h); }
};
// A text that the system allocated for us (FORMAT_MESSAGE_ALLOCATE_BUFFER).
using LocalText = Scoped<LocalMemoryTraits>;

// The system's text for an error code or HRESULT, without its line end and
// closing full stop; empty when the system has none.
inline std::wstring SystemMessage(DWORD code) {
  LocalText buf;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(buf.Out()), 0, nullptr);
  std::wstring text = n > 0 && buf ? std::wstring(buf.get(), n) : std::wstring();
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text;
}

struct IconTraits {
  using Handle = HICON;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { DestroyIcon(h); }
};
using Icon = Scoped<IconTraits>;

template <typename H>
struct GdiObjectTraits {
  using Handle = H;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { DeleteObject(h); }
};
template <typename H>
using GdiObject = Scoped<GdiObjectTraits<H>>;
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;

// A COM interface pointer, released when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  // Creates the object `cls` (in process or local) and takes its interface `iid`.
  HRESULT Create(REFCLSID cls, REFIID iid) {
    Reset();
    return CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid,
                            reinterpret_cast<void**>(&p_));
  }
  // Takes the interface `iid` of the object behind `other`.
  template <typename U>
  HRESULT QueryFrom(const ComPtr<U>& other, REFIID iid) {
    Reset();
    if (!other) return E_POINTER;
    return other->QueryInterface(iid, reinterpret_cast<void**>(&p_));
  }
  void Reset() {
    if (p_ != nullptr) std::exchange(p_, nullptr)->Release();
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

struct LibraryTraits {
  using Handle = HMODULE;
  static Handle Empty() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static void Free(Handle h) { FreeLibrary(h); }
};
using Library = Scoped<LibraryTraits>;

// The device context of a window (of the screen for null), released when it goes.
class WindowDc {
 public:
  explicit WindowDc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~WindowDc() {
    if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// An object selected into a DC; the one it replaced comes back when it goes.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_ != nullptr && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// COM initialised on this thread as a single-threaded apartment (the shell
// link needs one), uninitialised when it goes if the start succeeded.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (started_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_;
};

}  // namespace qs::win

#endif  // QS_WIN32_SCOPED_WIN_H_
