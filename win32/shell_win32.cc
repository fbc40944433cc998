// The Windows shell behind ShellPlatform: DDEML for Program Manager, the COM
// shell-link object for the desktop shortcut, the registry for the desktop
// folder and ShellExecuteEx for starting programs. COM is started on the
// calling thread when the shell is first asked for something that needs it:
// a run without windows does not start it (and, under Wine, the display with
// it) before the installation's files are written.
#include <windows.h>
#include <ddeml.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <vector>

#include "common/shell_platform.h"
#include "common/cp1252.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

// The system's text for an HRESULT, for the general error report.
Error ComError(const char* what, HRESULT hr) {
  std::wstring text = win::SystemMessage(static_cast<DWORD>(hr));
  char code[16];
  wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
  return Error(std::string(what) + ": " + (text.empty() ? std::string(code) : FromWide(text)));
}

// A string value of a registry key, environment references expanded; empty
// when the key or the value is missing.
std::wstring RegistryString(HKEY root, const wchar_t* path, const wchar_t* name) {
  win::RegKey key;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) {
    return {};
  }
  // A registry string may be stored without its terminator, and the extra character supplies one:
  // C:\A stored as 8 bytes gives 8 / 2 + 1 = 5 characters, the last still zero. The resize below
  // then cuts at the first zero.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  value.resize(wcsnlen(value.c_str(), value.size()));
  if (type == REG_EXPAND_SZ) {
    wchar_t expanded[MAX_PATH * 2];
    // The returned count includes the terminator. A count above the buffer's 520 characters means
    // that the text did not fit, and the unexpanded value is kept.
    DWORD n = ExpandEnvironmentStringsW(value.c_str(), expanded, MAX_PATH * 2);
    if (n > 0 && n <= MAX_PATH * 2) value = expanded;
  }
  return value;
}

// A folder the shell knows; empty when it does not.
Text KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* known = nullptr;
  Text folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &known)) && known != nullptr) folder = FromWide(known);
  // The buffer is the caller's to free even after a failure; a null pointer is accepted.
  CoTaskMemFree(known);
  return folder;
}

HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One DDEML client instance with its Program Manager conversation. The
// instance is made at the first Connect: DDEML makes a window of its own,
// which a run that never asks Program Manager does without.
class DdeClient {
 public:
  DdeClient() = default;
  ~DdeClient() {
    if (conv_ != nullptr) DdeDisconnect(conv_);
    if (inst_ != 0) DdeUninitialize(inst_);
  }
  DdeClient(const DdeClient&) = delete;
  DdeClient& operator=(const DdeClient&) = delete;

  bool Connect(const wchar_t* service, const wchar_t* topic) {
    if (conv_ != nullptr) return true;
    if (inst_ == 0 && DdeInitializeW(&inst_, DdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) inst_ = 0;
    if (inst_ == 0) return false;
    HSZ s = DdeCreateStringHandleW(inst_, service, CP_WINUNICODE);
    HSZ t = DdeCreateStringHandleW(inst_, topic, CP_WINUNICODE);
    conv_ = DdeConnect(inst_, s, t, nullptr);
    if (t != nullptr) DdeFreeStringHandle(inst_, t);
    if (s != nullptr) DdeFreeStringHandle(inst_, s);
    return conv_ != nullptr;
  }

  // A synchronous execute: DdeClientTransaction returns TRUE only when the
  // server acknowledged the command as carried out in time (a busy or
  // refusing server, DDE_FNOTPROCESSED, and a timeout give FALSE).
  bool Execute(const std::wstring& command, DWORD timeout_ms) {
    if (conv_ == nullptr) return false;
    DWORD result = 0;
    auto* data = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(command.c_str()));
    // The size is in bytes and includes the terminator: 10 characters give 22.
    DWORD size = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    // DdeClientTransaction runs a message loop while it waits, so the program's window procedures
    // can be entered from here. For an execute the result is a plain TRUE, not a data handle to
    // free.
    HDDEDATA done = DdeClientTransaction(data, size, conv_, nullptr, 0, XTYP_EXECUTE, timeout_ms, &result);
    return done != nullptr;
  }

 private:
  DWORD inst_ = 0;
  HCONV conv_ = nullptr;
};

class ProcessHandle final : public StartedProgram {
 public:
  explicit ProcessHandle(HANDLE h) : h_(h) {}
  HANDLE handle() const { return h_.get(); }
  std::optional<uint32_t> ExitStatus() const override {
    DWORD code = 0;
    if (!GetExitCodeProcess(h_.get(), &code) || code == STILL_ACTIVE) return std::nullopt;
    return code;
  }
  uint64_t RunTimeMs() const override {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(h_.get(), &created, &ended, &kernel, &user)) return 0;
    auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return ticks(ended) > ticks(created) ? (ticks(ended) - ticks(created)) / 10000 : 0;
  }

 private:
  win::UniqueHandle h_;
};

class Win32Shell final : public ShellPlatform {
 public:
  // Windows accepts an empty topic as well; Wine's Program Manager only this one.
  bool OpenProgman() override { return dde_.Connect(L"Progman", L"Progman"); }
  bool Execute(const Text& command, uint32_t timeout_ms) override {
    return dde_.Execute(ToWide(command), timeout_ms);
  }

  bool SaveShortcut(const ShortcutSettings& link) override {
    Apartment();
    win::ComPtr<IShellLinkW> shell_link;
    HRESULT hr = shell_link.Create(CLSID_ShellLink, IID_IShellLinkW);
    if (FAILED(hr)) throw ComError("CLSID_ShellLink", hr);
    win::ComPtr<IPersistFile> file;
    hr = file.QueryFrom(shell_link, IID_IPersistFile);
    if (FAILED(hr)) throw ComError("IPersistFile", hr);
    bool set = SUCCEEDED(shell_link->SetDescription(ToWide(link.description).c_str())) &&
               SUCCEEDED(shell_link->SetArguments(ToWide(link.arguments).c_str())) &&
               SUCCEEDED(shell_link->SetPath(ToWide(link.path).c_str())) &&
               SUCCEEDED(shell_link->SetWorkingDirectory(ToWide(link.working_folder).c_str())) &&
               (link.icon.empty() || SUCCEEDED(shell_link->SetIconLocation(ToWide(link.icon).c_str(), 0)));
    return set && SUCCEEDED(file->Save(ToWide(link.file).c_str(), FALSE));
  }

  Text DesktopFolder(ShortcutScope scope) override {
    if (scope == ShortcutScope::kAllUsers) return KnownFolder(FOLDERID_PublicDesktop);
    std::wstring folder = RegistryString(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", L"Desktop");
    return folder.empty() ? KnownFolder(FOLDERID_Desktop) : FromWide(folder);
  }

  Text ProgramsFolder(ShortcutScope scope) override {
    return KnownFolder(scope == ShortcutScope::kAllUsers ? FOLDERID_CommonPrograms : FOLDERID_Programs);
  }

  void AwaitWindow(const Text& title, uint32_t ms) override {
    const std::wstring wide = ToWide(title);
    // Looks before it sleeps: 120 ms gives looks at about 0, 50 and 100 ms. With 0 it returns at
    // once, and the caller is not told whether the window appeared.
    for (uint32_t waited = 0; waited < ms; waited += 50) {
      HWND found = FindWindowW(nullptr, wide.c_str());
      if (found != nullptr && IsWindowVisible(found)) return;
      Sleep(50);
    }
  }

  bool RunsAsLocalSystem() override {
    win::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) return false;
    // TokenUser answers with the structure followed by the SID it points to, so the buffer has
    // room for the largest SID and the alignment of the structure.
    alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return false;
    return IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid) != FALSE;
  }

  Text ShortcutTarget(const Text& file) override {
    Apartment();
    win::ComPtr<IShellLinkW> shell_link;
    if (FAILED(shell_link.Create(CLSID_ShellLink, IID_IShellLinkW))) return Text();
    win::ComPtr<IPersistFile> persist;
    if (FAILED(persist.QueryFrom(shell_link, IID_IPersistFile))) return Text();
    if (FAILED(persist->Load(ToWide(file).c_str(), STGM_READ))) return Text();
    wchar_t path[MAX_PATH * 2] = L"";
    if (shell_link->GetPath(path, MAX_PATH * 2, nullptr, SLGP_RAWPATH) != S_OK) return Text();
    return FromWide(path);
  }

  std::unique_ptr<StartedProgram> StartHidden(const Text& file, const Text& folder) override {
    // ShellExecuteEx may hand the start to shell extensions, which need COM.
    Apartment();
    std::wstring wfile = ToWide(file), wfolder = ToWide(folder);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = GetActiveWindow();
    info.lpVerb = L"open";
    info.lpFile = wfile.c_str();
    info.lpDirectory = wfolder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr) return nullptr;
    return std::make_unique<ProcessHandle>(info.hProcess);
  }

  bool Wait(StartedProgram* program, uint32_t ms) override {
    auto* process = static_cast<ProcessHandle*>(program);
    HANDLE handles[1];
    DWORD count = 0;
    if (process != nullptr) handles[count++] = process->handle();
    // With one handle, WAIT_OBJECT_0 means that the process ended and WAIT_OBJECT_0 + 1 that a
    // message came. With a null program the count is 0 and WAIT_OBJECT_0 itself means a message,
    // hence the test of process below. Messages that an earlier look left in the queue do not wake
    // it, so the caller should empty the queue between waits.
    DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, ms, QS_ALLINPUT);
    return process != nullptr && r == WAIT_OBJECT_0;
  }

 private:
  // COM on this thread (a single-threaded apartment, as the shell link
  // needs), from the first call that needs it until the shell goes.
  void Apartment() {
    if (!com_) com_.emplace();
  }

  std::optional<win::ComApartment> com_;
  // DDEML ties an instance to the thread that initialized it, so OpenProgman and Execute belong on
  // the thread that constructs this object.
  DdeClient dde_;
};

}  // namespace

std::unique_ptr<ShellPlatform> NewShellPlatform() { return std::make_unique<Win32Shell>(); }

}  // namespace qs
