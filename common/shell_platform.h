// The machine's shell as the installer needs it: the Program Manager's DDE
// service, the shell-link object, the user's desktop folder, and starting a
// program and waiting for it.
//
// The win32 implementation talks to Windows; the posix one is a stand-in for
// native runs with no Program Manager, no shell link and no program to start.
// This interface only carries what the installer composed (assist/shell.h
// builds every command and setting); it shows nothing to the user.
#ifndef QS_COMMON_SHELL_PLATFORM_H_
#define QS_COMMON_SHELL_PLATFORM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/text.h"

namespace qs {

struct ShortcutSettings {
  Text description;
  Text arguments;
  Text path;            // the program the shortcut starts
  Text working_folder;
  Text icon;            // the file whose first icon it shows; empty: the shell's choice
  Text file;            // where the .lnk file is saved
};

// Whose Start menu and desktop receive the shortcuts: the user who runs the
// program, or every user of the machine (the all-users Start menu and the
// public desktop).
enum class ShortcutScope { kCurrentUser, kAllUsers };

// A program started through the shell, held until it is no longer awaited.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
  // The program's exit code once it has ended; none while it runs or when
  // the system cannot tell.
  virtual std::optional<uint32_t> ExitStatus() const { return std::nullopt; }
  // How long it ran, in milliseconds, once it has ended; 0 when not told.
  virtual uint64_t RunTimeMs() const { return 0; }
};

class ShellPlatform {
 public:
  virtual ~ShellPlatform() = default;

  // Opens the DDE conversation with Program Manager (service and topic
  // "Progman") unless it is open already; it stays open until the platform
  // object goes. False when no server answers.
  virtual bool OpenProgman() = 0;
  // Sends `command` as a DDE execute transaction and waits up to
  // `timeout_ms` for Program Manager to carry it out. True only when the
  // server acknowledged it as done; false when no conversation is open, the
  // server refused the command or did not answer in time.
  virtual bool Execute(const Text& command, uint32_t timeout_ms) = 0;

  // Creates a shell-link object, gives it the settings and saves it to
  // `link.file` without making that its current file. Throws
  // Error with the system's text when the object or its
  // interfaces cannot be had; returns false when a setter or the save failed.
  virtual bool SaveShortcut(const ShortcutSettings& link) = 0;
  // The desktop folder of `scope`. The current user's: the "Desktop" value
  // under the current user's Explorer "Shell Folders" key, read without write
  // access, or the shell's own desktop folder when the value is missing. All
  // users': the public desktop. Empty when it is not known.
  virtual Text DesktopFolder(ShortcutScope scope) = 0;

  // The Start menu's "Programs" folder of `scope`, which holds the Program
  // Manager's groups as folders. Empty when it is not known (a machine
  // without a shell).
  virtual Text ProgramsFolder(ShortcutScope) { return Text(); }
  // Program Manager shows a group it made in a window of its own, a moment
  // after it answered. Waits up to the given milliseconds for a window of
  // the given title to show, so that what the program shows next comes in
  // front of it.
  virtual void AwaitWindow(const Text&, uint32_t) {}
  // Whether the program runs under the machine's LocalSystem account, as
  // deployment tools start installers: its own desktop and Start menu are
  // nobody's.
  virtual bool RunsAsLocalSystem() { return false; }
  // The program a shortcut (.lnk) file starts; empty when the file is no
  // shortcut or cannot be read.
  virtual Text ShortcutTarget(const Text&) { return Text(); }

  // Starts `file` through the shell with the verb "open", no parameters, in
  // `folder`, its window hidden, owned by the program's active window. Null
  // when it did not start or the shell gave no process to wait for.
  virtual std::unique_ptr<StartedProgram> StartHidden(const Text& file, const Text& folder) = 0;
  // Waits up to `ms` milliseconds: less when `program` (may be null) ends or
  // a window message arrives for this thread. True when `program` has ended.
  virtual bool Wait(StartedProgram* program, uint32_t ms) = 0;
};

// The shell of the machine the program runs on. On Linux a stand-in: no
// Program Manager answers, shortcuts are not saved, nothing is started.
std::unique_ptr<ShellPlatform> NewShellPlatform();

}  // namespace qs

#endif  // QS_COMMON_SHELL_PLATFORM_H_
