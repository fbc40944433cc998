// The machine's running programs as an installation that is about to replace
// files sees them: each process with its executable's full path, and the
// polite and the forced ways to end it.
//
// Windows gives them through the tool-help snapshot, the processes' image
// names and their top-level windows.
// The rules (which programs concern the installation, when to ask, wait or
// end them) are the core's (assist/open_programs.h); this only lists, sends
// and waits.
#ifndef QS_COMMON_RUNNING_PROGRAMS_H_
#define QS_COMMON_RUNNING_PROGRAMS_H_

#include <cstdint>
#include <vector>

#include "common/text.h"

namespace qs {

struct RunningProgram {
  uint32_t id = 0;  // the process id
  Text path;        // the executable's full path (its file name alone where the system does not tell)
};

class ProgramControl {
 public:
  virtual ~ProgramControl() = default;
  // Every running process but this one, in no particular order; empty when
  // the processes cannot be listed.
  virtual std::vector<RunningProgram> List() = 0;
  // Asks the process to close: the close message to its visible top-level
  // windows; with `end_session`, the end-session messages to all of them.
  virtual void AskToClose(uint32_t id, bool end_session) = 0;
  // Ends the process by force; false when it cannot be.
  virtual bool End(uint32_t id) = 0;
  // Lets `ms` milliseconds go by.
  virtual void Wait(uint32_t ms) = 0;
};

// The programs of the machine the program runs on (Windows only).
ProgramControl& MachinePrograms();

}  // namespace qs

#endif  // QS_COMMON_RUNNING_PROGRAMS_H_
