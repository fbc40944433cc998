// A stand-in for the installed system's program left open on the desk: a
// window of its own, running from the folder it was copied into.
//
//   open_window.exe MARKER SECONDS MODE TITLE
//
// Shows a window titled TITLE and creates MARKER once it is up. MODE says
// what ends it: "close" the close message, "session" only the end-session
// messages, "stay" neither (only its end by force). It also ends after
// SECONDS or when MARKER.stop appears. It removes MARKER when it ends by
// itself; a program ended by force leaves it.
#include <windows.h>

#include <string>

namespace {

std::wstring g_mode;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      if (g_mode == L"close") DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wp && g_mode != L"stay") DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (__argc < 5) return 2;
  const std::wstring marker = __wargv[1];
  const DWORD end = GetTickCount() + static_cast<DWORD>(_wtoi(__wargv[2])) * 1000;
  g_mode = __wargv[3];
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"OpenWindowStandin";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(wc.lpszClassName, __wargv[4], WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 120, nullptr,
                            nullptr, instance, nullptr);
  if (hwnd == nullptr) return 1;
  CloseHandle(CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  const std::wstring stop = marker + L".stop";
  MSG msg;
  for (bool running = true; running;) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) running = false;
      DispatchMessageW(&msg);
    }
    if (static_cast<int>(GetTickCount() - end) > 0 || GetFileAttributesW(stop.c_str()) != INVALID_FILE_ATTRIBUTES) {
      running = false;
    }
    if (running) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  DeleteFileW(marker.c_str());
  DeleteFileW(stop.c_str());
  return 0;
}
