// The running processes on Linux, from /proc: the executable's file name where
// it can be read, the process's command name otherwise.
#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <string>

#include "common/processes.h"
#include "common/cp1252.h"

namespace qs {

namespace {

// Uses the target of the exe link first and falls back on comm, which the kernel cuts to 15
// characters. A process that ends between the two reads gives an empty string.
std::string ExecutableName(const std::string& pid) {
  const std::string dir = "/proc/" + pid;
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the count n.
  ssize_t n = ::readlink((dir + "/exe").c_str(), buf, sizeof buf - 1);
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    // Linux appends this mark once the program's file is removed: "/opt/app (deleted)" gives
    // "app".
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0) {
      exe.resize(exe.size() - deleted.size());
    }
    return exe.substr(exe.find_last_of('/') + 1);
  }
  std::ifstream comm(dir + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

class ProcProcessList final : public ProcessList {
 public:
  std::vector<Text> ExecutableNames() override {
    std::vector<Text> names;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return names;
    while (struct dirent* e = ::readdir(proc)) {
      std::string pid = e->d_name;
      // Only the process folders have names starting with a digit; "self" and "meminfo" are passed
      // over.
      if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
      std::string name = ExecutableName(pid);
      if (!name.empty()) names.push_back(FromUtf8(name));
    }
    ::closedir(proc);
    return names;
  }
};

}  // namespace

ProcessList& RunningProcesses() {
  static ProcProcessList list;
  return list;
}

}  // namespace qs
