// Entry of the sysarq tool: converts the command line and the output between
// the platform's encoding and Windows-1252.
#include <cstdio>
#include <vector>

#include "common/cp1252.h"
#include "tools/sysarq/sysarq.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "win32/system_dlls.h"

int wmain(int argc, wchar_t** argv) {
  qs::win::RestrictDllSearchToSystemFolder();
  std::vector<qs::Text> args;
  qs::sysarq::Io io;
  for (int i = 1; i < argc; ++i) {
    args.push_back(qs::FromWide(argv[i]));
    if (qs::ToWide(args.back()) != argv[i]) io.unfit_args.push_back(args.size() - 1);
  }
  // The filters move bytes; no CR LF translation on the way.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  io.out_stream = stdout;
  int rc = qs::sysarq::Run(qs::RealFileSystem(), args, stdin, io);
  std::fwrite(io.out.data(), 1, io.out.size(), stdout);
  std::fwrite(io.err.data(), 1, io.err.size(), stderr);
  return rc;
}
#else
int main(int argc, char** argv) {
  std::vector<qs::Text> args;
  qs::sysarq::Io io;
  for (int i = 1; i < argc; ++i) {
    args.push_back(qs::FromUtf8(argv[i]));
    if (qs::ToUtf8(args.back()) != argv[i]) io.unfit_args.push_back(args.size() - 1);
  }
  io.out_stream = stdout;  // the filters stream; the other commands fill io.out
  int rc = qs::sysarq::Run(qs::RealFileSystem(), args, stdin, io);
  bool filter = !args.empty() && (args[0] == "scramble" || args[0] == "unscramble");
  std::string out = filter ? io.out : qs::ToUtf8(io.out);  // filters pass bytes through untouched
  std::string err = qs::ToUtf8(io.err);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return rc;
}
#endif
