// What the programs' entry points decide, apart from the windows they show:
// how a run ends before it installs or removes anything (a bad command line,
// a log that cannot be where it was asked, the help), where the
// uninstaller's log goes, and what a run of setup.exe leaves at its end (the
// log's last lines, its copy in the installed system). The entry points show
// the message given here and return the exit code; nothing here shows a
// window.
#ifndef QS_ASSIST_PROGRAM_RUN_H_
#define QS_ASSIST_PROGRAM_RUN_H_

#include <optional>

#include "assist/command_line.h"
#include "assist/install_log.h"
#include "assist/outcome.h"
#include "assist/run_log.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// A run that ends before it changes anything.
struct EarlyEnd {
  ExitCode code = ExitCode::kCouldNotStart;
  // What the program shows before it ends; empty when the options say that
  // nothing is shown.
  Text message;
  // An error (false: the help).
  bool error = true;
};

// setup.exe, once its log is started (`log_start`) and its first lines are
// written: a command-line error (`error`, may be null) ends the run, and so
// does a /LOG= file that could not be created (nothing is installed
// unlogged; the log stays in the temporary folder) and the help. The log's
// last lines are written; nothing when the run goes on.
std::optional<EarlyEnd> SetupEndsEarly(InstallLog& log, const CommandLineError* error,
                                       const CommandLineOptions& options, RunLogStart log_start);

// The end of a run of setup.exe that reached the wizard or the unattended
// run, with `code` the program's exit code: the log's last lines (the
// outcome's; for a run that ended with another code, such as a window closed
// before the installation, that code's meaning). A run that left an
// installation of its own in `target_folder` gets a copy of the log there,
// added to the installed files' list (in `uninstall_folder`, the target
// when empty) so that the uninstaller removes it; a run that changed nothing,
// or took its changes back, leaves nothing there.
void FinishSetupRun(FileSystem& fs, InstallLog& log, ExitCode code, const InstallOutcome& outcome,
                    const Text& target_folder, const Text& uninstall_folder = Text());

// Starts the uninstaller's log: in the /LOG= file, else in `temp_folder`
// under UninstallLogName(system_name, now). False when it could not start.
bool StartUninstallLog(InstallLog& log, const CommandLineOptions& options, const Text& temp_folder,
                       const Text& system_name, const LocalTime& now);

// The uninstaller, once its log is started (`logging`) and its first lines
// are written: a command-line error or a /LOG= file that could not be
// created end it with exit code 1 (the log says why), and so does the help.
std::optional<EarlyEnd> UninstallerEndsEarly(InstallLog& log, const CommandLineError* error,
                                             const CommandLineOptions& options, bool logging);

}  // namespace qs

#endif  // QS_ASSIST_PROGRAM_RUN_H_
