// The shell stand-in for native runs: there is no Program Manager, no
// shell-link object and no program to start; waiting is sleeping.
#include <time.h>

#include "common/shell_platform.h"

namespace qs {

namespace {

class NoShell final : public ShellPlatform {
 public:
  bool OpenProgman() override { return false; }
  bool Execute(const Text&, uint32_t) override { return false; }
  bool SaveShortcut(const ShortcutSettings&) override { return false; }
  Text DesktopFolder(ShortcutScope) override { return Text(); }
  std::unique_ptr<StartedProgram> StartHidden(const Text&, const Text&) override { return nullptr; }
  bool Wait(StartedProgram*, uint32_t ms) override {
    struct timespec ts {
      static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L
    };
    nanosleep(&ts, nullptr);
    return false;
  }
};

}  // namespace

std::unique_ptr<ShellPlatform> NewShellPlatform() { return std::make_unique<NoShell>(); }

}  // namespace qs
