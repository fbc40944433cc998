// sysarq: reads and writes the configuration record SYSARQ.DB for the people
// who prepare installation sets.
//
//   sysarq show FILE
//   sysarq make FILE --system S --company C --title T --serial N [--field141 X]
//   sysarq scramble | sysarq unscramble     (standard input to standard output)
//
// Arguments arrive as Windows-1252 texts; the caller converts from the
// platform's command line and prints `out`/`err` in the platform's encoding.
#ifndef QS_TOOLS_SYSARQ_SYSARQ_H_
#define QS_TOOLS_SYSARQ_SYSARQ_H_

#include <cstdio>
#include <vector>

#include "common/fs.h"
#include "common/text.h"

namespace qs::sysarq {

enum ExitCode { kOk = 0, kBadInput = 1, kUsage = 2 };

struct Io {
  Text out;  // what goes to standard output
  Text err;  // what goes to standard error
  // When set, the filters write their output here as they go instead of
  // into `out`, so that any length streams through.
  std::FILE* out_stream = nullptr;
  // Indexes into the arguments of those that held characters Windows-1252
  // cannot (the caller's conversion made them '?').
  std::vector<size_t> unfit_args;
};

// Runs one command (args without the program name). `in` is standard input,
// read for the filters.
int Run(FileSystem& fs, const std::vector<Text>& args, std::FILE* in, Io& io);

}  // namespace qs::sysarq

#endif  // QS_TOOLS_SYSARQ_SYSARQ_H_
