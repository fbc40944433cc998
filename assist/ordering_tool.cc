#include "assist/ordering_tool.h"

#include <string>

#include "assist/install_log.h"
#include "assist/texts.h"

namespace qs {

using namespace texts;

namespace {

// The ordering tool's end into the log: its exit code and how long it ran
// (tenths of a second, with a decimal comma). A tool that reports an error is
// a warning: what it does is the system's own business, and the installation
// stands.
void LogOrderingToolEnd(StepLog& log, std::optional<uint32_t> exit_code, uint64_t ran_ms) {
  Text seconds = std::to_string(ran_ms / 1000);
  seconds += ',';
  seconds += static_cast<char>('0' + ran_ms / 100 % 10);
  LogLine(log, !exit_code || *exit_code == 0 ? kLogOrderingToolEnded : kLogOrderingToolFailed,
          {exit_code ? std::to_string(uint64_t{*exit_code}) : Text("?"), seconds});
}

}  // namespace

void OrderingToolRun::Run(FileSystem& fs, const Text& target, InstallHost& host) {
  StepLog& log = host.Log();
  fs.SetCurrentDir(target);
  // While the tool runs the installation cannot be cancelled: nothing may be
  // taken back under a running program of the system.
  host.HoldCancel(true);
  tool_ = shell_.StartHidden("Ordem.exe", target);
  const Text program = JoinPath(target, "Ordem.exe");
  LogLine(log, tool_ ? kLogOrderingToolStarted : kLogOrderingToolNotStarted, {program, target});
  running_ = true;
  exit_.reset();
  const bool started = tool_ != nullptr;
  Wait(&host);
  host.HoldCancel(false);
  if (started) LogOrderingToolEnd(log, exit_, ran_ms_);
}

void OrderingToolRun::Wait(InstallHost* host) {
  // While the started tool runs there is an Ordem process for sure: sleep on
  // it and on the window's messages, and let the window paint. Then, or when
  // the shell gave no process, count the Ordem processes by name until none
  // is left, pausing between the counts.
  for (;;) {
    if (tool_) {
      if (shell_.Wait(tool_.get(), slice_ms_)) {
        exit_ = tool_->ExitStatus();
        ran_ms_ = tool_->RunTimeMs();
        tool_.reset();
      }
      if (host != nullptr) host->ProcessMessages();
      continue;
    }
    if (CountOrdemProcesses(processes_) == 0) break;
    shell_.Wait(nullptr, slice_ms_);
    if (host != nullptr) host->ProcessMessages();
  }
  running_ = false;
}

}  // namespace qs
