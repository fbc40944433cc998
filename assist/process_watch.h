// The watch on the file-ordering tool: how many of its processes run.
//
// The installer starts Ordem.exe and waits until no process of that name is
// left. The running processes come from a small platform interface (the
// tool-help snapshot on Windows, /proc on Linux); the rule for the name is
// plain code here.
#ifndef QS_ASSIST_PROCESS_WATCH_H_
#define QS_ASSIST_PROCESS_WATCH_H_

#include "common/fs.h"
#include "common/processes.h"
#include "common/text.h"

namespace qs {

// The file-name part of `path` (FileNamePart) cut before its first "."; a
// name without a dot comes back whole.
Text FileNameNoExt(const Text& path);

// How many listed processes have an executable name whose part before the
// first dot is "ORDEM" in any mix of upper and lower case.
int CountOrdemProcesses(ProcessList& processes);

}  // namespace qs

#endif  // QS_ASSIST_PROCESS_WATCH_H_
