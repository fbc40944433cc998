// setup.exe: the installation wizard's entry point, and the uninstaller's
// when the program runs as Desinstalar.exe (win32/uninstaller_main.h).
//
// Reads the command line (assist/command_line.h), starts the run's log, then
// runs the wizard window, or without it the unattended run of /SILENT (with
// its progress window) or /VERYSILENT (no window at all). The program's exit
// code is the run's (assist/outcome.h). Before anything else the DLL search
// is restricted to the system folder (win32/system_dlls.h). COM (for the
// GUI thread; the shell link needs a single-threaded apartment) and the
// common controls are started for a run that shows a window; a run without
// one leaves COM to the shell (win32/shell_win32.cc), which starts it when
// it first needs it.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "assist/command_line.h"
#include "assist/install.h"
#include "assist/install_log.h"
#include "assist/process_watch.h"
#include "assist/program_run.h"
#include "assist/run_log.h"
#include "assist/run_mode.h"
#include "assist/shell.h"
#include "assist/unattended_run.h"
#include "assist/wizard.h"
#include "common/cp1252.h"
#include "common/fs.h"
#include "common/installation_lock.h"
#include "common/registry.h"
#include "common/running_programs.h"
#include "common/signatures.h"
#include "win32/progress_window.h"
#include "win32/scoped_win.h"
#include "win32/system_dlls.h"
#include "win32/uninstaller_main.h"
#include "win32/wizard_window.h"

namespace {

// The uninstaller that the installation leaves: this program's own file.
// Empty when it cannot be read (the installation then reports that it could
// not leave the uninstaller).
qs::Text UninstallerProgram(qs::FileSystem& fs) {
  const qs::Text self = qs::ProgramPath();
  if (self.empty()) return {};
  qs::OpenResult file = fs.OpenRead(self, qs::Share::kReadWrite);
  if (!file) return {};
  const int64_t size = file->Size();
  if (size <= 0 || size > (64 << 20)) return {};
  qs::Text bytes(static_cast<size_t>(size), '\0');
  return file->Read(bytes.data(), bytes.size()) == size ? bytes : qs::Text();
}

// A folder given on the command line, made absolute against the current
// folder: the installation changes the current folder while it still reads
// the set.
qs::Text FullPath(const qs::Text& path) {
  std::wstring wide = qs::ToWide(path);
  wchar_t buf[32768];
  DWORD n = GetFullPathNameW(wide.c_str(), 32768, buf, nullptr);
  if (n == 0 || n >= 32768) return path;
  qs::Text full = qs::FromWide(std::wstring(buf, n));
  if (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

// The Program Files folder of the program's own architecture ("C:\\Program
// Files (x86)" for the 32-bit program on a 64-bit Windows); empty when the
// system cannot tell.
qs::Text ProgramFilesFolder() {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return qs::FromWide(path);
}

// What the program's windows need: the common controls, and msimg32 for
// the themes. Loaded only by a run that shows a window: an installation
// without one (/VERYSILENT) leaves them unloaded, and with them the memory
// they take (some megabytes under Wine, where the common controls bring
// the display's whole stack with them).
void PrepareWindows() {
  static bool prepared = false;
  if (std::exchange(prepared, true)) return;
  // The themes draw the controls with msimg32, which they load through
  // their own delay-load table when they first draw; some loaders (Wine's)
  // resolve such a table by the program's own search order whatever the
  // program restricted. Loaded here from the system folder, it is found
  // loaded whichever way the themes ask for it.
  qs::win::LoadSystemDll(L"msimg32.dll");
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
}

void Box(const qs::Text& text, UINT icon) {
  PrepareWindows();
  MessageBoxW(nullptr, qs::ToWide(text).c_str(), qs::ToWide(qs::texts::kProgramTitle).c_str(), MB_OK | icon);
}

// The wizard's window, shown until the run ends; the run's exit code.
int RunWizardWindow(HINSTANCE instance, qs::FileSystem& fs, qs::Installer& sequence,
                    const qs::CommandLineOptions& options, qs::RunLog& run_log, qs::InstallationLock* lock,
                    qs::InstallValues& values, qs::InstallOutcome& outcome) {
  PrepareWindows();
  qs::WizardWindow::RegisterClasses(instance);
  qs::WizardWindow window(fs, sequence, options, run_log);
  run_log.Attach(window.controller().outcome);
  window.controller().lock = lock;
  window.Create(instance);
  const int code = window.Run();
  values = window.controller().values;
  outcome = window.controller().outcome;
  return code;
}

// /SILENT and /VERYSILENT: the pages go by unseen, with the progress window
// of /SILENT; the run's exit code.
int RunWithoutWizard(HINSTANCE instance, qs::FileSystem& fs, qs::Installer& sequence,
                     const qs::CommandLineOptions& options, qs::RunLog& run_log, qs::InstallationLock* lock,
                     qs::InstallValues& values, qs::InstallOutcome& outcome) {
  std::optional<qs::ProgressWindow> progress;
  if (qs::ShowsProgressWindow(options)) {
    PrepareWindows();
    qs::ProgressWindow::RegisterClasses(instance);
    progress.emplace();
    progress->Create(instance, qs::AllowsCancel(options));
  }
  qs::UnattendedView view(options, run_log, progress ? &*progress : nullptr);
  qs::WizardController controller(view, fs, sequence);
  run_log.Attach(controller.outcome);
  controller.lock = lock;
  const auto code = static_cast<int>(qs::RunUnattended(controller, fs, options, qs::ProgramFolder()));
  values = controller.values;
  outcome = controller.outcome;
  return code;
}

int RunSetup(HINSTANCE instance) {
  using namespace qs;
  // COM for the windows' thread, started before any window; without one the
  // shell starts it when it first needs it.
  std::optional<win::ComApartment> com;
  FileSystem& fs = RealFileSystem();
  const wchar_t* raw = GetCommandLineW();
  const CommandLineResult parsed = ParseCommandLine(std::u16string(reinterpret_cast<const char16_t*>(raw)));
  const auto* error = std::get_if<CommandLineError>(&parsed);
  CommandLineOptions options = error != nullptr ? error->understood : std::get<CommandLineOptions>(parsed);
  if (!options.source.empty()) options.source = FullPath(options.source);

  InstallLog log(fs, LocalTimeNow);
  const RunLogStart log_start = StartRunLog(log, options, TempFolder());
  WriteRunHeader(log, "setup.exe", FromWide(raw), options);
  if (ShowsWizardPages(options) || ShowsProgressWindow(options)) com.emplace();
  if (const std::optional<EarlyEnd> end = SetupEndsEarly(log, error, options, log_start)) {
    if (!end->message.empty()) Box(end->message, end->error ? MB_ICONERROR : MB_ICONINFORMATION);
    return static_cast<int>(end->code);
  }

  auto shell = NewShellPlatform();
  Installer sequence(fs, *shell, RunningProcesses());
  sequence.settings.create_icons = !options.no_icons;
  // Program Manager shows the group's window: only the wizard asks it.
  sequence.settings.use_progman = ShowsWizardPages(options);
  sequence.settings.shortcut_scope = options.shortcut_scope;
  // The system's programs left open in the target are settled before the
  // installation changes anything there.
  sequence.settings.open_programs = &MachinePrograms();
  sequence.settings.open_programs_policy.close = options.close_applications;
  sequence.settings.open_programs_policy.limit_ms = options.close_wait_seconds * 1000;
  // One ordering step at a time on the machine, whichever the system.
  const std::unique_ptr<InstallationLock> field_list_lock = NewInstallationLock();
  sequence.settings.field_list_lock = field_list_lock.get();
  // A signed setup.exe installs only a set signed with its own certificate.
  const std::unique_ptr<SignatureVerifier> signatures = NewSignatureVerifier();
  // setup.exe's own signature, read while its file is surely at hand.
  sequence.settings.signing = ReadProgramSigning(fs, signatures.get(), ProgramPath());
  auto registry = NewRegistryWriter();
  // The uninstaller and its list go where only administrators write.
  sequence.EnableUninstall(*registry, UninstallerProgram(fs), ProgramFilesFolder());
  RunLog run_log(log);
  // Held until the program ends: a second run for the same system meanwhile
  // ends with exit code 6.
  const std::unique_ptr<InstallationLock> lock = NewInstallationLock();
  InstallValues values;
  InstallOutcome outcome;
  const int code = ShowsWizardPages(options)
                       ? RunWizardWindow(instance, fs, sequence, options, run_log, lock.get(), values, outcome)
                       : RunWithoutWizard(instance, fs, sequence, options, run_log, lock.get(), values, outcome);
  outcome.on_failure = nullptr;
  FinishSetupRun(fs, log, static_cast<ExitCode>(code), outcome, values.target_folder, sequence.uninstall_folder());
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  qs::win::RestrictDllSearchToSystemFolder();
  if (qs::RunsAsUninstaller(qs::ProgramPath())) {
    qs::win::ComApartment com;
    PrepareWindows();
    return qs::RunUninstaller(instance);
  }
  return RunSetup(instance);
}
