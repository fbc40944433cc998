// qsdrive: drives the wizard from a script, for the scenarios under Wine.
//
//   qsdrive.exe SCRIPT
//
// SCRIPT is a UTF-8 text file, one command a line; blank lines and lines
// starting with "#" are skipped; %NAME% is replaced by the environment variable.
// A TEXT in double quotes keeps its leading and trailing blanks.
// Each command works on the current window, chosen by `window`. Controls are
// named by their caption without "&" ("Avançar", "Confirma"), by the name of
// their ID in win32/control_ids.h ("IDC_COMPANY_NAME") or by the number. A
// caption of several words cannot be named so: use the ID. Every `expect`
// retries for up to 10 seconds before it fails, so scripts need no sleeps.
//
//   start EXE [DIR]        start a program, DIR its current folder
//   run EXE ARGUMENTS      start a program with a command line (the rest of
//                          the line, as typed), in the driver's current folder
//   exit-unseen CODE SECONDS [CLASS]  wait up to SECONDS until the started
//                          program ends with CODE, looking at the window list
//                          every 20 ms: a visible top-level window that was
//                          not there when the program started (of the program
//                          or of another, such as the shell's folder window
//                          for a program group) fails it, unless it is of
//                          window class CLASS
//   expect-moving ID       a progress bar seen at two or more positions between
//                          its ends (read every 5 ms, for up to 60 s)
//   expect-advanced ID     a progress bar strictly between its ends and past
//                          where expect-advanced last saw it (retried 10 s);
//                          read while the program waits (at a disk prompt),
//                          it shows the bar moving whatever the machine's speed
//   window TITLE           wait (30 s) for a visible top-level window titled TITLE
//                          (a trailing * matches the beginning; class:NAME by
//                          window class) and make it current
//   window-within SECONDS TITLE  the same, waiting up to SECONDS (a long restore)
//   no-window TITLE        fail when such a window shows within one second
//   click ID               press the button ID (fails when it is disabled)
//   type ID TEXT           type TEXT into control ID, character by character
//   clear ID               empty an edit box
//   key enter|esc|tab      press a key in the control that has the focus
//   open ID INDEX          double-click item INDEX of list box ID
//   close                  the close box of the current window
//   expect-title TEXT      the current window's title
//   expect-text ID TEXT    a control's text (ID 0: the window's title)
//   expect-lines ID TEXT   a control's text of several lines, "|" in TEXT
//                          standing for each line break (CR LF); a trailing
//                          "*" matches the beginning
//   expect-enabled ID / expect-disabled ID / expect-visible ID / expect-hidden ID
//   expect-focus ID        the control with the keyboard focus
//   expect-rect ID X Y W H a control's place in its window's client area (pixels)
//   expect-style ID HEX    those style bits are set
//   expect-item ID N TEXT  item N (from 0) of list box ID
//   expect-file PATH / expect-no-file PATH
//   gone                   wait (30 s) until the current window is gone
//   exit CODE              wait (30 s) until the started program ends with CODE
//   shot FILE              save the current window as a .bmp picture
//   list                   print the current window's controls
//   sleep MS
//   move FROM TO           move a file (a disk put into the drive); FROM has no blanks
//   no-process EXE         wait (30 s) until no process of file name EXE runs
//   disk DRIVE DISKS N     swap floppies: every file of folder DRIVE goes back
//                          to DISKS\<the disk put in last; 1 at the start>,
//                          then every file of DISKS\N comes into DRIVE (no blanks
//                          in DRIVE or DISKS)
//
// Exit status 0 when every line passed; 1 with a message naming the line
// otherwise. A started program still running at the end is stopped and fails
// the script.
#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "win32/control_ids.h"

namespace {

struct Name {
  const wchar_t* name;
  int id;
};
// Controls by the names of their IDs in win32/control_ids.h.
const Name kIdNames[] = {
    {L"IDC_SIDE_PANEL", IDC_SIDE_PANEL},
    {L"IDC_SIDE_PICTURE", IDC_SIDE_PICTURE},
    {L"IDC_LOGO", IDC_LOGO},
    {L"IDC_PAGES", IDC_PAGES},
    {L"IDC_SOURCE_PAGE", IDC_SOURCE_PAGE},
    {L"IDC_COMPANY_PAGE", IDC_COMPANY_PAGE},
    {L"IDC_SOURCE_FRAME", IDC_SOURCE_FRAME},
    {L"IDC_SOURCE_GROUP", IDC_SOURCE_GROUP},
    {L"IDC_SOURCE_DRIVE", IDC_SOURCE_DRIVE},
    {L"IDC_SOURCE_FOLDERS", IDC_SOURCE_FOLDERS},
    {L"IDC_TARGET_GROUP", IDC_TARGET_GROUP},
    {L"IDC_TARGET_DRIVE", IDC_TARGET_DRIVE},
    {L"IDC_COMPANY_FRAME", IDC_COMPANY_FRAME},
    {L"IDC_STATUS_GROUP", IDC_STATUS_GROUP},
    {L"IDC_STATUS", IDC_STATUS},
    {L"IDC_SERIAL_GROUP", IDC_SERIAL_GROUP},
    {L"IDC_SERIAL_NUMBER", IDC_SERIAL_NUMBER},
    {L"IDC_COMPANY_GROUP", IDC_COMPANY_GROUP},
    {L"IDC_COMPANY_NAME", IDC_COMPANY_NAME},
    {L"IDC_PROGRESS", IDC_PROGRESS},
    {L"IDC_CANCEL", IDC_CANCEL},
    {L"IDC_BACK", IDC_BACK},
    {L"IDC_NEXT", IDC_NEXT},
    {L"IDC_DIALOG_FRAME", IDC_DIALOG_FRAME},
    {L"IDC_QUESTION", IDC_QUESTION},
    {L"IDC_INFORMATION", IDC_INFORMATION},
    {L"IDC_CONFIRM", IDC_CONFIRM},
    {L"IDC_DIALOG_CANCEL", IDC_DIALOG_CANCEL},
    {L"IDC_RETRY", IDC_RETRY},
    {L"IDC_CLOSE_PROGRAMS", IDC_CLOSE_PROGRAMS},
};

std::wstring FromUtf8(const std::string& s) {
  if (s.empty()) return L"";
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string ToUtf8(const std::wstring& w) {
  if (w.empty()) return "";
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring Expand(const std::wstring& s) {
  DWORD n = ExpandEnvironmentStringsW(s.c_str(), nullptr, 0);
  std::wstring out(n, L'\0');
  ExpandEnvironmentStringsW(s.c_str(), out.data(), n);
  if (!out.empty() && out.back() == L'\0') out.pop_back();
  return out;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t buf[4096];
  DWORD_PTR got = 0;
  // A window of a busy program may not answer: read its text with a time limit.
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, &got)) {
    return L"<no answer>";
  }
  return std::wstring(buf, got);
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t buf[256];
  int n = GetClassNameW(hwnd, buf, 256);
  return std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0));
}

// Every visible top-level window, of any program.
std::vector<HWND> VisibleWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
        if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

struct Failure {
  std::string message;
};

class Driver {
 public:
  int Run(const std::vector<std::string>& lines);

 private:
  void Do(const std::wstring& line);
  HWND FindWindowByTitle(const std::wstring& title);
  HWND Control(const std::wstring& id_text);
  void Expect(const std::function<bool(std::string&)>& check);
  void NeedWindow() {
    if (current_ == nullptr || !IsWindow(current_)) throw Failure{"no current window"};
  }

  // The visible top-level windows of every program when `run` started one.
  std::vector<HWND> visible_before_run_;
  HWND current_ = nullptr;
  // The floppy in the drive (`disk`).
  std::wstring disk_in_drive_ = L"1";
  // Where expect-advanced last saw a progress bar.
  DWORD_PTR last_progress_ = 0;
  PROCESS_INFORMATION process_{};
};

// Whether a process whose file is named `exe` runs (any case).
bool ProcessRuns(const std::wstring& exe) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    found = lstrcmpiW(entry.szExeFile, exe.c_str()) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

// Moves every file of folder `from` into folder `to` (made when missing).
void MoveFolderFiles(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  for (const std::wstring& name : names) {
    const std::wstring a = from + L"\\" + name, b = to + L"\\" + name;
    if (!MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      throw Failure{"cannot move " + ToUtf8(a) + " to " + ToUtf8(b)};
    }
  }
}

HWND Driver::FindWindowByTitle(const std::wstring& title) {
  struct Search {
    std::wstring title;
    HWND found = nullptr;
  } search{title};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!IsWindowVisible(hwnd)) return TRUE;
        bool match;
        if (s->title.rfind(L"class:", 0) == 0) {
          match = ClassOf(hwnd) == s->title.substr(6);
        } else if (!s->title.empty() && s->title.back() == L'*') {
          match = WindowText(hwnd).rfind(s->title.substr(0, s->title.size() - 1), 0) == 0;
        } else {
          match = WindowText(hwnd) == s->title;
        }
        if (match) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A caption without its "&" marks, as the user reads it.
std::wstring Caption(HWND hwnd) {
  std::wstring text = WindowText(hwnd), out;
  for (wchar_t c : text) {
    if (c != L'&') out += c;
  }
  return out;
}

// The first window below `parent` for which `match` holds, null when none.
HWND FindChild(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!(*s->match)(hwnd)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Driver::Control(const std::wstring& id_text) {
  NeedWindow();
  if (id_text == L"0") return current_;
  int id = _wtoi(id_text.c_str());
  for (const Name& n : kIdNames) {
    if (id_text == n.name) id = n.id;
  }
  if (id == 0) {
    // A caption: the first control that shows it.
    HWND found = FindChild(current_, [&](HWND hwnd) { return Caption(hwnd) == id_text; });
    if (found == nullptr) throw Failure{"unknown control " + ToUtf8(id_text)};
    return found;
  }
  HWND found = FindChild(current_, [&](HWND hwnd) { return GetDlgCtrlID(hwnd) == id; });
  if (found == nullptr) throw Failure{"no control " + ToUtf8(id_text)};
  return found;
}

void Driver::Expect(const std::function<bool(std::string&)>& check) {
  std::string why;
  for (int i = 0; i < 100; ++i) {
    if (check(why)) return;
    Sleep(100);
  }
  throw Failure{why};
}

void Driver::Do(const std::wstring& raw) {
  std::wstring line = Expand(raw);
  std::wistringstream in(line);
  std::wstring cmd;
  in >> cmd;
  auto rest = [&]() {
    std::wstring r;
    std::getline(in, r);
    size_t start = r.find_first_not_of(L' ');
    r = start == std::wstring::npos ? std::wstring() : r.substr(start);
    // "..." keeps blanks at either end.
    if (r.size() >= 2 && r.front() == L'"' && r.back() == L'"') r = r.substr(1, r.size() - 2);
    return r;
  };
  auto word = [&]() {
    std::wstring w;
    in >> w;
    return w;
  };

  if (cmd == L"start") {
    std::wstring exe = word();
    std::wstring dir = rest();
    std::wstring cmdline = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), cmdline.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &si, &process_)) {
      throw Failure{"cannot start " + ToUtf8(exe)};
    }
  } else if (cmd == L"run") {
    std::wstring exe = word();
    std::wstring arguments = rest();
    // rest() took a pair of quotes around the whole: the arguments keep theirs.
    std::wstring cmdline = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    visible_before_run_ = VisibleWindows();
    if (!CreateProcessW(exe.c_str(), cmdline.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_)) {
      throw Failure{"cannot start " + ToUtf8(exe)};
    }
  } else if (cmd == L"exit-unseen") {
    DWORD want = static_cast<DWORD>(_wtoi(word().c_str()));
    int seconds = _wtoi(word().c_str());
    std::wstring allowed = word();
    if (process_.hProcess == nullptr) throw Failure{"no program started"};
    std::wstring found;
    const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (WaitForSingleObject(process_.hProcess, 20) == WAIT_TIMEOUT) {
      for (HWND hwnd : VisibleWindows()) {
        if (std::find(visible_before_run_.begin(), visible_before_run_.end(), hwnd) != visible_before_run_.end()) continue;
        if (!allowed.empty() && ClassOf(hwnd) == allowed) continue;
        found = L"\"" + WindowText(hwnd) + L"\" (class " + ClassOf(hwnd) + L")";
        break;
      }
      if (!found.empty()) throw Failure{"a window showed while the program ran: " + ToUtf8(found)};
      if (static_cast<int>(GetTickCount() - deadline) > 0) throw Failure{"program is still running"};
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    if (code != want) throw Failure{"exit code " + std::to_string(code)};
  } else if (cmd == L"expect-moving") {
    HWND c = Control(word());
    DWORD_PTR top = 0;
    SendMessageTimeoutW(c, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 2000, &top);
    std::vector<DWORD_PTR> positions;
    for (int i = 0; i < 12000 && positions.size() < 2; ++i) {
      DWORD_PTR pos = 0;
      if (SendMessageTimeoutW(c, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &pos) && pos > 0 && pos < top &&
          (positions.empty() || positions.back() != pos)) {
        positions.push_back(pos);
      }
      Sleep(5);
    }
    if (positions.size() < 2) throw Failure{"the progress bar was not seen moving"};
    std::printf("     progress bar at %u, then %u of %u\n", static_cast<unsigned>(positions[0]),
                static_cast<unsigned>(positions[1]), static_cast<unsigned>(top));
  } else if (cmd == L"expect-advanced") {
    HWND c = Control(word());
    DWORD_PTR top = 0, pos = 0;
    SendMessageTimeoutW(c, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 2000, &top);
    bool advanced = false;
    for (int i = 0; i < 100 && !advanced; ++i) {
      advanced = SendMessageTimeoutW(c, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 2000, &pos) && pos > 0 && pos < top &&
                 pos > last_progress_;
      if (!advanced) Sleep(100);
    }
    if (!advanced) {
      throw Failure{"the progress bar is at " + std::to_string(pos) + " of " + std::to_string(top) +
                    ", not between its ends and past " + std::to_string(last_progress_)};
    }
    std::printf("     progress bar at %u of %u\n", static_cast<unsigned>(pos), static_cast<unsigned>(top));
    last_progress_ = pos;
  } else if (cmd == L"window" || cmd == L"window-within") {
    int tenths = cmd == L"window" ? 300 : _wtoi(word().c_str()) * 10;
    std::wstring title = rest();
    for (int i = 0; i < tenths && (current_ = FindWindowByTitle(title)) == nullptr; ++i) Sleep(100);
    if (current_ == nullptr) throw Failure{"no window \"" + ToUtf8(title) + "\""};
  } else if (cmd == L"no-window") {
    std::wstring title = rest();
    for (int i = 0; i < 10; ++i) {
      if (FindWindowByTitle(title) != nullptr) throw Failure{"unexpected window \"" + ToUtf8(title) + "\""};
      Sleep(100);
    }
  } else if (cmd == L"click") {
    HWND c = Control(word());
    if (!IsWindowEnabled(c)) throw Failure{"button is disabled"};
    PostMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED), reinterpret_cast<LPARAM>(c));
  } else if (cmd == L"type") {
    HWND c = Control(word());
    for (wchar_t ch : rest()) PostMessageW(c, WM_CHAR, ch, 1);
  } else if (cmd == L"clear") {
    HWND c = Control(word());
    SendMessageTimeoutW(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""), SMTO_ABORTIFHUNG, 2000, nullptr);
  } else if (cmd == L"expect-file" || cmd == L"expect-no-file") {
    std::wstring path = rest();
    bool want = cmd == L"expect-file";
    Expect([&](std::string& why) {
      why = ToUtf8(path) + (want ? " is missing" : " exists");
      return (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) == want;
    });
  } else if (cmd == L"expect-item") {
    HWND c = Control(word());
    int index = _wtoi(word().c_str());
    std::wstring want = rest();
    Expect([&](std::string& why) {
      wchar_t buf[1024] = L"";
      DWORD_PTR len = 0;
      SendMessageTimeoutW(c, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 2000, &len);
      if (len < 1024) {
        SendMessageTimeoutW(c, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf),
                            SMTO_ABORTIFHUNG, 2000, nullptr);
      }
      why = "item is \"" + ToUtf8(buf) + "\", expected \"" + ToUtf8(want) + "\"";
      return want == buf;
    });
  } else if (cmd == L"key") {
    NeedWindow();
    std::wstring k = word();
    WPARAM vk = k == L"enter" ? VK_RETURN : k == L"esc" ? VK_ESCAPE : k == L"tab" ? VK_TAB : 0;
    if (vk == 0) throw Failure{"unknown key " + ToUtf8(k)};
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(current_, nullptr), &gui);
    HWND target = gui.hwndFocus != nullptr ? gui.hwndFocus : current_;
    PostMessageW(target, WM_KEYDOWN, vk, 1);
    PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
  } else if (cmd == L"open") {
    HWND c = Control(word());
    int index = _wtoi(word().c_str());
    SendMessageTimeoutW(c, LB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 2000, nullptr);
    PostMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), LBN_DBLCLK), reinterpret_cast<LPARAM>(c));
  } else if (cmd == L"close") {
    NeedWindow();
    PostMessageW(current_, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (cmd == L"expect-title" || cmd == L"expect-text") {
    HWND c = cmd == L"expect-title" ? Control(L"0") : Control(word());
    std::wstring want = rest();
    Expect([&](std::string& why) {
      std::wstring got = WindowText(c);
      why = "text is \"" + ToUtf8(got) + "\", expected \"" + ToUtf8(want) + "\"";
      return got == want;
    });
  } else if (cmd == L"expect-lines") {
    HWND c = Control(word());
    std::wstring want = rest();
    bool prefix = !want.empty() && want.back() == L'*';
    if (prefix) want.pop_back();
    Expect([&](std::string& why) {
      std::wstring got = WindowText(c);
      for (size_t at; (at = got.find(L"\r\n")) != std::wstring::npos;) got.replace(at, 2, L"|");
      why = "text is \"" + ToUtf8(got) + "\", expected \"" + ToUtf8(want) + (prefix ? "*" : "") + "\"";
      return prefix ? got.compare(0, want.size(), want) == 0 : got == want;
    });
  } else if (cmd == L"expect-enabled" || cmd == L"expect-disabled") {
    HWND c = Control(word());
    bool want = cmd == L"expect-enabled";
    Expect([&](std::string& why) {
      why = want ? "control is disabled" : "control is enabled";
      return (IsWindowEnabled(c) != FALSE) == want;
    });
  } else if (cmd == L"expect-visible" || cmd == L"expect-hidden") {
    HWND c = Control(word());
    bool want = cmd == L"expect-visible";
    Expect([&](std::string& why) {
      why = want ? "control is hidden" : "control is visible";
      return (IsWindowVisible(c) != FALSE) == want;
    });
  } else if (cmd == L"expect-focus") {
    HWND c = Control(word());
    Expect([&](std::string& why) {
      GUITHREADINFO gui{};
      gui.cbSize = sizeof gui;
      GetGUIThreadInfo(GetWindowThreadProcessId(current_, nullptr), &gui);
      why = "focus is on control " + std::to_string(gui.hwndFocus ? GetDlgCtrlID(gui.hwndFocus) : 0);
      return gui.hwndFocus == c;
    });
  } else if (cmd == L"expect-rect") {
    HWND c = Control(word());
    int x = _wtoi(word().c_str()), y = _wtoi(word().c_str()), w = _wtoi(word().c_str()), h = _wtoi(word().c_str());
    Expect([&](std::string& why) {
      RECT r;
      GetWindowRect(c, &r);
      MapWindowPoints(HWND_DESKTOP, current_, reinterpret_cast<POINT*>(&r), 2);
      why = "control is at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
            std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
      return r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == h;
    });
  } else if (cmd == L"expect-style") {
    HWND c = Control(word());
    LONG_PTR bits = static_cast<LONG_PTR>(wcstoul(word().c_str(), nullptr, 16));
    if ((GetWindowLongPtrW(c, GWL_STYLE) & bits) != bits) throw Failure{"style bits missing"};
  } else if (cmd == L"gone") {
    // A window destroyed before this line is read is gone too.
    if (current_ == nullptr) throw Failure{"no current window"};
    for (int i = 0; i < 300 && IsWindow(current_) && IsWindowVisible(current_); ++i) Sleep(100);
    if (IsWindow(current_) && IsWindowVisible(current_)) throw Failure{"window is still there"};
    current_ = nullptr;
  } else if (cmd == L"exit") {
    DWORD want = static_cast<DWORD>(_wtoi(word().c_str()));
    if (process_.hProcess == nullptr) throw Failure{"no program started"};
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) throw Failure{"program is still running"};
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    if (code != want) throw Failure{"exit code " + std::to_string(code)};
  } else if (cmd == L"shot") {
    NeedWindow();
    std::wstring file = rest();
    Sleep(300);  // let the window finish painting
    RECT r;
    GetWindowRect(current_, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    DWORD row = static_cast<DWORD>((w * 3 + 3) & ~3), size = row * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                        static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    std::ofstream out(file.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(&bi.bmiHeader), sizeof bi.bmiHeader);
    out.write(static_cast<const char*>(bits), size);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    if (!out) throw Failure{"cannot write " + ToUtf8(file)};
  } else if (cmd == L"list") {
    NeedWindow();
    std::printf("window \"%s\" class %s\n", ToUtf8(WindowText(current_)).c_str(), ToUtf8(ClassOf(current_)).c_str());
    EnumChildWindows(
        current_,
        [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
          RECT r;
          GetWindowRect(hwnd, &r);
          MapWindowPoints(HWND_DESKTOP, reinterpret_cast<HWND>(lp), reinterpret_cast<POINT*>(&r), 2);
          std::wstring cls = ClassOf(hwnd);
          DWORD_PTR items = 0;
          if (cls == L"ComboBox") SendMessageTimeoutW(hwnd, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &items);
          if (cls == L"ListBox") SendMessageTimeoutW(hwnd, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &items);
          std::printf("  %4d %-14s %s %s %4ld,%-4ld %4ldx%-4ld %3d items \"%s\"\n", GetDlgCtrlID(hwnd),
                      ToUtf8(cls).c_str(), IsWindowVisible(hwnd) ? "visible" : "hidden ",
                      IsWindowEnabled(hwnd) ? "enabled " : "disabled", r.left, r.top, r.right - r.left,
                      r.bottom - r.top, static_cast<int>(items), ToUtf8(WindowText(hwnd)).c_str());
          return TRUE;
        },
        reinterpret_cast<LPARAM>(current_));
  } else if (cmd == L"sleep") {
    Sleep(static_cast<DWORD>(_wtoi(word().c_str())));
  } else if (cmd == L"no-process") {
    const std::wstring exe = rest();
    for (int waited = 0;; waited += 50) {
      if (!ProcessRuns(exe)) break;
      if (waited >= 30000) throw Failure{ToUtf8(exe) + " still runs after 30 s"};
      Sleep(50);
    }
  } else if (cmd == L"disk") {
    const std::wstring drive = word(), disks = word(), disk = rest();
    MoveFolderFiles(drive, disks + L"\\" + disk_in_drive_);
    MoveFolderFiles(disks + L"\\" + disk, drive);
    disk_in_drive_ = disk;
  } else if (cmd == L"move") {
    std::wstring from = word();
    std::wstring to = rest();
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
      throw Failure{"cannot move " + ToUtf8(from) + " to " + ToUtf8(to)};
    }
  } else {
    throw Failure{"unknown command " + ToUtf8(cmd)};
  }
}

int Driver::Run(const std::vector<std::string>& lines) {
  int status = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    std::printf("%3zu  %s\n", i + 1, line.c_str() + start);
    std::fflush(stdout);
    try {
      Do(FromUtf8(line.substr(start)));
    } catch (const Failure& f) {
      std::printf("FAILED at line %zu: %s\n", i + 1, f.message.c_str());
      status = 1;
      break;
    }
  }
  if (process_.hProcess != nullptr) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
      if (status == 0) std::printf("FAILED: the started program was still running at the end\n");
      status = 1;
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qsdrive SCRIPT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", ToUtf8(argv[1]).c_str());
    return 2;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  Driver driver;
  return driver.Run(lines);
}
