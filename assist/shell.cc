#include "assist/shell.h"

#include "assist/record.h"

namespace qs {

using namespace texts;

namespace {

const char kCrLf[] = "\r\n";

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
  const Text shown = command.substr(0, command.find_last_not_of("\r\n") + 1);
  if (!FitsCommandBuffer(command)) {
    log.Line("Program Manager: " + shown + ": comando longo demais, n\xE3o enviado");
    return false;
  }
  if (!shell.OpenProgman()) {
    log.Line("Program Manager: " + shown + ": o Program Manager n\xE3o respondeu");
    return false;
  }
  const bool done = shell.Execute(command, timeout_ms);
  log.Line("Program Manager: " + shown + (done ? ": executado" : ": recusado ou sem resposta"));
  return done;
}

}  // namespace

Text QuoteDdeArgument(const Text& text) {
  Text out = "\"";
  for (char c : text) {
    if (!EndsDdeArgument(static_cast<unsigned char>(c))) out += c;
  }
  return out + "\"";
}

Text CreateGroupCommand(const Text& group) { return "[CreateGroup(" + QuoteDdeArgument(group) + ")]" + kCrLf; }

Text AddItemCommand(const Text& command_line, const Text& title) {
  return "[AddItem(" + command_line + "," + QuoteDdeArgument(title) + ")]" + kCrLf;
}

bool FitsCommandBuffer(const Text& command) { return command.size() < kCommandBufferSize; }

Text SystemTitle(const Text& scrambled_record) {
  return ScrambleText(Columns(scrambled_record, RecordColumns::kTitleFirst, RecordColumns::kTitleLast));
}

std::vector<GroupItem> GroupItems(FileSystem& fs, const InstallValues& values) {
  const Text& target = values.target_folder;
  const Text& name = values.system_name;
  std::vector<GroupItem> items;
  items.push_back({kSystemItem, Quoted(JoinPath(target, name + ".exe")), SystemTitle(values.config_record)});
  if (fs.FileExists(JoinPath(target, name + ".hlp"))) {
    items.push_back({kHelpItem, Quoted(JoinPath(target, name + ".hlp")),
                     kHelpPrefix + SystemTitle(values.config_record)});
  }
  items.push_back({kMaintenanceItem, Quoted(JoinPath(target, "config.exe")) + " " + name,
                   kMaintenancePrefix + SystemTitle(values.config_record)});
  items.push_back({kOrderingItem, Quoted(JoinPath(target, "Ordem.exe")), kOrderingPrefix + SystemTitle(values.config_record)});
  return items;
}

Text ShortcutFileName(const Text& title) {
  Text name = TrimSpaces(title);
  for (char& c : name) {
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

void CreateProgramGroup(Messages& messages, ShellPlatform& shell, FileSystem& fs, const InstallValues& values,
                        InstallOutcome& outcome, uint32_t timeout_ms) {
  messages.ShowOccurrence(kCreatingGroup);
  if (!Send(shell, messages.Log(), CreateGroupCommand(kGroupName), timeout_ms)) {
    messages.ShowInformation(kCannotCreateGroup);
    outcome.Failed(InstallStep::kProgramGroup, kGroupName, kProgmanRefused);
    return;
  }
  for (const GroupItem& item : GroupItems(fs, values)) {
    messages.ShowOccurrence(item.status);
    if (!Send(shell, messages.Log(), AddItemCommand(item.command_line, item.title), timeout_ms)) {
      messages.ShowInformation(kCannotCreateItem + item.title);
      outcome.Failed(InstallStep::kProgramGroup, TrimRightSpaces(item.title), kProgmanRefused);
    }
  }
}

void CreateDesktopShortcut(Messages& messages, ShellPlatform& shell, const InstallValues& values,
                           InstallOutcome& outcome) {
  messages.ShowOccurrence(kCreatingShortcut);
  const ShortcutSettings link = DesktopShortcut(values, shell.DesktopFolder());
  try {
    if (shell.SaveShortcut(link)) {
      messages.Log().Line("Atalho: " + link.file + " -> " + link.path);
    } else {
      outcome.Failed(InstallStep::kDesktopShortcut, link.file, kShortcutNotSaved);
    }
  } catch (const Error& e) {
    outcome.Failed(InstallStep::kDesktopShortcut, link.file, Text(kShortcutNotSaved) + " (" + e.what() + ")");
  }
}

}  // namespace qs
