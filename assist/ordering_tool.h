// One run of the system's file-ordering tool (Ordem.exe) in the target
// folder, and the wait for its end.
//
// Contract. Run starts the tool hidden, logs it, holds the host's cancel
// while it runs and returns once it and every other Ordem process of the
// machine have ended; the tool's exit code and run time go into the log (a
// tool that reports an error is a warning: the installation stands). While
// running() is true nothing may be taken back under it: Wait(nullptr) ends the
// wait without showing anything (an installation whose window went away).
#ifndef QS_ASSIST_ORDERING_TOOL_H_
#define QS_ASSIST_ORDERING_TOOL_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "assist/install_host.h"
#include "assist/process_watch.h"
#include "common/fs.h"
#include "common/shell_platform.h"
#include "common/text.h"

namespace qs {

class OrderingToolRun {
 public:
  // The platform pieces must outlive the run; `slice_ms` is the longest
  // sleep between two counts of the Ordem processes.
  OrderingToolRun(ShellPlatform& shell, ProcessList& processes, const uint32_t& slice_ms)
      : shell_(shell), processes_(processes), slice_ms_(slice_ms) {}

  // Starts the tool in `target` (the current folder from then) and waits
  // for its end, `host`'s messages processed meanwhile.
  void Run(FileSystem& fs, const Text& target, InstallHost& host);
  // Until the tool (and every other Ordem process) has ended; with `host`
  // its messages are processed meanwhile.
  void Wait(InstallHost* host);
  bool running() const { return running_; }
  // A run that has not started the tool yet.
  void Reset() {
    tool_.reset();
    running_ = false;
  }

 private:
  ShellPlatform& shell_;
  ProcessList& processes_;
  const uint32_t& slice_ms_;
  std::unique_ptr<StartedProgram> tool_;  // as started, until it ended
  bool running_ = false;
  std::optional<uint32_t> exit_;  // once it has ended, when told
  uint64_t ran_ms_ = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_ORDERING_TOOL_H_
