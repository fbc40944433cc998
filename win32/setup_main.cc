// setup.exe: the installation wizard's entry point, and the uninstaller's
// when the program runs as Desinstalar.exe (win32/uninstaller_main.h).
//
// Reads the command line (assist/command_line.h), starts the run's log, then
// runs the wizard window, or without it the unattended run of /SILENT (with
// its progress window) or /VERYSILENT (no window at all). The program's exit
// code is the run's (assist/outcome.h). COM is initialised for the GUI thread
// (the shell link needs a single-threaded apartment), and the common
// controls.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "assist/command_line.h"
#include "assist/install.h"
#include "assist/install_log.h"
#include "assist/process_watch.h"
#include "assist/shell.h"
#include "assist/unattended.h"
#include "assist/unattended_run.h"
#include "assist/uninstall.h"
#include "assist/wizard.h"
#include "common/cp1252.h"
#include "common/fs.h"
#include "common/installation_lock.h"
#include "common/registry.h"
#include "common/running_programs.h"
#include "win32/archive_boxes.h"
#include "win32/progress_window.h"
#include "win32/scoped_win.h"
#include "win32/uninstaller_main.h"
#include "win32/wizard_window.h"

namespace {

// The uninstaller that the installation leaves: this program's own file.
// Empty when it cannot be read (the installation then reports that it could
// not leave the uninstaller).
qs::Text UninstallerProgram(qs::FileSystem& fs) {
  const qs::Text self = qs::ProgramPath();
  auto file = self.empty() ? nullptr : fs.OpenRead(self, qs::Share::kReadWrite);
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

void Box(const qs::Text& text, UINT icon) {
  MessageBoxW(nullptr, qs::ToWide(text).c_str(), qs::ToWide(qs::texts::kProgramTitle).c_str(), MB_OK | icon);
}

int RunSetup(HINSTANCE instance) {
  using namespace qs;
  FileSystem& fs = RealFileSystem();
  const wchar_t* raw = GetCommandLineW();
  const std::u16string line(reinterpret_cast<const char16_t*>(raw));
  const CommandLineResult parsed = ParseCommandLine(line);
  const auto* error = std::get_if<CommandLineError>(&parsed);
  CommandLineOptions options = error != nullptr ? error->understood : std::get<CommandLineOptions>(parsed);
  if (!options.source.empty()) options.source = FullPath(options.source);

  InstallLog log(fs, LocalTimeNow);
  const RunLogStart log_start = StartRunLog(log, options, TempFolder());
  const bool logging = log_start != RunLogStart::kNone;
  WriteRunHeader(log, "setup.exe", FromWide(raw), options);

  if (error != nullptr) {
    InstallOutcome outcome;
    outcome.Failed(InstallStep::kCommandLine, error->argument, error->message);
    log.Failure(outcome.failures().front());
    log.Finish(outcome);
    if (ShowsMessageBoxes(options)) Box(outcome.ClosingMessage(logging ? log.path() : Text()), MB_ICONERROR);
    return static_cast<int>(outcome.exit_code());
  }
  if (log_start != RunLogStart::kStarted && !options.log_file.empty()) {
    // The log was asked for where it cannot be: nothing is installed
    // unlogged. The log of this run stays in the temporary folder.
    InstallOutcome outcome;
    outcome.Failed(InstallStep::kLog, options.log_file, texts::kCannotCreateFile + options.log_file);
    log.Failure(outcome.failures().front());
    log.Finish(outcome);
    if (ShowsMessageBoxes(options)) Box(outcome.ClosingMessage(logging ? log.path() : Text()), MB_ICONERROR);
    return static_cast<int>(outcome.exit_code());
  }
  if (options.show_help) {
    if (ShowsHelp(options)) Box(HelpText(), MB_ICONINFORMATION);
    const ExitCode code = HelpExitCode(options);
    log.Line(HelpLogLine(options));
    log.Line("C\xF3" "digo de sa\xED" "da: " + std::to_string(static_cast<int>(code)));
    return static_cast<int>(code);
  }

  auto shell = NewShellPlatform();
  ArchiveMessageBoxes boxes;
  Installer sequence(fs, *shell, RunningProcesses(), ShowsMessageBoxes(options) ? &boxes : nullptr);
  sequence.create_icons = !options.no_icons;
  // Program Manager shows the group's window: only the wizard asks it.
  sequence.use_progman = ShowsWizardPages(options);
  sequence.shortcut_scope = options.shortcut_scope;
  // The system's programs left open in the target are settled before the
  // installation changes anything there.
  sequence.open_programs = &MachinePrograms();
  sequence.open_programs_policy.close = options.close_applications;
  auto registry = NewRegistryWriter();
  sequence.EnableUninstall(*registry, UninstallerProgram(fs));
  RunLog run_log(log);
  // Held until the program ends: a second run for the same system meanwhile
  // ends with exit code 6.
  const std::unique_ptr<InstallationLock> lock = NewInstallationLock();
  int code = 0;
  InstallValues values;
  InstallOutcome outcome;
  if (ShowsWizardPages(options)) {
    WizardWindow::RegisterClasses(instance);
    WizardWindow window(fs, sequence, options, run_log);
    run_log.Attach(window.controller().outcome);
    window.controller().lock = lock.get();
    window.Create(instance);
    code = window.Run();
    values = window.controller().values;
    outcome = window.controller().outcome;
  } else {
    std::optional<ProgressWindow> progress;
    if (ShowsProgressWindow(options)) {
      ProgressWindow::RegisterClasses(instance);
      progress.emplace();
      progress->Create(instance, AllowsCancel(options));
    }
    UnattendedView view(options, run_log, progress ? &*progress : nullptr);
    WizardController controller(view, fs, sequence);
    run_log.Attach(controller.outcome);
    controller.lock = lock.get();
    code = static_cast<int>(RunUnattended(controller, view, fs, options, ProgramFolder()));
    values = controller.values;
    outcome = controller.outcome;
  }
  outcome.on_failure = nullptr;
  // The program's exit code is the outcome's; a run that ended otherwise
  // (a window closed before the installation) says so itself.
  if (code != static_cast<int>(outcome.exit_code())) {
    log.Line("Resultado: " + ExitCodeMeaning(static_cast<ExitCode>(code)));
    log.Line("C\xF3" "digo de sa\xED" "da: " + std::to_string(code));
  } else {
    log.Finish(outcome);
  }
  // A copy of the log stays with the installed system; a run that left no
  // installation of its own (changed nothing, or was taken back and the
  // previous installation put back as it was) leaves nothing there either.
  if (outcome.installed() && !values.target_folder.empty() && fs.DirExists(values.target_folder)) {
    // The copy is the installation's own: listed, the uninstaller removes it
    // with the rest (a run that left no list has nothing to add it to).
    if (log.CopyInto(values.target_folder)) AddToFileList(fs, values.target_folder, FileNamePart(log.path()));
  }
  return code;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  qs::win::ComApartment com;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  if (qs::RunsAsUninstaller(qs::ProgramPath())) return qs::RunUninstaller(instance);
  return RunSetup(instance);
}
