/*
 * Turns the installation's values into a Start menu group and a desktop shortcut, either by
 * commands to Program Manager or by shortcut files saved directly. CreateProgramGroup asks for the
 * group first; the answer fixes the scope and decides whether items are sent as commands at all.
 * GroupItems describes each item in both forms, a finished command line and the separate program
 * and arguments, so that an item refused as a command can still go through ItemShortcut and
 * SaveLink. A failed item is recorded in the InstallOutcome and the loop goes on to the next.
 */
#include "assist/shell.h"

#include "assist/record.h"
#include "assist/texts.h"

namespace qs {

using namespace texts;

namespace {

const char kCrLf[] = "\r\n";

// Takes an unsigned char because accented Windows-1252 letters lie above 127: as a signed char
// they would be negative, pass the `c < 32` test and be dropped from titles.
bool EndsDdeArgument(unsigned char c) { return c == '"' || c == '[' || c == ']' || c < 32 || c == 127; }

bool RefusedInFileName(unsigned char c) {
  return c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' ||
         c == '?' || c == '*';
}

Text Quoted(const Text& path) { return "\"" + path + "\""; }

// Sends one command and waits for Program Manager to carry it out; false
// when it does not fit the buffer, no Program Manager answers, or it does not
// acknowledge the command in time. The command and its answer go to the log.
bool Send(ShellPlatform& shell, StepLog& log, const Text& command, uint32_t timeout_ms) {
  // The log gets the command without its line end. For a command of nothing but CR and LF,
  // find_last_not_of gives npos, and npos + 1 wraps to 0, so the text shown is empty.
  const Text shown = command.substr(0, command.find_last_not_of("\r\n") + 1);
  // Tested before OpenProgman, so a command that is too long is refused without contacting Program
  // Manager.
  if (!FitsCommandBuffer(command)) {
    LogLine(log, kLogProgmanTooLong, {shown});
    return false;
  }
  if (!shell.OpenProgman()) {
    LogLine(log, kLogProgmanNoAnswer, {shown});
    return false;
  }
  const bool done = shell.Execute(command, timeout_ms);
  LogLine(log, done ? kLogProgmanDone : kLogProgmanRefused, {shown});
  return done;
}

}  // namespace

// Characters are dropped, not escaped: `Notas "A" [1]` becomes `"Notas A 1"`.
Text QuoteDdeArgument(const Text& text) {
  Text out = "\"";
  for (char c : text) {
    if (!EndsDdeArgument(static_cast<unsigned char>(c))) out += c;
  }
  return out + "\"";
}

Text CreateGroupCommand(const Text& group) { return "[CreateGroup(" + QuoteDdeArgument(group) + ")]" + kCrLf; }

// The fixed parts take 16 characters: 9 for "[AddItem(", 1 for the comma, 2 for the title's
// quotes, 2 for ")]" and 2 for CR LF. Of the 255 that fit, 239 are left for the command line and
// the title together. The command line goes in unfiltered, so the caller must have quoted it.
Text AddItemCommand(const Text& command_line, const Text& title) {
  return "[AddItem(" + command_line + "," + QuoteDdeArgument(title) + ")]" + kCrLf;
}

bool FitsCommandBuffer(const Text& command) { return command.size() < kCommandBufferSize; }

// Trimming comes last because the filling blanks can be recognised only in the unscrambled text.
Text SystemTitle(const Text& scrambled_record) {
  return TrimRightSpaces(
      ScrambleText(Columns(scrambled_record, RecordColumns::kTitleFirst, RecordColumns::kTitleLast)));
}

std::vector<GroupItem> GroupItems(FileSystem& fs, const InstallValues& values) {
  const Text& target = values.target_folder;
  const Text& name = values.system_name;
  const Text title = SystemTitle(values.config_record);
  auto item = [](const char* status, const Text& program, const Text& arguments, const Text& item_title, bool icon) {
    Text command_line = Quoted(program);
    // The separating space is added only with arguments, so a plain program gives just its quoted
    // path, while the maintenance item gives `"<target>\config.exe" <system name>`.
    if (!arguments.empty()) command_line += " " + arguments;
    return GroupItem{status, command_line, item_title, program, arguments, icon};
  };
  std::vector<GroupItem> items;
  items.push_back(item(kSystemItem, JoinPath(target, name + ".exe"), "", title, true));
  // Only the help file is looked for on disk; the three programs are listed whether or not they
  // exist.
  if (fs.FileExists(JoinPath(target, name + ".hlp"))) {
    items.push_back(item(kHelpItem, JoinPath(target, name + ".hlp"), "", kHelpPrefix + title, false));
  }
  items.push_back(item(kMaintenanceItem, JoinPath(target, "config.exe"), name, kMaintenancePrefix + title, true));
  items.push_back(item(kOrderingItem, JoinPath(target, "Ordem.exe"), "", kOrderingPrefix + title, true));
  return items;
}

Text GroupFolderName() {
  // Both characters are tested in each round, so a mixed tail such as ". ." goes whole. The empty
  // test must come first, since back() on an empty string is undefined.
  Text name = kGroupName;
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  return name;
}

ShortcutSettings ItemShortcut(const GroupItem& item, const Text& target_folder, const Text& group_folder) {
  ShortcutSettings link;
  link.description = item.title;
  link.arguments = item.arguments;
  link.path = item.program;
  link.working_folder = target_folder;
  // The help item is a document, so its link's icon setting keeps its default.
  if (item.has_icon) link.icon = item.program;
  link.file = JoinPath(group_folder, ShortcutFileName(item.title));
  return link;
}

Text ShortcutFileName(const Text& title) {
  Text name = TrimSpaces(title);
  for (char& c : name) {
    // A title "A/B: C" gives "A_B_ C.lnk". Titles that differ only in refused characters give the
    // same file name.
    if (RefusedInFileName(static_cast<unsigned char>(c))) c = '_';
  }
  return name + ".lnk";
}

ShortcutSettings DesktopShortcut(const InstallValues& values, const Text& desktop_folder) {
  const Text title = SystemTitle(values.config_record);
  ShortcutSettings link;
  link.description = title;
  link.arguments = "";
  link.path = JoinPath(values.target_folder, values.system_name + ".EXE");
  link.working_folder = values.target_folder;
  link.file = JoinPath(desktop_folder, ShortcutFileName(title));
  return link;
}

namespace {
// How long the wizard waits for the window of the group Program Manager made.
constexpr uint32_t kGroupWindowWaitMs = 3000;
}  // namespace

ShortcutScope ChooseShortcutScope(std::optional<ShortcutScope> asked, bool local_system) {
  if (asked) return *asked;
  return local_system ? ShortcutScope::kAllUsers : ShortcutScope::kCurrentUser;
}

namespace {

// Saves `link`; the system's reason when it was not saved.
std::optional<Text> SaveLink(ShellPlatform& shell, const ShortcutSettings& link) {
  // Both kinds of failure, a false return and a thrown Error, become a text here, so that one link
  // cannot break off the caller's loop. An empty optional means success.
  try {
    if (shell.SaveShortcut(link)) return std::nullopt;
    return Text(kShortcutNotSaved);
  } catch (const Error& e) {
    return Text(kShortcutNotSaved) + " (" + e.what() + ")";
  }
}

// The group's folder in the Start menu of `scope`, made when it is missing;
// empty when the shell names no Start menu or the folder cannot be made.
Text MakeGroupFolder(ShellPlatform& shell, FileSystem& fs, ShortcutScope scope) {
  const Text programs = shell.ProgramsFolder(scope);
  if (programs.empty()) return Text();
  const Text folder = JoinPath(programs, GroupFolderName());
  if (fs.DirExists(folder) && !fs.IsLink(folder)) return folder;
  return ForceDirectories(fs, folder) ? folder : Text();
}

}  // namespace

std::vector<Text> CreateProgramGroup(Messages& messages, ShellPlatform& shell, FileSystem& fs,
                                     const InstallValues& values, InstallOutcome& outcome,
                                     const ShellEntryPlan& plan) {
  StepLog& log = messages.Log();
  std::vector<Text> made;
  messages.ShowOccurrence(kCreatingGroup);
  // Without use_progman the && stops before Send, so nothing is sent or logged.
  const bool progman =
      plan.use_progman && Send(shell, log, CreateGroupCommand(kGroupName), plan.progman_timeout_ms);
  // The group's window would otherwise open over the wizard's next message.
  if (progman) shell.AwaitWindow(GroupFolderName(), kGroupWindowWaitMs);
  // Program Manager makes its group in the current user's Start menu; the
  // items it refuses go into the same folder, made only when one does.
  const ShortcutScope scope = progman ? ShortcutScope::kCurrentUser : plan.scope;
  // Three states: unset means not tried yet, an empty text means tried and failed, else the path.
  // A failure is remembered too, so later items do not try to make the folder again.
  std::optional<Text> group_folder;
  auto folder = [&]() -> const Text& {
    if (!group_folder) group_folder = MakeGroupFolder(shell, fs, scope);
    return *group_folder;
  };
  // The order of the test matters: folder() makes the folder, and must not run while Program
  // Manager has the group.
  if (!progman && folder().empty()) {
    log.Line(kLogGroupFolderNotMade);
    messages.ShowInformation(kCannotCreateGroup);
    outcome.Failed(InstallStep::kProgramGroup, kGroupName, kGroupFolderNotMade);
    return made;
  }
  if (!progman) LogLine(log, kLogGroupMade, {folder()});
  for (const GroupItem& item : GroupItems(fs, values)) {
    messages.ShowOccurrence(item.status);
    // An item made this way is not added to `made`, which holds only the files saved directly
    // below.
    if (progman && Send(shell, log, AddItemCommand(item.command_line, item.title), plan.progman_timeout_ms)) {
      LogLine(log, kLogItemMadeByProgman, {TrimRightSpaces(item.title)});
      continue;
    }
    // This reason stands only when Program Manager made the group, refused the item and the folder
    // could not be made; without Program Manager, a missing folder has already ended the method.
    std::optional<Text> error = Text(kGroupFolderNotMade);
    ShortcutSettings link;
    if (!folder().empty()) {
      link = ItemShortcut(item, values.target_folder, folder());
      if (plan.before_link) plan.before_link(link.file);
      error = SaveLink(shell, link);
    }
    if (!error) {
      LogLine(log, kLogItemMade, {link.file, item.command_line});
      made.push_back(link.file);
      continue;
    }
    messages.ShowInformation(kCannotCreateItem + item.title);
    outcome.Failed(InstallStep::kProgramGroup, TrimRightSpaces(item.title), *error);
  }
  return made;
}

std::optional<Text> CreateDesktopShortcut(Messages& messages, ShellPlatform& shell, const InstallValues& values,
                                          InstallOutcome& outcome, ShortcutScope scope,
                                          const std::function<void(const Text& file)>& before_link) {
  messages.ShowOccurrence(kCreatingShortcut);
  const ShortcutSettings link = DesktopShortcut(values, shell.DesktopFolder(scope));
  if (before_link) before_link(link.file);
  // A value here is the reason for the failure. It goes to the outcome only, with no message
  // shown, unlike a failed group item.
  if (std::optional<Text> error = SaveLink(shell, link)) {
    outcome.Failed(InstallStep::kDesktopShortcut, link.file, *error);
    return std::nullopt;
  }
  LogLine(messages.Log(), kLogShortcutMade, {link.file, link.path});
  return link.file;
}

}  // namespace qs
