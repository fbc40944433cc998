// The running programs on Windows: one tool-help snapshot per listing, with
// each process's image path where the system tells it; their windows by
// EnumWindows. The file-ordering tool's watch (common/processes.h) reads the
// same listing.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "common/cp1252.h"
#include "common/processes.h"
#include "common/running_programs.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

// Every process, this one too when `self`: its image's full path, or its
// executable's file name where the path cannot be read.
std::vector<RunningProgram> Snapshot(bool self) {
  std::vector<RunningProgram> list;
  win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return list;
  const DWORD own = self ? 0 : GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == own) continue;
    win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    wchar_t path[1024];
    DWORD size = 1024;
    const bool full = process && QueryFullProcessImageNameW(process.get(), 0, path, &size);
    list.push_back({entry.th32ProcessID, FromWide(full ? path : entry.szExeFile)});
  }
  return list;
}

// Which process's windows are asked to close, and how.
struct Request {
  DWORD id;
  bool end_session;
};

// The close message (or the end-session messages) to `hwnd` when it is a
// top-level window of the requested process.
BOOL CALLBACK AskWindowToClose(HWND hwnd, LPARAM lp) {
  const auto& request = *reinterpret_cast<const Request*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner != request.id) return TRUE;
  DWORD_PTR answer = 0;
  if (request.end_session) {
    SendMessageTimeoutW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &answer);
    SendMessageTimeoutW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &answer);
  } else if (IsWindowVisible(hwnd)) {
    // A program may ask its user about unsaved work meanwhile: the wait for
    // it is the caller's, not this message's.
    SendMessageTimeoutW(hwnd, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer);
  }
  return TRUE;
}

class Win32ProgramControl final : public ProgramControl, public ProcessList {
 public:
  std::vector<RunningProgram> List() override { return Snapshot(false); }

  std::vector<Text> ExecutableNames() override {
    std::vector<Text> names;
    for (RunningProgram& p : Snapshot(true)) names.push_back(std::move(p.path));
    return names;
  }

  void AskToClose(uint32_t id, bool end_session) override {
    Request request{id, end_session};
    EnumWindows(AskWindowToClose, reinterpret_cast<LPARAM>(&request));
  }

  bool End(uint32_t id) override {
    win::UniqueHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    return process && TerminateProcess(process.get(), 1);
  }

  void Wait(uint32_t ms) override { Sleep(ms); }
};

// Never destroyed: it holds nothing.
Win32ProgramControl* const machine = new Win32ProgramControl;

}  // namespace

ProgramControl& MachinePrograms() { return *machine; }

ProcessList& RunningProcesses() { return *machine; }

}  // namespace qs
