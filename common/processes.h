// The machine's running processes, by executable name: the tool-help snapshot
// on Windows (win32/running_programs_win32.cc), /proc on Linux.
#ifndef QS_COMMON_PROCESSES_H_
#define QS_COMMON_PROCESSES_H_

#include <vector>

#include "common/text.h"

namespace qs {

// The running processes, listed by executable file name.
class ProcessList {
 public:
  virtual ~ProcessList() = default;
  // One name per running process ("Ordem.exe", with or without a folder in
  // front), in no particular order; empty when the processes cannot be listed.
  virtual std::vector<Text> ExecutableNames() = 0;
};

// The processes of the machine the program runs on. Every call takes a fresh
// listing.
ProcessList& RunningProcesses();

}  // namespace qs

#endif  // QS_COMMON_PROCESSES_H_
