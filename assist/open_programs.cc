/*
 * Finds the programs running from a folder and works in rounds until none is left or the run ends.
 * SettleOpenPrograms takes a fresh list at the start of each round, so a program counts as settled
 * only once it is missing from that list. CloseAndWait does one round of closing, pressing harder
 * as the wait grows, and collects the names that end up in outcome.closed_programs.
 */
#include "assist/open_programs.h"

#include "assist/texts.h"
#include "common/fs.h"

namespace qs {

using namespace texts;

// A single pass from left to right: inserted text is not scanned again, so a folder whose name
// contains "%2" comes out unchanged.
Text FillText(const Text& text, const Text& first, const Text& second) {
  Text filled;
  for (size_t i = 0; i < text.size(); ++i) {
    // The unsigned cast turns '0' - '1' into 255, so "%0" fails the test just as "%3" does; both,
    // and a "%" at the very end, are copied as they stand.
    if (text[i] == '%' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1] - '1') < 2) {
      filled += text[++i] == '1' ? first : second;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

const OpenProgramsTexts kInstallationOpenPrograms = {kOpenProgramsAsk, kProgramNotClosed, kProgramsClosed,
                                                     kLogProgramClosed};
const OpenProgramsTexts kUninstallOpenPrograms = {kUninstallOpenProgramsAsk, kUninstallProgramNotClosed,
                                                  kUninstallProgramsClosed, kLogUninstallProgramClosed};

namespace {

// The running programs whose executable lies in `folder` or below it (by
// Windows' upper case).
std::vector<RunningProgram> ProgramsUsingFolder(ProgramControl& control, const Text& folder, const Text& passed_over) {
  // The added backslash keeps neighbouring folders out: C:\SIS matches C:\SIS\A.EXE but not
  // C:\SIS2\A.EXE.
  const Text inside = WindowsUpperCase(folder) + "\\";
  std::vector<RunningProgram> found;
  for (RunningProgram& p : control.List()) {
    const Text path = WindowsUpperCase(p.path);
    if (path.starts_with(inside) && path != WindowsUpperCase(passed_over)) found.push_back(std::move(p));
  }
  return found;
}

// Adds the file name of `program` to `names`, one a line.
void AddName(Text& names, const RunningProgram& program) {
  if (!names.empty()) names += "\r\n";
  names += FileNamePart(program.path);
}

bool Running(const std::vector<RunningProgram>& running, const RunningProgram& program) {
  for (const RunningProgram& p : running) {
    if (p.id == program.id) return true;
  }
  return false;
}

// Asks `programs` to close and waits for them (ends them by force with
// /FORCECLOSEAPPLICATIONS); logs each closed and adds it to `closed`, one a
// line.
void CloseAndWait(ProgramControl& control, InstallHost& host, const std::vector<RunningProgram>& programs,
                  const OpenProgramsPolicy& policy, Text& closed) {
  std::vector<RunningProgram> running = control.List();
  int stage = 0;  // 1: the end-session messages were sent; 2: ended by force
  // The close message has a third of a shorter wait.
  const uint32_t end_session_at = std::min(kEndSessionAfterMs, policy.limit_ms / 3);
  for (uint32_t waited = 0;; waited += policy.slice_ms) {
    // With the default times the stage is 0 up to 10000 ms, 1 from there and 2 from 30000 ms. A
    // limit of 6000 ms brings stage 1 forward to 2000 ms.
    const int next = waited >= policy.limit_ms ? 2 : waited >= end_session_at ? 1 : 0;
    bool any = false;
    for (const RunningProgram& p : programs) {
      if (!Running(running, p)) continue;
      any = true;
      // Each program gets one request per stage instead of one per slice. The test on waited lets
      // the first round through, since stage already starts at 0.
      if (waited != 0 && next == stage) continue;
      if (next < 2) {
        control.AskToClose(p.id, next == 1);
      } else if (policy.close == CloseApplications::kForce) {
        LogLine(host.Log(), texts::kLogProgramTerminated, {p.path});
        control.End(p.id);
      }
    }
    // Without force the wait ends as soon as the limit is reached; with force it lasts up to
    // kForcedEndWaitMs longer, to 35000 ms by default.
    if (!any || (next == 2 && (policy.close != CloseApplications::kForce ||
                               waited >= policy.limit_ms + kForcedEndWaitMs))) {
      break;
    }
    stage = next;
    control.Wait(policy.slice_ms);
    host.ProcessMessages();
    running = control.List();
  }
  // The last list decides: whatever is gone from it counts as closed, whether it was asked, forced
  // or ended by itself.
  for (const RunningProgram& p : programs) {
    if (Running(running, p)) continue;
    LogLine(host.Log(), policy.texts->log_closed, {p.path});
    AddName(closed, p);
  }
}

}  // namespace

bool SettleOpenPrograms(ProgramControl& control, InstallHost& host, InstallOutcome& outcome, const Text& folder,
                        const OpenProgramsPolicy& policy) {
  Text closed;
  for (bool asked_to_close = false;;) {
    const std::vector<RunningProgram> open = ProgramsUsingFolder(control, folder, policy.passed_over);
    if (open.empty()) break;
    Text names;
    for (const RunningProgram& p : open) {
      LogLine(host.Log(), texts::kLogProgramOpen, {p.path});
      AddName(names, p);
    }
    if (host.AsksQuestions()) {
      const OpenProgramsChoice choice = host.AskOpenPrograms(FillText(policy.texts->ask, folder, names));
      if (choice == OpenProgramsChoice::kCancel) {
        outcome.Cancelled();
        break;
      }
      if (choice == OpenProgramsChoice::kClose) CloseAndWait(control, host, open, policy, closed);
      // Both a retry and a round of closing come back to a new list, so the dialog appears again
      // while anything is still open.
      continue;
    }
    // Nobody is asked: one round of closing, then what is still open ends
    // the run.
    if (policy.close == CloseApplications::kNoClose || asked_to_close) {
      for (const RunningProgram& p : open) {
        outcome.Failed(InstallStep::kOpenPrograms, p.path,
                       asked_to_close ? FillText(kProgramDidNotClose, std::to_string(policy.limit_ms / 1000))
                                      : Text(policy.texts->not_closed));
      }
      break;
    }
    CloseAndWait(control, host, open, policy, closed);
    asked_to_close = true;
  }
  if (!closed.empty()) outcome.closed_programs = FillText(policy.texts->closed, closed);
  // This reads the whole outcome, so a failure or cancel recorded before the call also gives
  // false.
  return outcome.succeeded();
}

}  // namespace qs
