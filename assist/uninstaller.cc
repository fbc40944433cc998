#include "assist/uninstaller.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "assist/journal.h"
#include "assist/record.h"
#include "assist/run_mode.h"
#include "assist/shell.h"
#include "assist/texts.h"
#include "assist/uninstall_entry.h"
#include "assist/uninstall_plan.h"

namespace qs {

using namespace texts;

namespace {

Text WithoutTrailingSeparators(Text path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

bool SameFolder(const Text& a, const Text& b) {
  return WindowsUpperCase(WithoutTrailingSeparators(a)) == WindowsUpperCase(WithoutTrailingSeparators(b));
}

bool EndsWithLnk(const Text& name) {
  return name.size() > 4 && WindowsUpperCase(name.substr(name.size() - 4)) == ".LNK";
}

// The run's questions and boxes as the look at the open programs asks
// them; its lines go into the uninstaller's log.
class UninstallHost final : public InstallHost {
 public:
  explicit UninstallHost(UninstallRun& run) : run_(run) {}
  bool AskConfirmation(const Text& text, const Text& caption) override {
    return run_.messages.AskConfirmation(text, caption);
  }
  bool AsksQuestions() const override { return qs::AsksQuestions(run_.options); }
  void ShowInformation(const Text& text) override { run_.messages.ShowInformation(text); }
  void ShowOccurrence(const Text& text) override { run_.messages.ShowOccurrence(text); }
  void ProcessMessages() override { run_.messages.ProcessMessages(); }
  StepLog& Log() override { return run_.log; }
  OpenProgramsChoice AskOpenPrograms(const Text& text) override { return run_.messages.AskOpenPrograms(text); }
  void DisableNavigation() override {}

 private:
  UninstallRun& run_;
};

class Uninstall {
 public:
  Uninstall(UninstallRun& run, const Text& target)
      : run_(run), target_(target), folder_(run.uninstall_folder.empty() ? target : run.uninstall_folder) {
    outcome_.on_failure = [&log = run_.log](const StepFailure& failure) { log.Failure(failure); };
  }

  UninstallResult Go() {
    InstallLog& log = run_.log;
    LogLine(log, kLogSystemFolder, {target_});
    auto read = ReadFileList(run_.fs, folder_);
    system_ = FindInstalledSystem(run_.fs, run_.registry, target_);
    LogLine(log, kLogSystem, {system_.system_name, system_.title});
    // An installation cut short left its record: what is in the folder is
    // half the previous installation and half a new one, until a new run of
    // the installation puts the previous one back.
    JournalState pending;
    JournalError refused;
    if (ReadJournal(run_.fs, target_, pending, refused) != JournalRead::kNone) {
      return End(Fail(InstallStep::kReadRecord, JoinPath(target_, kJournalName), kPendingInstallation), true);
    }
    if (auto* error = std::get_if<FileListError>(&read)) {
      Text reason = error->reason;
      if (error->line > 0) reason = FillPlaceholders(kFileListErrorAtLine, {reason, std::to_string(error->line)});
      return End(Fail(InstallStep::kReadRecord, JoinPath(folder_, kFileListName), reason), true);
    }
    const FileList& list = std::get<FileList>(read);
    LogLine(log, kLogFileListRead, {std::to_string(list.files().size())});

    // In /SILENT and /VERYSILENT the command line is the answer. Without
    // them the user is asked; with /SUPPRESSMSGBOXES alone nobody can be,
    // and the question takes its safe answer: nothing is removed.
    if (ShowsWizardPages(run_.options)) {
      const Text question = FillPlaceholders(kAskUninstall, {system_.title});
      const bool asked = AsksQuestions(run_.options);
      const bool yes = asked && run_.messages.AskConfirmation(question, kUninstallCaption);
      LogLine(log, yes ? kLogUninstallYes : asked ? kLogUninstallNo : kLogUninstallNotAsked, {question});
      if (!yes) {
        outcome_.Cancelled();
        return End({}, false);
      }
    }
    // Nothing goes while a program of the system runs from the folder.
    if (!SettleOpenPrograms()) return EndWithProgramsOpen();
    outcome_.ChangesStarted();

    RemoveShellItems(list);

    UninstallPlan plan = PlanUninstall(run_.fs, target_, list);
    // The uninstaller cannot remove its own file while it runs: it goes
    // with the folder once the program has ended.
    const Text self = WindowsUpperCase(kUninstallerName);
    std::erase_if(plan.remove, [&self](const Text& path) { return WindowsUpperCase(path) == self; });
    std::vector<UninstallFailure> removal = RemoveListedFiles(run_.fs, target_, plan);
    for (const Text& path : plan.remove) {
      const bool failed = std::any_of(removal.begin(), removal.end(),
                                      [&path](const UninstallFailure& f) { return f.path == path; });
      if (!failed) LogLine(log, kLogFileRemoved, {JoinPath(target_, path)});
    }
    for (const UninstallFailure& failure : removal) {
      Fail(InstallStep::kUninstallData, JoinPath(target_, failure.path), failure.reason);
    }
    for (const Text& path : plan.changed) LogLine(log, kLogKeptChanged, {path});
    for (const Text& path : plan.kept) LogLine(log, kLogKeptCreated, {path});
    for (const Text& folder : plan.folders) {
      // The folder of the running uninstaller goes after it ended.
      if (folder.empty() && SameFolder(folder_, target_)) continue;
      const Text path = folder.empty() ? target_ : JoinPath(target_, folder);
      // A linked folder is the user's: it stays.
      if (run_.fs.DirExists(path) && !run_.fs.IsLink(path) && run_.fs.RemoveDir(path)) {
        LogLine(log, kLogFolderRemoved, {path});
      }
    }

    // With a file left that the list still names, the entry and the
    // uninstaller stay for a second run. Otherwise the entry goes, then the
    // list, the plan of a run cut short: the last thing removed.
    bool complete = false;
    if (!removal.empty()) {
      log.Line(kLogKeptForAnotherRun);
    } else if (RemoveRegistryEntry()) {
      complete = RemoveFileList(removal);
    }

    std::vector<UninstallFailure> shown = removal;
    for (const StepFailure& failure : outcome_.failures()) {
      if (failure.step != InstallStep::kUninstallData) shown.push_back({failure.subject, failure.subject + ": " + failure.error});
    }
    Text message = UninstallMessage(plan, shown, target_);
    if (!outcome_.closed_programs.empty()) (message += "\r\n\r\n") += outcome_.closed_programs;
    if (ShowsMessageBoxes(run_.options)) run_.messages.ShowInformation(message);
    UninstallResult result = End({}, false);
    result.remove_uninstaller = complete;
    return result;
  }

 private:
  StepFailure Fail(InstallStep step, const Text& subject, const Text& error) {
    outcome_.Failed(step, subject, error);
    return {step, subject, error};
  }

  // The programs that run from the folder closed, or the run ends.
  bool SettleOpenPrograms() {
    if (run_.open_programs == nullptr || !run_.fs.DirExists(target_)) return true;
    OpenProgramsPolicy policy = run_.open_programs_policy;
    policy.texts = &kUninstallOpenPrograms;
    policy.passed_over = JoinPath(target_, kUninstallerName);
    UninstallHost host(run_);
    return qs::SettleOpenPrograms(*run_.open_programs, host, outcome_, target_, policy);
  }

  // The end of a run that found programs open: a cancel of the dialog (2),
  // or programs that did not close (3), each named in the log and the box.
  UninstallResult EndWithProgramsOpen() {
    if (!outcome_.cancelled() && ShowsMessageBoxes(run_.options)) {
      Text message = kUninstallProgramsOpen;
      for (const StepFailure& failure : outcome_.failures()) message += "\r\n- " + failure.subject + ": " + failure.error;
      run_.messages.ShowInformation(message);
    }
    return End({}, false);
  }

  // The list, once everything it names is gone; a failure is added to
  // `failures`.
  bool RemoveFileList(std::vector<UninstallFailure>& failures) {
    const Text list = JoinPath(folder_, kFileListName);
    // What is left of the list written again after the commit and cut
    // short is the installation's own.
    const Text fresh = list + ".new";
    if (run_.fs.FileExists(fresh) && !run_.fs.IsLink(fresh)) run_.fs.RemoveFile(fresh);
    if (!run_.fs.FileExists(list) || run_.fs.RemoveFile(list)) return true;
    failures.push_back({kFileListName, kCannotDeleteFile + list});
    Fail(InstallStep::kUninstallData, list, kCannotDeleteFile + list);
    return false;
  }

  // The last lines of the log; `show` puts the failure into a box (when
  // boxes are shown).
  UninstallResult End(const StepFailure& failure, bool show) {
    if (show && ShowsMessageBoxes(run_.options)) run_.messages.ShowInformation(failure.subject + ": " + failure.error);
    const ExitCode code = outcome_.exit_code();
    LogRunEnd(run_.log, UninstallExitCodeMeaning(code), code);
    UninstallResult result;
    result.exit_code = code;
    return result;
  }

  // The Program Manager items and the desktop shortcuts that start a program
  // of the target folder, wherever the installation made them (the list
  // names those it made itself; Program Manager's own and those of an older
  // list are looked for in the current user's and all users' Start menu and
  // desktop); a group's folder when it is left empty. Items of other systems
  // in the same group stay, and so does a shortcut of the same name that the
  // user pointed elsewhere.
  void RemoveShellItems(const FileList& list) {
    FileSystem& fs = run_.fs;
    std::vector<Text> groups;
    auto note_group = [&groups](const Text& folder) {
      for (const Text& known : groups) {
        if (WindowsUpperCase(known) == WindowsUpperCase(folder)) return;
      }
      groups.push_back(folder);
    };
    for (const Text& link : list.shortcuts()) {
      const Text folder = DirPart(link);
      if (WindowsUpperCase(FileNamePart(folder)) == WindowsUpperCase(GroupFolderName())) {
        note_group(folder);
        RemoveShortcut(link, InstallStep::kProgramGroup, kLogGroupItemRemoved, true);
      } else {
        RemoveShortcut(link, InstallStep::kDesktopShortcut, kLogShortcutRemoved, true);
      }
    }
    for (ShortcutScope scope : {ShortcutScope::kCurrentUser, ShortcutScope::kAllUsers}) {
      const Text programs = run_.shell.ProgramsFolder(scope);
      if (!programs.empty()) note_group(JoinPath(programs, GroupFolderName()));
    }
    for (const Text& group : groups) {
      if (!fs.DirExists(group) || fs.IsLink(group)) continue;
      for (const DirEntry& entry : fs.List(group)) {
        if (entry.is_dir || !EndsWithLnk(entry.name)) continue;
        RemoveShortcut(JoinPath(group, entry.name), InstallStep::kProgramGroup, kLogGroupItemRemoved);
      }
      if (!fs.List(group).empty()) {
        LogLine(run_.log, kLogGroupKept, {group});
      } else if (Status removed = fs.RemoveDir(group)) {
        LogLine(run_.log, kLogGroupRemoved, {group});
      } else {
        Fail(InstallStep::kProgramGroup, group, FailureText(group, removed));
      }
    }
    for (ShortcutScope scope : {ShortcutScope::kCurrentUser, ShortcutScope::kAllUsers}) {
      const Text desktop = run_.shell.DesktopFolder(scope);
      if (desktop.empty()) continue;
      const Text link = JoinPath(desktop, ShortcutFileName(system_.title));
      if (!fs.FileExists(link)) continue;
      if (PathBelow(target_, run_.shell.ShortcutTarget(link)).empty()) {
        LogLine(run_.log, kLogShortcutKept, {link});
        continue;
      }
      RemoveShortcut(link, InstallStep::kDesktopShortcut, kLogShortcutRemoved);
    }
  }

  // Removes the shortcut `link` when it is there and starts a program of the
  // target folder. A `listed` one that cannot be read at all was being saved
  // when the installation was cut short: it goes too.
  void RemoveShortcut(const Text& link, InstallStep step, const char* done, bool listed = false) {
    FileSystem& fs = run_.fs;
    if (!fs.FileExists(link) || fs.IsLink(link)) return;
    const Text starts = run_.shell.ShortcutTarget(link);
    if (PathBelow(target_, starts).empty() && !(listed && starts.empty())) return;
    if (Status removed = fs.RemoveFile(link)) {
      LogLine(run_.log, done, {link});
    } else {
      Fail(step, link, FailureText(link, removed));
    }
  }

  // The system's key, under HKLM or HKCU, when it is this folder's; false
  // when it could not be removed.
  bool RemoveRegistryEntry() {
    bool removed = true;
    const Text key = UninstallKeyPath("Quentaro " + system_.system_name);
    for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
      if (!run_.registry.KeyExists(root, key)) continue;
      const auto location = run_.registry.ReadText(root, key, "InstallLocation");
      if (location && !SameFolder(*location, target_)) {
        LogLine(run_.log, kLogEntryKept, {*location, RootName(root), key});
        continue;
      }
      if (auto error = run_.registry.RemoveKey(root, key)) {
        Fail(InstallStep::kUninstallEntry, error->key, error->text);
        removed = false;
      } else {
        LogLine(run_.log, kLogEntryRemoved, {RootName(root), key});
      }
    }
    return removed;
  }

  // The system's text for a failed removal, or the program's own.
  static Text FailureText(const Text& path, const Status& failure) {
    return failure.text().empty() ? kCannotDelete + path : failure.text();
  }

  UninstallRun& run_;
  const Text target_;
  const Text folder_;  // the uninstaller's and its list's
  InstalledSystem system_;
  InstallOutcome outcome_;
};

}  // namespace

Text UninstallLogName(const Text& system_name, const LocalTime& t) {
  // The installer's name for its log, with the program's name in front.
  const Text setup = DefaultLogName(system_name, t);
  return "Desinstalar" + setup.substr(setup.find(' '));
}

InstalledSystem FindInstalledSystem(FileSystem& fs, RegistryWriter& registry, const Text& target) {
  InstalledSystem system;
  system.target = target;
  Text record;
  try {
    record = ReadConfigRecord(fs, JoinPath(target, kRecordFileName));
  } catch (const RecordError&) {
    record.clear();
  }
  auto clean = [](Text text) {
    for (char& c : text) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return TrimSpaces(text);
  };
  if (!record.empty()) {
    system.config_record = ScrambleText(record);
    system.system_name = clean(Columns(record, RecordColumns::kSystemFirst, RecordColumns::kSystemLast));
    system.title = clean(Columns(record, RecordColumns::kTitleFirst, RecordColumns::kTitleLast));
  }
  if (system.system_name.empty()) system.system_name = FileNamePart(WithoutTrailingSeparators(target));
  if (system.title.empty()) {
    const Text key = UninstallKeyPath("Quentaro " + system.system_name);
    for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
      if (auto name = registry.ReadText(root, key, "DisplayName"); name && !name->empty()) {
        system.title = clean(*name);
        break;
      }
    }
  }
  if (system.title.empty()) system.title = system.system_name;
  return system;
}

Text UninstallTarget(FileSystem& fs, const Text& folder) {
  auto read = ReadFileList(fs, folder);
  const FileList* list = std::get_if<FileList>(&read);
  if (list == nullptr || list->target().empty()) return folder;
  const Text& target = list->target();
  const Text expected = target.substr(0, 3) + "Quentaro\\" + FileNamePart(WithoutTrailingSeparators(folder));
  return SameFolder(target, expected) ? target : folder;
}

UninstallResult RunUninstall(UninstallRun& run, const Text& target) { return Uninstall(run, target).Go(); }

}  // namespace qs
