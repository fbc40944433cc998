// One run of the uninstaller: asks, then removes what the installation left
// in the target folder and registered with the shell and the registry.
//
// The uninstaller lives in the target folder it removes. It asks first
// (unless a silent mode answers), removes the Program Manager items and the
// desktop shortcut that start programs of the target folder, then the group
// when nothing else is left in it, the files the installation wrote and that
// are still as written (the list kFileListName says which), the folders
// they emptied and the system's key in the list of installed programs. Files
// the system created or changed since stay and are named at the end. The
// uninstaller's own file and the target folder cannot go while it runs: the
// platform removes them once the program has ended (see RunUninstall).
//
// Before anything goes, the system's programs that run from the folder are
// settled as the installation settles them (assist/open_programs.h): the
// wizard's dialog names them, a silent run asks them to close as the close
// switches say; one left open ends the run with nothing removed.
//
// The list is the uninstall's plan, and removing what it names is
// idempotent: files already gone are passed over. The key goes once nothing
// listed is left, and the list after it, last: an uninstall cut short at any
// point (a power cut, the process ended) leaves the key and the list, and
// running the key's command again finishes the work. When a listed file
// cannot be removed (in use), the list, the uninstaller and the key stay, so
// that running the uninstaller again finishes the work; the exit code is
// then 4.
//
// Only decisions live here; the windows, the registry, the shell and the
// file layer come from the caller. Nothing here ends the process.
#ifndef QS_ASSIST_UNINSTALLER_H_
#define QS_ASSIST_UNINSTALLER_H_

#include "assist/command_line.h"
#include "assist/install_host.h"
#include "assist/install_log.h"
#include "assist/installed_files.h"
#include "assist/open_programs.h"
#include "assist/outcome.h"
#include "common/fs.h"
#include "common/registry.h"
#include "common/shell_platform.h"
#include "common/text.h"

namespace qs {

// "Desinstalar SISCOM 2026-12-16 08.22.16.log" ("Desinstalar 2026-...log"
// while the system is not known), characters that Windows refuses in a
// file name replaced by "_".
Text UninstallLogName(const Text& system_name, const LocalTime& t);

// What the uninstaller knows of the installed system before it changes
// anything.
struct InstalledSystem {
  Text target;       // the folder the system was installed into
  Text system_name;  // the record's columns 1-10, or the folder's name
  Text title;        // the record's title without blanks around it, or the registry's DisplayName, or the name
  Text config_record;  // the installed record, scrambled; empty when unreadable
};
// Reads <target>\SYSARQ.DB (falling back to the key's DisplayName and the
// folder's name when it is missing or unreadable).
InstalledSystem FindInstalledSystem(FileSystem& fs, RegistryWriter& registry, const Text& target);

struct UninstallRun {
  FileSystem& fs;
  RegistryWriter& registry;
  ShellPlatform& shell;
  InstallHost& messages;  // questions and boxes, only as the options allow
  InstallLog& log;
  const CommandLineOptions& options;
  // The machine's programs: those that run from the folder are settled
  // before anything goes. Null: not looked for.
  ProgramControl* open_programs = nullptr;
  // Its close switch and time limit (the texts are the uninstaller's own).
  OpenProgramsPolicy open_programs_policy = {};
};

struct UninstallResult {
  ExitCode exit_code = ExitCode::kSuccess;
  // The uninstaller's file and the target folder are to be removed once the
  // program has ended: everything listed went, and the key with it.
  bool remove_uninstaller = false;
};

// Runs the uninstall of the system installed in `target`: every step is
// logged; the result says how the program ends.
//   1  the list of installed files is missing or damaged (nothing changed)
//   2  the question was declined, or could not be asked (/SUPPRESSMSGBOXES
//      without a silent mode), or the programs' dialog was cancelled:
//      nothing changed
//   3  the system's programs stayed open in the folder (not closed in time,
//      or /NOCLOSEAPPLICATIONS): nothing changed
//   4  something could not be removed (named in the message and the log)
UninstallResult RunUninstall(UninstallRun& run, const Text& target);

}  // namespace qs

#endif  // QS_ASSIST_UNINSTALLER_H_
