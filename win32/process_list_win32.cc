// The running processes on Windows: one tool-help snapshot per listing.
#include <windows.h>
#include <tlhelp32.h>

#include "common/processes.h"
#include "common/cp1252.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

class ToolhelpProcessList final : public ProcessList {
 public:
  std::vector<Text> ExecutableNames() override {
    std::vector<Text> names;
    // Processes only: the names are all the watch needs.
    win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      names.push_back(FromWide(entry.szExeFile));
    }
    return names;
  }
};

}  // namespace

ProcessList& RunningProcesses() {
  static ToolhelpProcessList list;
  return list;
}

}  // namespace qs
