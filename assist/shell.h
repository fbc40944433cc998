// Shell integration: the Program Manager group with the system's items and
// the shortcut on the user's desktop.
//
// This module builds every command, title, status text, message and shortcut
// setting; ShellPlatform (common/shell_platform.h) carries them to the machine's shell (DDE to the
// Program Manager service, the COM shell-link object, the registry's desktop
// folder) and also starts programs through the shell. Each command is awaited
// and Program Manager's acknowledgement checked; a group or item that is not
// made, and a shortcut that is not saved (or whose shell-link object cannot
// be had), are told with ShowInformation (group and items) and recorded in
// the run's outcome, and the installation goes on.
//
// Group names and titles come from the installation set, so each is sent as
// one quoted argument from which every character that could end the argument
// or the command is dropped; a command that does not fit the 256-byte command
// buffer is not sent and counts as failed.
#ifndef QS_ASSIST_SHELL_H_
#define QS_ASSIST_SHELL_H_

#include <cstdint>
#include <memory>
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

// The system's title: columns 66-105 of the (scrambled) record, unscrambled,
// 40 characters with their trailing blanks.
Text SystemTitle(const Text& scrambled_record);

struct GroupItem {
  Text status;        // shown before the item is made
  Text command_line;  // first argument of AddItem
  Text title;         // second argument, unquoted
};
// The group's items in the order they are added: the system, its help file
// (only when <TargetFolder>\<SystemName>.hlp exists), the maintenance program
// with the system's name as its argument, the ordering tool.
std::vector<GroupItem> GroupItems(FileSystem& fs, const InstallValues& values);

// The shortcut's file name: the title without blanks around it, every
// character that Windows refuses in a file name (<>:"/\|?* and controls)
// replaced by "_", then ".lnk". The name can never leave its folder.
Text ShortcutFileName(const Text& title);
// The desktop shortcut's settings, the file in `desktop_folder`.
ShortcutSettings DesktopShortcut(const InstallValues& values, const Text& desktop_folder);

// The group "Quentaro Ltda." and its items, with their status texts and
// messages. A group that cannot be made skips every item.
// Each command is awaited up to `timeout_ms`.
void CreateProgramGroup(Messages& messages, ShellPlatform& shell, FileSystem& fs, const InstallValues& values,
                        InstallOutcome& outcome, uint32_t timeout_ms);
// The shortcut on the desktop.
void CreateDesktopShortcut(Messages& messages, ShellPlatform& shell, const InstallValues& values,
                           InstallOutcome& outcome);

}  // namespace qs

#endif  // QS_ASSIST_SHELL_H_
