// The machine's programs for the tests of the installation's look at the
// programs left open in its target folder.
#ifndef QS_TESTS_FAKE_PROGRAMS_H_
#define QS_TESTS_FAKE_PROGRAMS_H_

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/running_programs.h"

namespace qs::testing {

// The machine's programs, on a clock of their own: Wait moves it on, and a
// program asked to close goes when its time comes.
class FakePrograms : public ProgramControl {
 public:
  struct Program {
    RunningProgram process;
    // How it answers: ends this long after the close message, or after
    // the end-session messages; never when unset.
    std::optional<uint32_t> closes_after;
    std::optional<uint32_t> ends_session_after;
    bool can_be_ended = true;
    std::optional<uint32_t> ends_at;
  };

  void Add(uint32_t id, const Text& path) {
    Program p;
    p.process.id = id;
    p.process.path = path;
    programs.push_back(p);
  }
  Program& At(uint32_t id) {
    return *std::find_if(programs.begin(), programs.end(), [id](const Program& p) { return p.process.id == id; });
  }

  std::vector<RunningProgram> List() override {
    std::vector<RunningProgram> list;
    for (const Program& p : programs) list.push_back(p.process);
    return list;
  }
  void AskToClose(uint32_t id, bool end_session) override {
    calls.push_back((end_session ? "end session " : "close ") + std::to_string(id) + " at " + std::to_string(now));
    Program& p = At(id);
    const std::optional<uint32_t>& after = end_session ? p.ends_session_after : p.closes_after;
    if (after && (!p.ends_at || *p.ends_at > now + *after)) p.ends_at = now + *after;
  }
  bool End(uint32_t id) override {
    calls.push_back("end " + std::to_string(id) + " at " + std::to_string(now));
    Program& p = At(id);
    if (p.can_be_ended) p.ends_at = now;
    return p.can_be_ended;
  }
  void Wait(uint32_t ms) override {
    now += ms;
    std::erase_if(programs, [this](const Program& p) { return p.ends_at && *p.ends_at <= now; });
  }

  std::vector<Program> programs;
  std::vector<std::string> calls;
  uint32_t now = 0;
};

}  // namespace qs::testing

#endif  // QS_TESTS_FAKE_PROGRAMS_H_
