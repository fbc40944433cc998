// Shell integration: the Program Manager group with the system's items and
// the shortcut on the user's desktop.
//
// This module builds every command, title, status text, message and shortcut
// setting; ShellPlatform carries them to the machine's shell (DDE to the
// Program Manager service, the COM shell-link object, the registry's desktop
// folder) and also starts programs through the shell. Group and item failures
// are told with ShowInformation and the installation goes on; only a shell-link
// object that cannot be made stops it (an exception for the wizard's general
// error report).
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

#include "assist/values.h"
#include "common/fs.h"
#include "common/messages.h"
#include "common/text.h"

namespace qs {

struct ShortcutSettings {
  Text description;
  Text arguments;
  Text path;            // the program the shortcut starts
  Text working_folder;
  Text file;            // where the .lnk file is saved
};

// A program started through the shell, held until it is no longer awaited.
class StartedProgram {
 public:
  virtual ~StartedProgram() = default;
};

class ShellPlatform {
 public:
  virtual ~ShellPlatform() = default;

  // Opens the DDE conversation with Program Manager (service and topic
  // "Progman") unless it is open already; it stays open until the platform
  // object goes. False when no server answers.
  virtual bool OpenProgman() = 0;
  // Sends `command` (without its terminating zero) as a DDE execute
  // transaction and returns without waiting for it to be carried out. True
  // when the transaction was handed to the server; false when no conversation
  // is open or the transaction cannot be started.
  virtual bool ExecuteAsync(const Text& command) = 0;

  // Creates a shell-link object, gives it the settings and saves it to
  // `link.file` without making that its current file. Throws
  // std::runtime_error with the system's text when the object or its
  // interfaces cannot be had; failures of the setters and of the save are not
  // reported.
  virtual void SaveShortcut(const ShortcutSettings& link) = 0;
  // The user's desktop folder: the "Desktop" value under the current user's
  // Explorer "Shell Folders" key, read without write access, or the shell's
  // own desktop folder when the value is missing. Empty when neither is known.
  virtual Text DesktopFolder() = 0;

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

// The texts of this module (Windows-1252).
namespace shell_text {
inline constexpr char kGroupName[] = "Quentaro Ltda.";
inline constexpr char kCreatingGroup[] = "Criando o grupo Quentaro";
inline constexpr char kCannotCreateGroup[] = "N\xE3o posso criar o grupo Quentaro Ltda.";
inline constexpr char kCannotCreateItem[] = "N\xE3o posso criar o item ";  // + the item's title
inline constexpr char kCreatingShortcut[] = "Criando o atalho em seu desktop";
inline constexpr char kSystemItem[] = "Criando item do sistema";
inline constexpr char kHelpItem[] = "Criando item de ajuda do sistema";
inline constexpr char kMaintenanceItem[] = "Criando item de manuten\xE7\xE3o do sistema";
inline constexpr char kOrderingItem[] = "Criando item de ordena\xE7\xE3o de arquivos";
inline constexpr char kHelpPrefix[] = "Ajuda de ";
inline constexpr char kMaintenancePrefix[] = "Manuten\xE7\xE3o ";
inline constexpr char kOrderingPrefix[] = "Ordena\xE7\xE3o ";
}  // namespace shell_text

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
void CreateProgramGroup(Messages& messages, ShellPlatform& shell, FileSystem& fs, const InstallValues& values);
// The shortcut on the desktop; throws when the shell-link object cannot be made.
void CreateDesktopShortcut(Messages& messages, ShellPlatform& shell, const InstallValues& values);

}  // namespace qs

#endif  // QS_ASSIST_SHELL_H_
