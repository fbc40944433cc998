/*
 * RunBck takes the first argument as the command, hands the rest to Read or Create and returns
 * their exit status. A UsageError thrown here or inside a command ends in its single handler,
 * which prints the message and the usage. TakeOption and PathFault are stateless helpers shared
 * with the commands.
 */
#include "tools/bck/bck_cli.h"

#include <cstring>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "tools/bck/bck_commands.h"

namespace qs::bck {
namespace {

constexpr char kUsage[] =
    "usage: bck list ARCHIVE\n"
    "       bck test ARCHIVE\n"
    "       bck extract ARCHIVE DEST [--full-path] [--verify-first]\n"
    "                   [--mode=all|no-overwrite|newer|existing|existing-newer]\n"
    "       bck create ARCHIVE [--coding=ec2|ecs|stored] [--volume-size=BYTES]\n"
    "                  [--first-volume-size=BYTES] [--title=TEXT] [--level=1..12] [--jobs=N]\n"
    "                  FILE...\n";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool TakeOption(const Text& arg, const char* name, Text* value) {
  size_t n = std::strlen(name);
  // The size test keeps arg[n] in range, and the "=" must follow at once, so "--volume-sizes=1" is
  // no "--volume-size"; "--title=" matches with an empty value.
  if (arg.compare(0, n, name) != 0 || arg.size() <= n || arg[n] != '=') return false;
  *value = arg.substr(n + 1);
  return true;
}

Text PathFault(const Text& path, bool as_given) {
  size_t start = 0;
  // "C:\a" and a bare "C:" lose their drive here; "C:a" does not, so NameFault sees "C:a" as one
  // part.
  if (path.size() >= 2 && path[1] == ':' && (path.size() == 2 || IsSeparator(path[2])) &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    start = 2;
  }
  // With <=, a path ending in a separator still yields a last, empty part: "a\" gives "a", then ""
  // at start 2.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const Text part = path.substr(start, end - start);
    // In a stored name only empty parts before a separator are skipped; ".", ".." and an empty
    // last part go to NameFault.
    const bool dropped = as_given ? part.empty() || part == "." || part == ".." : part.empty() && end < path.size();
    if (!dropped) {
      Text why = NameFault(part);
      if (!why.empty()) return "\"" + part + "\" " + why;
    }
    start = end + 1;
  }
  return Text();
}

int RunBck(FileSystem& fs, const std::vector<Text>& args, Console& console, SignatureVerifier* verifier) {
  try {
    if (args.empty()) throw UsageError("no command");
    const Text& cmd = args[0];
    std::vector<Text> rest(args.begin() + 1, args.end());
    if (cmd == "list") return Read(fs, console, verifier, ReadJob::kList, rest);
    if (cmd == "test") return Read(fs, console, verifier, ReadJob::kTest, rest);
    if (cmd == "extract") return Read(fs, console, verifier, ReadJob::kExtract, rest);
    if (cmd == "create") return Create(fs, console, rest);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      console.Out(kUsage);
      return kExitOk;
    }
    // Other exceptions pass through to the caller.
    throw UsageError("unknown command: " + cmd);
  } catch (const UsageError& e) {
    console.Err(Text("bck: ") + e.what() + "\n" + kUsage);
    return kExitUsage;
  }
}

}  // namespace qs::bck
