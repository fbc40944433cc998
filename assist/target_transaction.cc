#include "assist/target_transaction.h"

#include <algorithm>
#include <memory>
#include <string>
#include <set>
#include <utility>

#include "assist/texts.h"
#include "assist/uninstall_plan.h"

namespace qs {

using namespace texts;

Text Explained(const Text& text, const Text& why) { return why.empty() ? text : text + " (" + why + ")"; }

void InstallRun::Status(const Text& text) {
  if (window_gone) return;
  InstallHost& shown = window != nullptr ? *window : *host;
  shown.ShowOccurrence(text);
  if (shown.WindowGone()) {
    // Closed while it was being undone: the undoing goes on unseen.
    window_gone = true;
    outcome->Cancelled();
  }
}

void InstallRun::Fail(InstallStep step, const Text& subject, const Text& error) {
  outcome->Failed(step, subject, error);
}

bool PutBackFile(FileSystem& fs, StepLog& log, const Text& from, const Text& to) {
  const Status moved = fs.ReplaceFile(from, to);
  if (moved) {
    LogLine(log, kLogFilePutBack, {to});
    return true;
  }
  LogLine(log, kLogFileNotPutBackStillIn, {to, Explained(Text(), moved.text()), from});
  return false;
}

bool TargetTransaction::Note(Fact fact, const Text& value, const Text& subject) {
  const Status noted = journal_.Note(fact, value);
  if (noted) return true;
  run_.Fail(InstallStep::kPrepareTarget, subject, Explained(kJournalNotWritten, noted.text()));
  return false;
}

bool TargetTransaction::Prepare(InstallationRecord& record) {
  const Text& target = target_;
  // A link on the target's path, or in place of its "intl", would take the
  // installation's writes and removals elsewhere.
  for (Text f = target; f.size() > 3; f = DirPart(f)) {
    if (fs_.IsLink(f)) {
      run_.Fail(InstallStep::kPrepareTarget, f, kLinkRefused);
      return false;
    }
    if (DirPart(f).size() >= f.size()) break;
  }
  if (fs_.IsLink(JoinPath(target, kIntlFolder))) {
    run_.Fail(InstallStep::kPrepareTarget, JoinPath(target, kIntlFolder), kLinkRefused);
    return false;
  }
  run_.outcome->ChangesStarted();
  if (!fs_.DirExists(target)) {
    run_.host->ShowOccurrence(kCreatingFolder + target);
    // Each missing folder of the path, outermost first: ours to remove. The
    // record lives in the innermost, so it is written once they stand.
    std::vector<Text> missing;
    for (Text f = target; f.size() > 3 && !fs_.DirExists(f); f = DirPart(f)) {
      missing.insert(missing.begin(), f);
      if (DirPart(f).size() >= f.size()) break;
    }
    std::vector<Text> made_here;
    for (const Text& f : missing) {
      if (Status made = fs_.CreateDir(f); !made) {
        // Another installation (of another system, say "C:\Quentaro") may
        // have made it meanwhile: it stands, and is not ours to remove.
        if (fs_.DirExists(f) && !fs_.IsLink(f)) continue;
        run_.Fail(InstallStep::kPrepareTarget, f, Explained(kFolderNotCreated, made.text()));
        return false;
      }
      unrecorded_folders_.push_back(f);
      made_here.push_back(f);
    }
    std::vector<std::pair<Fact, Text>> facts;
    for (const Text& f : made_here) facts.emplace_back(Fact::kCreatedFolder, f);
    if (Status begun = journal_.Begin(facts); !begun) {
      run_.Fail(InstallStep::kPrepareTarget, journal_.Path(), Explained(kJournalNotWritten, begun.text()));
      return false;
    }
    unrecorded_folders_.clear();
  } else if (!SetAsidePreviousFiles(record)) {
    return false;
  }
  const Text intl = JoinPath(target, kIntlFolder);
  if (!fs_.DirExists(intl)) {
    if (!Note(Fact::kCreatedIntl, kFactYes, journal_.Path())) return false;
    if (Status made = fs_.CreateDir(intl); !made) {
      run_.Fail(InstallStep::kPrepareTarget, intl, Explained(kFolderNotCreated, made.text()));
      return false;
    }
  }
  return true;
}

bool TargetTransaction::SetAside(const Text& relative, Fact fact) {
  const Text aside = JoinPath(target_, journal_.state().aside);
  if (!Note(fact, relative, JoinPath(target_, relative))) return false;
  for (size_t cut = relative.find('\\'); cut != Text::npos; cut = relative.find('\\', cut + 1)) {
    const Text folder = JoinPath(aside, relative.substr(0, cut));
    if (!fs_.DirExists(folder)) fs_.CreateDir(folder);
  }
  run_.Status(kSettingAside + relative);
  if (!fs_.ReplaceFile(JoinPath(target_, relative), JoinPath(aside, relative))) {
    // A file in use (the system is running) or protected: nothing is
    // installed over it; what was moved goes back.
    run_.Fail(InstallStep::kPrepareTarget, JoinPath(target_, relative), kFileInUse);
    return false;
  }
  return true;
}

bool TargetTransaction::SetAsidePreviousFiles(InstallationRecord& record) {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  // The logs that earlier installations left stay where they are, carried
  // into the new installation's list: nothing writes over them, and the
  // uninstaller removes them with the rest.
  for (const DirEntry& entry : fs_.List(target)) {
    if (entry.is_dir || !entry.name_fits || !IsLogCopyName(entry.name)) continue;
    const Text path = JoinPath(target, entry.name);
    if (fs_.FileExists(path) && !fs_.IsLink(path)) record.Written(path);
  }
  // What an installation wrote, by the previous list (the list with it):
  // set aside, to go at the commit when it is still as written, to be kept
  // when the customer changed it. Without a readable list no file is known
  // to be an installation's: each stays where it is unless the new
  // installation writes over it.
  std::vector<std::pair<Text, Fact>> moving;
  auto listed = ReadInstallationList(fs_, target, uninstall_folder);
  if (const FileList* list = std::get_if<FileList>(&listed)) {
    for (const InstalledFile& file : list->files()) {
      const Text path = JoinPath(target, file.path);
      if (IsLogCopyName(file.path) || WindowsUpperCase(file.path) == WindowsUpperCase(kJournalName)) continue;
      // A link stays where it stands: moving it may move what it points at;
      // so does a file reached through a linked folder.
      if (ReachedThroughLink(fs_, target, file.path)) {
        LogLine(log, kLogLinkKept, {path});
        continue;
      }
      if (!fs_.FileExists(path) || fs_.DirExists(path)) continue;
      std::unique_ptr<File> f = fs_.OpenRead(path, Share::kReadWrite);
      const int64_t size = f ? f->Size() : -1;
      f.reset();
      const bool as_written = StillAsWritten(file, size, fs_.FileAge(path));
      moving.emplace_back(file.path, as_written ? Fact::kSetAside : Fact::kSetAsideKept);
    }
  }
  const Text list_path = JoinPath(target, kFileListName);
  if (fs_.FileExists(list_path) && !fs_.IsLink(list_path)) moving.emplace_back(kFileListName, Fact::kSetAside);
  // The record names the folder before it is made; the folder is one the
  // installation makes itself, under a name nothing stands under (a link
  // there is passed over, never used).
  Text aside;
  for (int n = 1; aside.empty() && n <= 100; ++n) {
    const Text name = kSetAsideFolder + (n == 1 ? Text() : " (" + std::to_string(n) + ")");
    if (fs_.NameTaken(JoinPath(target, name))) continue;
    aside = name;
  }
  if (aside.empty()) {
    run_.Fail(InstallStep::kPrepareTarget, JoinPath(target, kSetAsideFolder), kFolderNotCreated);
    return false;
  }
  if (Status begun = journal_.Begin({{Fact::kAsideFolder, aside}}); !begun) {
    run_.Fail(InstallStep::kPrepareTarget, journal_.Path(), Explained(kJournalNotWritten, begun.text()));
    return false;
  }
  const Text aside_path = JoinPath(target, aside);
  if (!fs_.CreateDir(aside_path) || !fs_.DirExists(aside_path) || fs_.IsLink(aside_path)) {
    run_.Fail(InstallStep::kPrepareTarget, aside_path, kFolderNotCreated);
    return false;
  }
  for (const auto& [relative, fact] : moving) {
    if (!SetAside(relative, fact)) return false;
  }
  return true;
}

bool TargetTransaction::WillWrite(const Text& file) { return WillWrite(std::vector<Text>{file}); }

bool TargetTransaction::WillWrite(const std::vector<Text>& files) {
  const JournalState& state = journal_.state();
  std::vector<std::pair<Fact, Text>> facts;
  std::set<Text> seen;
  for (const Text& file : files) {
    const Text relative = PathBelow(target_, file);
    if (relative.empty() || Wrote(state, relative) || !seen.insert(WindowsUpperCase(relative)).second) continue;
    // What stands under the name and is no installation's: kept whole, put
    // back if the installation is taken back, kept at the commit.
    if (!state.aside.empty() && fs_.FileExists(file) && !fs_.DirExists(file) && !fs_.IsLink(file) &&
        !NamesFile(state.set_aside, relative) && !SetAside(relative, Fact::kSetAsideKept)) {
      return false;
    }
    facts.emplace_back(Fact::kWritten, relative);
  }
  if (facts.empty()) return true;
  const Status noted = journal_.Note(facts);
  if (noted) return true;
  run_.Fail(InstallStep::kPrepareTarget, JoinPath(target_, facts.front().second),
            Explained(kJournalNotWritten, noted.text()));
  return false;
}

std::vector<Text> TargetTransaction::CustomerFiles() const { return journal_.state().customers; }

bool TargetTransaction::KeepCustomerFiles(const Clock& clock) {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  InstallOutcome& outcome = *run_.outcome;
  const Text aside = JoinPath(target, journal_.state().aside);
  // "yyyy-mm-dd hh.mm": the log's timestamp to the minute, with a dot that
  // a folder's name may hold.
  Text stamp = FormatTimestamp(clock()).substr(0, 16);
  stamp[13] = '.';
  Text keep;
  for (int n = 1; keep.empty() && n <= 100; ++n) {
    const Text name = kKeptFolder + stamp + (n == 1 ? Text() : " (" + std::to_string(n) + ")");
    if (fs_.NameTaken(JoinPath(target, name))) continue;
    keep = JoinPath(target, name);
    if (!journal_.Note(Fact::kKeepFolder, name) || !fs_.CreateDir(keep)) keep.clear();
  }
  if (keep.empty() || !fs_.DirExists(keep) || fs_.IsLink(keep)) {
    LogLine(log, kLogKeptFolderNotMade, {aside});
    outcome.kept_folder = aside;
    return false;
  }
  for (const Text& name : CustomerFiles()) {
    run_.Status(kKeepingFile + name);
    for (size_t cut = name.find('\\'); cut != Text::npos; cut = name.find('\\', cut + 1)) {
      if (!fs_.DirExists(JoinPath(keep, name.substr(0, cut)))) fs_.CreateDir(JoinPath(keep, name.substr(0, cut)));
    }
    if (Status moved = fs_.ReplaceFile(JoinPath(aside, name), JoinPath(keep, name))) {
      LogLine(log, kLogFileKept, {JoinPath(keep, name)});
      outcome.kept_files.push_back(name);
    } else {
      // It stays with the previous installation's files, which then stay too.
      log.Line(Explained(FillPlaceholders(kLogFileNotKept, {JoinPath(aside, name)}), moved.text()));
      outcome.kept_folder = aside;
      return false;
    }
  }
  outcome.kept_folder = keep;
  log.Line(kKeptPrevious + keep);
  return true;
}

void TargetTransaction::Commit(const Clock& clock) {
  const JournalState& state = journal_.state();
  if (!state.aside.empty() && !CustomerFiles().empty() && !KeepCustomerFiles(clock)) {
    // Nothing of the customer's may go: the set-aside folder stays whole.
    journal_.Remove();
    return;
  }
  // A commit that cannot be recorded is made all the same: the new
  // installation is whole, and only the set-aside folder would be left.
  journal_.Note(Fact::kCommitted);
  if (!state.aside.empty()) run_.Status(kRemovingPrevious);
  FinishCommit(fs_, journal_, run_.host->Log());
}

void TargetTransaction::TakeBack(RegistryWriter* registry, const Text& entry_key) {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  // Folders made before the record could be written.
  for (auto f = unrecorded_folders_.rbegin(); f != unrecorded_folders_.rend(); ++f) fs_.RemoveDir(*f);
  unrecorded_folders_.clear();
  if (!fs_.FileExists(journal_.Path())) return;
  const bool fresh = !journal_.state().created_folders.empty();
  UndoContext context{log, [this](const Text& text) { run_.Status(text); }, registry, entry_key};
  const bool whole = UndoInstallation(fs_, journal_, context);
  if (fresh) {
    if (!whole) LogLine(log, kLogTargetNotRemoved, {target});
    return;
  }
  LogLine(log, whole ? kLogPreviousPutBack : kLogPreviousNotWhollyPutBack, {target});
}

}  // namespace qs
