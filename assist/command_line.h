// The command line of setup.exe and of the uninstaller.
//
// Switches follow the conventions of other Windows installers: "/NAME" or
// "/NAME=value", names in any case, values that may be quoted. The parser
// only reads: it turns the arguments into CommandLineOptions or into one
// CommandLineError, and never shows, logs or starts anything. Every text it
// hands back is Windows-1252, as the rest of the core keeps them; a value that
// Windows-1252 cannot hold is refused here rather than turned into '?'.
#ifndef QS_ASSIST_COMMAND_LINE_H_
#define QS_ASSIST_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "assist/texts.h"
#include "common/shell_platform.h"
#include "common/text.h"

namespace qs {

// How much of the user interface a run shows.
enum class UiMode {
  kInteractive,  // the wizard, as without switches
  kSilent,       // the installation's progress only, no question
  kVerySilent,   // no window at all
};

// What a run does with the programs of the system that run from the target
// folder when it is about to replace their files.
enum class CloseApplications {
  kDefault,  // as /CLOSEAPPLICATIONS: asked to close
  kClose,    // /CLOSEAPPLICATIONS
  kNoClose,  // /NOCLOSEAPPLICATIONS: the run ends instead, nothing changed
  kForce,    // /FORCECLOSEAPPLICATIONS: ended when they do not close
};

// Which program reads the command line: the uninstaller takes only the
// switches that do not concern an installation set.
enum class CommandLineProgram { kSetup, kUninstaller };

struct CommandLineOptions {
  UiMode mode = UiMode::kInteractive;
  // No message box: each question takes its safe answer.
  bool suppress_message_boxes = false;
  // The company name for the record (blanks on the right removed); empty when
  // not given.
  Text company;
  // The installation set's folder as given (one trailing "\" removed, "D:"
  // for a drive's root); empty when not given.
  Text source;
  // A previous installation may be replaced without asking.
  bool reinstall = false;
  // No Program Manager group and no desktop shortcut.
  bool no_icons = false;
  // Whose Start menu and desktop get them: /ALLUSERS or /CURRENTUSER, the
  // last one given; unset when neither is.
  std::optional<ShortcutScope> shortcut_scope;
  // The log's file as given; empty for the default place. The log is always
  // written, so "/LOG" alone changes nothing.
  Text log_file;
  // "/?" or "/HELP": show HelpText() and start nothing.
  bool show_help = false;

  // Switches that deployment tools add on their own, taken so that their
  // command lines work (each is written into the log):
  // "/NORESTART": nothing this program does restarts Windows.
  bool no_restart = false;
  // "/SP-": there is no "this will install..." question to leave out.
  bool no_startup_prompt = false;
  // "/NOCANCEL": no "Cancelar" once the installation runs.
  bool no_cancel = false;
  CloseApplications close_applications = CloseApplications::kDefault;
  // "/CLOSEWAIT=": how long programs asked to close are waited for.
  uint32_t close_wait_seconds = 30;
  // "/RESTARTAPPLICATIONS" or "/NORESTARTAPPLICATIONS" as given: programs
  // closed are never started again (they would start in the installer's
  // session), so both end the same.
  bool restart_applications_given = false;
  // "/LANG=" as given (Windows-1252); empty when not given. Portuguese is the
  // only language.
  Text language;
};

enum class CommandLineErrorKind {
  kNotASwitch,       // an argument that does not start with "/"
  kUnknownSwitch,    // "/NAME" that this program does not take
  kMissingValue,     // "/COMPANY", "/COMPANY=" or a value of blanks only
  kUnexpectedValue,  // "/SILENT=1": a value on a switch that takes none
  kBadValue,         // a value the program cannot use (see the texts below)
  kFixedTarget,      // "/DIR=": the target folder is not chosen
};

struct CommandLineError {
  CommandLineErrorKind kind;
  // The argument concerned, as typed (Windows-1252, '?' for what it cannot hold).
  Text argument;
  // The reason for the user and the log, ending with the argument.
  Text message;
  // Every other argument, read as if the faulty ones were not there: how
  // the run reports the error (no window with "/VERYSILENT", no box with
  // "/SUPPRESSMSGBOXES", the log where "/LOG=" says).
  CommandLineOptions understood;
};

using CommandLineResult = std::variant<CommandLineOptions, CommandLineError>;

// Splits a whole command line (as GetCommandLineW gives it) into arguments
// by the rules of the Windows C runtime: blanks and tabs separate, double
// quotes group, 2n backslashes before a quote give n backslashes and a
// quote that groups, 2n+1 give n and a literal quote, "" inside quotes gives
// a quote; other backslashes stay. The first argument, the program's name,
// ends at the first blank outside quotes and knows no backslash rule.
std::vector<std::u16string> SplitCommandLine(const std::u16string& line);

// Reads the arguments that follow the program's name. A switch given twice
// takes its last value; "/VERYSILENT" wins over "/SILENT" in any order. The
// first faulty argument gives the error.
// Values that still carry a pair of double quotes around them (an argument
// list that no C runtime split) lose that pair.
CommandLineResult ParseArguments(const std::vector<std::u16string>& arguments,
                                 CommandLineProgram program = CommandLineProgram::kSetup);

// SplitCommandLine, the program's name dropped, then ParseArguments.
CommandLineResult ParseCommandLine(const std::u16string& line,
                                   CommandLineProgram program = CommandLineProgram::kSetup);

// The text "/?" shows: every switch the program takes, one per line, and
// the exit codes (Windows-1252, lines separated by CR LF).
Text HelpText(CommandLineProgram program = CommandLineProgram::kSetup);

// The longest "/CLOSEWAIT=" takes, in seconds (an hour).
inline constexpr uint32_t kMaxCloseWaitSeconds = 3600;

// The company name's column in the record holds this many characters.
inline constexpr size_t kCompanyNameWidth = 40;

// The reasons (Windows-1252); each is followed by the argument.
}  // namespace qs

#endif  // QS_ASSIST_COMMAND_LINE_H_
