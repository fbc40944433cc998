// setup.exe started as Desinstalar.exe: removes the installed system whose
// list of installed files lies beside it (assist/uninstaller.h).
//
// It reads its command line (/SILENT, /VERYSILENT, /SUPPRESSMSGBOXES, /LOG),
// starts its log, asks in the wizard's confirmation dialog and runs the
// uninstall (assist/uninstaller.h); the exit code is the run's.
//
// A running program's file cannot be removed on Windows. Once everything
// else is gone, the uninstaller copies itself into a folder that it creates
// for the purpose, under the Windows temporary folder when it runs with the
// administrator's rights (a folder made there by an administrator is
// writable by administrators only), else under the user's own temporary
// folder, and starts the copy there with "/REMOVEAFTER=<handle> <folder>":
// the copy waits for this process to end, removes <folder>\Desinstalar.exe
// and the folder when it is empty, and has Windows remove the copy and its
// folder at the next restart. A folder of that name that stands already is
// never used: someone else may have put DLLs in it. The copy, setup.exe
// itself, restricts its DLL search as the uninstaller does.
#include <windows.h>

#include <optional>
#include <string>

#include "assist/command_line.h"
#include "assist/install_log.h"
#include "assist/program_run.h"
#include "assist/run_log.h"
#include "assist/run_mode.h"
#include "assist/texts.h"
#include "assist/uninstaller.h"
#include "common/cp1252.h"
#include "common/fs.h"
#include "common/registry.h"
#include "common/running_programs.h"
#include "common/shell_platform.h"
#include "win32/dialogs.h"
#include "win32/scoped_win.h"
#include "win32/ui.h"
#include "win32/uninstaller_main.h"

namespace qs {
namespace {

constexpr char16_t kRemoveAfterSwitch[] = u"/REMOVEAFTER=";

// The dialogs of the wizard, without the wizard's window.
class DialogMessages final : public InstallHost {
 public:
  bool AskConfirmation(const Text& text, const Text& caption) override {
    return AskConfirmationDialog(nullptr, text, caption);
  }
  void ShowInformation(const Text& text) override { ShowInformationDialog(nullptr, text); }
  void ShowOccurrence(const Text&) override {}
  void ProcessMessages() override {}
  OpenProgramsChoice AskOpenPrograms(const Text& text) override { return AskOpenProgramsDialog(nullptr, text); }
  void DisableNavigation() override {}
};

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// Whether this process runs with the administrator's rights (elevated, or
// as LocalSystem).
bool RunsElevated() {
  win::UniqueHandle token;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out()) &&
         GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated != 0;
}

// A new folder of this run's own for the copy: "Desinstalar <number>" under
// the Windows temporary folder when elevated, else under the user's. Empty
// when none could be made.
std::wstring NewRemovalFolder() {
  std::wstring base;
  if (RunsElevated()) {
    wchar_t windows[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (n > 0 && n < MAX_PATH) base = std::wstring(windows, n) + L"\\Temp";
  }
  if (base.empty()) base = ToWide(TempFolder());
  if (base.empty()) return {};
  const DWORD seed = GetCurrentProcessId() * 7919u + GetTickCount();
  for (DWORD n = 0; n < 100; ++n) {
    const std::wstring folder = base + L"\\Desinstalar " + ToWide(std::to_string((seed + n) % 1000000u));
    // Fails when anything stands under the name already.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
  }
  return {};
}

// Starts the copy that removes the uninstaller's file and `folder` once
// this process has ended. False when it could not be started: the file
// then stays (the log says so).
bool StartRemovalAfterExit(const Text& folder, InstallLog& log) {
  const std::wstring self = ToWide(ProgramPath());
  const std::wstring own = self.empty() ? std::wstring() : NewRemovalFolder();
  if (own.empty()) return false;
  const std::wstring copy = own + L"\\" + ToWide(kUninstallerName);
  auto give_up = [&] {
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(own.c_str());
    return false;
  };
  if (!CopyFileW(self.c_str(), copy.c_str(), TRUE)) return give_up();
  // This process, as the copy waits for it; inherited by the copy only.
  win::UniqueHandle me;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), me.Out(), SYNCHRONIZE, TRUE, 0)) {
    return give_up();
  }
  std::wstring command = L"\"" + copy + L"\" " + Wide(kRemoveAfterSwitch) +
                         ToWide(std::to_string(reinterpret_cast<uintptr_t>(me.get()))) + L" \"" + ToWide(folder) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, own.c_str(),
                      &startup, &started)) {
    return give_up();
  }
  win::UniqueHandle process(started.hProcess), thread(started.hThread);
  LogLine(log, texts::kLogRemovalAfterExit, {FromWide(copy)});
  return true;
}

// The copy's work: waits for the uninstaller to end, then removes its file
// and the folder when empty. Only a folder whose uninstall finished (no
// list of installed files left) is touched.
int RemoveAfterExit(const std::vector<std::u16string>& arguments) {
  if (arguments.size() != 2) return 1;
  const std::u16string number = arguments[0].substr(std::char_traits<char16_t>::length(kRemoveAfterSwitch));
  uintptr_t value = 0;
  for (char16_t c : number) {
    if (c < u'0' || c > u'9') return 1;
    value = value * 10 + static_cast<uintptr_t>(c - u'0');
  }
  win::UniqueHandle uninstaller(reinterpret_cast<HANDLE>(value));
  if (WaitForSingleObject(uninstaller.get(), 60000) != WAIT_OBJECT_0) return 1;
  const Text folder = FromWide(Wide(arguments[1]));
  FileSystem& fs = RealFileSystem();
  if (fs.FileExists(JoinPath(folder, kFileListName))) return 1;
  const std::wstring file = ToWide(JoinPath(folder, kUninstallerName));
  // The system may hold the ended program's file a moment longer.
  for (int tries = 0; tries < 50; ++tries) {
    if (DeleteFileW(file.c_str()) || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    Sleep(100);
  }
  RemoveDirectoryW(ToWide(folder).c_str());
  // The copy's file and its folder, at the next restart.
  const std::wstring self = ToWide(ProgramPath()), own = ToWide(ProgramFolder());
  if (!self.empty()) MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  if (!own.empty()) MoveFileExW(own.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return 0;
}

}  // namespace

int RunUninstaller(HINSTANCE instance) {
  std::vector<std::u16string> arguments = SplitCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
  if (!arguments.empty()) arguments.erase(arguments.begin());
  if (!arguments.empty() && arguments[0].rfind(kRemoveAfterSwitch, 0) == 0) return RemoveAfterExit(arguments);

  ui::RegisterContainerClass(instance);
  RegisterDialogClasses(instance);

  const CommandLineResult parsed = ParseArguments(arguments, CommandLineProgram::kUninstaller);
  const CommandLineError* error = std::get_if<CommandLineError>(&parsed);
  const CommandLineOptions& options = error ? error->understood : std::get<CommandLineOptions>(parsed);
  DialogMessages messages;

  FileSystem& fs = RealFileSystem();
  auto registry = NewRegistryWriter();
  auto shell = NewShellPlatform();
  // The uninstaller's own folder holds the list, which names the target.
  const Text folder = ProgramFolder();
  const Text target = UninstallTarget(fs, folder);
  const InstalledSystem system = FindInstalledSystem(fs, *registry, target);

  InstallLog log(fs, LocalTimeNow);
  const bool logging = StartUninstallLog(log, options, TempFolder(), system.system_name, LocalTimeNow());
  WriteRunHeader(log, kUninstallerName, FromWide(GetCommandLineW()), options);
  if (const std::optional<EarlyEnd> end = UninstallerEndsEarly(log, error, options, logging)) {
    if (!end->message.empty()) messages.ShowInformation(end->message);
    return static_cast<int>(end->code);
  }

  UninstallRun run{fs, *registry, *shell, messages, log, options};
  run.open_programs = &MachinePrograms();
  run.open_programs_policy.close = options.close_applications;
  run.uninstall_folder = folder;
  const UninstallResult result = RunUninstall(run, target);
  if (result.remove_uninstaller && !StartRemovalAfterExit(folder, log)) {
    LogLine(log, texts::kLogRemovalNotScheduled, {JoinPath(folder, kUninstallerName)});
  }
  return static_cast<int>(result.exit_code);
}

}  // namespace qs
