// Shell integration: the Program Manager group with the system's items and
// the shortcut on the desktop.
//
// This module builds every command, title, status text, message and shortcut
// setting; ShellPlatform (common/shell_platform.h) carries them to the machine's shell (DDE to the
// Program Manager service, the COM shell-link object, the registry's desktop
// folder) and also starts programs through the shell. Each command is awaited
// and Program Manager's acknowledgement checked. An item that Program Manager
// refuses (Wine's takes no command line with arguments), and every item when
// it does not answer or is not to be asked (a silent run, the all-users Start
// menu), is made directly: a shortcut file in the group's folder of the Start
// menu carrying the item's program, arguments, working folder, icon and
// title. Only an item that neither way makes, and a shortcut that is not
// saved (or whose shell-link object cannot be had), is told with
// ShowInformation (group and items) and recorded in the run's outcome; the
// installation goes on.
//
// Group names and titles come from the installation set, so each is sent as
// one quoted argument from which every character that could end the argument
// or the command is dropped; a command that does not fit the 256-byte command
// buffer is not sent and counts as failed.
#ifndef QS_ASSIST_SHELL_H_
#define QS_ASSIST_SHELL_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "assist/outcome.h"
#include "assist/values.h"
#include "common/fs.h"
#include "common/shell_platform.h"
#include "assist/messages.h"
#include "common/text.h"
#include "assist/texts.h"

namespace qs {

// Each command is copied, zero-terminated, into a buffer of this size before
// it is sent: at most 255 characters.
inline constexpr size_t kCommandBufferSize = 256;

// `text` in double quotes, with the characters dropped that would end the
// argument or the command: the double quote, "[", "]" and control characters
// (CR, LF, NUL among them).
Text QuoteDdeArgument(const Text& text);
// "[CreateGroup(<quoted group>)]" CR LF.
Text CreateGroupCommand(const Text& group);
// "[AddItem(<command line>,<quoted title>)]" CR LF. The command line carries
// its own quotes around the program's path.
Text AddItemCommand(const Text& command_line, const Text& title);
// Whether a command fits the command buffer with its terminating zero.
bool FitsCommandBuffer(const Text& command);

// The system's title for the shell: columns 66-105 of the (scrambled) record,
// unscrambled, without the blanks that fill the columns on the right (items
// and shortcuts are named by it; the wizard's caption keeps the 40 columns).
Text SystemTitle(const Text& scrambled_record);

struct GroupItem {
  Text status;        // shown before the item is made
  Text command_line;  // first argument of AddItem: the quoted program, then its arguments
  Text title;         // second argument, unquoted
  Text program;       // what the item starts
  Text arguments;     // its arguments; empty when none
  bool has_icon;      // the program is one (not a document) and shows its own icon
};
// The group's items in the order they are added: the system, its help file
// (only when <TargetFolder>\<SystemName>.hlp exists), the maintenance program
// with the system's name as its argument, the ordering tool.
std::vector<GroupItem> GroupItems(FileSystem& fs, const InstallValues& values);

// The group's folder in the Start menu's "Programs" folder, as the shell names
// it: Windows drops a folder name's trailing dots and blanks ("Quentaro
// Ltda." is kept as "Quentaro Ltda").
Text GroupFolderName();

// The shortcut file that makes `item` directly in `group_folder`.
ShortcutSettings ItemShortcut(const GroupItem& item, const Text& target_folder, const Text& group_folder);

// The shortcut's file name: the title without blanks around it, every
// character that Windows refuses in a file name (<>:"/\|?* and controls)
// replaced by "_", then ".lnk". The name can never leave its folder.
Text ShortcutFileName(const Text& title);
// The desktop shortcut's settings, the file in `desktop_folder`.
ShortcutSettings DesktopShortcut(const InstallValues& values, const Text& desktop_folder);

// Where and how the shell entries are made.
struct ShellEntryPlan {
  ShortcutScope scope = ShortcutScope::kCurrentUser;
  // Program Manager is asked first. Only the wizard asks it, and only for
  // the current user: it shows the group's window on the desktop, and it
  // keeps no group of all users.
  bool use_progman = true;
  // How long each Program Manager command is awaited.
  uint32_t progman_timeout_ms = 10000;
  // Told each shortcut file just before it is saved: the installation lists
  // it first, so that a run cut short while the file is written leaves no
  // shortcut its uninstaller does not know.
  std::function<void(const Text& file)> before_link;
};

// The scope the shortcuts go to: the one asked for (/ALLUSERS,
// /CURRENTUSER), else all users' when the program runs under the LocalSystem
// account (whose own Start menu and desktop nobody sees), else the current
// user's.
ShortcutScope ChooseShortcutScope(std::optional<ShortcutScope> asked, bool local_system);

// The group "Quentaro Ltda." and its items, with their status texts and
// messages. Returns the shortcut files made directly, for the uninstaller.
// A group whose folder cannot be made either way skips every item.
std::vector<Text> CreateProgramGroup(Messages& messages, ShellPlatform& shell, FileSystem& fs,
                                     const InstallValues& values, InstallOutcome& outcome,
                                     const ShellEntryPlan& plan);
// The shortcut on the desktop of the plan's scope; returns its file when it
// was saved. `before_link` as in ShellEntryPlan.
std::optional<Text> CreateDesktopShortcut(Messages& messages, ShellPlatform& shell, const InstallValues& values,
                                          InstallOutcome& outcome, ShortcutScope scope,
                                          const std::function<void(const Text& file)>& before_link = nullptr);

}  // namespace qs

#endif  // QS_ASSIST_SHELL_H_
