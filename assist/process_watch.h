// The watch on the file-ordering tool: how many of its processes run.
//
// The installer starts Ordem.exe and waits until no process of that name is
// left. The running processes come from a small platform interface (the
// tool-help snapshot on Windows, /proc on Linux); the rule for the name is
// plain code here.
#ifndef QS_ASSIST_PROCESS_WATCH_H_
#define QS_ASSIST_PROCESS_WATCH_H_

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

// The file-name part of `path` (after its last "\" or ":") cut before its
// first "."; a name without a dot comes back whole.
Text FileNameNoExt(const Text& path);

// How many listed processes have an executable name whose part before the
// first dot is "ORDEM" in any mix of upper and lower case.
int CountOrdemProcesses(ProcessList& processes);

}  // namespace qs

#endif  // QS_ASSIST_PROCESS_WATCH_H_
