// Entry of the bck tool: the command line and the console in the platform's
// encoding, everything else in the bck library.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "common/cp1252.h"
#include "common/fs.h"
#include "common/signatures.h"
#include "tools/bck/bck_cli.h"

namespace {

// Carries the command line into Windows-1252 and hands it to RunBck with a console over the
// standard streams. The entry point fills args and raw in step, so that an index in unfit serves
// both. Run stops on unfit arguments before RunBck sees any of them.
class StdConsole final : public qs::bck::Console {
 public:
  void Out(const qs::Text& text) override { Put(stdout, text); }
  void Err(const qs::Text& text) override { Put(stderr, text); }
#ifdef _WIN32
  bool ShowsProgress() override { return _isatty(_fileno(stderr)) != 0; }
  bool Interactive() override { return _isatty(_fileno(stdin)) != 0; }
#else
  bool ShowsProgress() override { return isatty(STDERR_FILENO) != 0; }
  bool Interactive() override { return isatty(STDIN_FILENO) != 0; }
#endif
  // fgets keeps the newline, so a bare Enter arrives as "\n", not as an empty string; end of input
  // or a read error gives nullopt. A line over 255 characters comes back in pieces, one per call.
  std::optional<std::string> ReadLine() override {
    char line[256];
    if (!std::fgets(line, sizeof line, stdin)) return std::nullopt;
    return std::string(line);
  }

 private:
  static void Put(std::FILE* f, const qs::Text& text) {
    std::string s = qs::ToUtf8(text);
    std::fwrite(s.data(), 1, s.size(), f);
    // Flushed each time, so that a prompt without a newline shows before ReadLine waits.
    std::fflush(f);
  }
};

// Every argument must survive the trip into Windows-1252, or the archive
// would hold a name that is not the file's.
int Run(const std::vector<qs::Text>& args, const std::vector<size_t>& unfit, const std::vector<std::string>& raw) {
  StdConsole console;
  if (!unfit.empty()) {
    for (size_t i : unfit) {
      // The argument as given, in the terminal's encoding.
      std::string text = "bck: " + raw[i] + ": holds characters that Windows-1252 cannot; rename the file\n";
      // Bypasses the console, whose Text could not hold these characters.
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
    return qs::bck::kExitDamaged;
  }
  // Run keeps ownership; RunBck borrows the pointer for the length of the call.
  const std::unique_ptr<qs::SignatureVerifier> verifier = qs::NewSignatureVerifier();
  return qs::bck::RunBck(qs::RealFileSystem(), args, console, verifier.get());
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Put writes UTF-8, which the console must be told to expect.
  SetConsoleOutputCP(CP_UTF8);
  std::vector<qs::Text> args;
  std::vector<std::string> raw;
  std::vector<size_t> unfit;
  for (int i = 1; i < argc; ++i) {
    args.push_back(qs::FromWide(argv[i]));
    std::wstring w = argv[i];
    // The first call only measures. The explicit length leaves out the terminating null; an empty
    // argument yields 0 and stays empty.
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    raw.push_back(utf8);
    // A character lost on the way makes the round trip differ. argv[0] is skipped, so argv[3] is
    // recorded as index 2.
    if (qs::ToWide(args.back()) != argv[i]) unfit.push_back(args.size() - 1);
  }
  return Run(args, unfit, raw);
}
#else
int main(int argc, char** argv) {
  std::vector<qs::Text> args;
  std::vector<std::string> raw;
  std::vector<size_t> unfit;
  for (int i = 1; i < argc; ++i) {
    raw.push_back(argv[i]);
    args.push_back(qs::FromUtf8(argv[i]));
    // Compared byte for byte: é goes from two bytes to one and back to the same two.
    if (qs::ToUtf8(args.back()) != raw.back()) unfit.push_back(args.size() - 1);
  }
  return Run(args, unfit, raw);
}
#endif
