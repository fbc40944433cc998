// The system left open on the desk: before an installation changes anything
// in its target folder, the programs that run from that folder are found,
// named and settled.
//
// The wizard names them in a dialog ("Tentar novamente", an offer to close
// them, "Cancelar"). A run that asks nothing asks them to close the polite
// way (the close message, then the end-session messages) and goes on once
// they have ended; /NOCLOSEAPPLICATIONS, or a program still running after
// the time limit, ends the run instead (exit code 3, nothing changed, the
// log naming each program), unless /FORCECLOSEAPPLICATIONS lets the run end
// it by force. Programs closed are never started again: the log and the
// closing message name them, so that the user starts them.
//
// Only decisions: the platform (common/running_programs.h) lists, sends and
// waits.
#ifndef QS_ASSIST_OPEN_PROGRAMS_H_
#define QS_ASSIST_OPEN_PROGRAMS_H_

#include <cstdint>
#include <vector>

#include "assist/command_line.h"
#include "assist/install_host.h"
#include "assist/outcome.h"
#include "common/running_programs.h"
#include "common/text.h"

namespace qs {

// How long programs asked to close are waited for before the run gives up on
// them or ends them by force (texts::kProgramDidNotClose says it).
inline constexpr uint32_t kCloseTimeLimitMs = 30000;
// How long the close message has before the end-session messages follow.
inline constexpr uint32_t kEndSessionAfterMs = 10000;
// How long programs ended by force are waited for.
inline constexpr uint32_t kForcedEndWaitMs = 5000;

// `text` with its "%1" replaced by `first` and its "%2" by `second`.
Text FillText(const Text& text, const Text& first, const Text& second = Text());

// The words of one kind of run: the installation's, or the uninstaller's.
struct OpenProgramsTexts {
  const char* ask;          // the dialog; %1: the folder, %2: the programs, one a line
  const char* not_closed;   // why a program left open ends the run under /NOCLOSEAPPLICATIONS
  const char* closed;       // the closing message's list; %1: the programs, one a line
  const char* log_closed;   // the log's line for each program closed; %1: its path
};
extern const OpenProgramsTexts kInstallationOpenPrograms;
extern const OpenProgramsTexts kUninstallOpenPrograms;

struct OpenProgramsPolicy {
  CloseApplications close = CloseApplications::kDefault;
  const OpenProgramsTexts* texts = &kInstallationOpenPrograms;
  // A program of the folder that is not the system's, passed over (its full
  // path): the uninstaller, of which a second copy may run.
  Text passed_over;
  uint32_t limit_ms = kCloseTimeLimitMs;
  // The pause between two looks at the programs.
  uint32_t slice_ms = 200;
};

// Settles the programs that run from `folder` (their executable in it or
// below it, by Windows' upper case), asking `host` when it asks questions.
// True when none is left running: the installation goes on. False when the
// run ends: a cancel in the dialog (exit code 2), or a kOpenPrograms failure
// in `outcome` for each program left open (exit code 3). Either way nothing
// in the folder has changed. The programs closed are logged and named in
// outcome.closed_programs.
bool SettleOpenPrograms(ProgramControl& control, InstallHost& host, InstallOutcome& outcome, const Text& folder,
                        const OpenProgramsPolicy& policy);

}  // namespace qs

#endif  // QS_ASSIST_OPEN_PROGRAMS_H_
