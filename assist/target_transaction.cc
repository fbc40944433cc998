#include "assist/target_transaction.h"

#include <map>
#include <string>
#include <utility>

#include "assist/texts.h"

namespace qs {

using namespace texts;

Text Explained(const Text& text, const Text& why) { return why.empty() ? text : text + " (" + why + ")"; }

void InstallRun::Status(const Text& text) {
  if (window_gone) return;
  try {
    host->ShowOccurrence(text);
  } catch (const ProgramEnd&) {
    // Closed while it was being undone: the undoing goes on unseen.
    window_gone = true;
    outcome->Cancelled();
  }
}

void InstallRun::Fail(InstallStep step, const Text& subject, const Text& error) {
  outcome->Failed(step, subject, error);
}

bool PutBackFile(FileSystem& fs, StepLog& log, const Text& from, const Text& to) {
  if (fs.ReplaceFile(from, to)) {
    LogLine(log, kLogFilePutBack, {to});
    return true;
  }
  LogLine(log, kLogFileNotPutBackStillIn, {to, Explained(Text(), fs.LastErrorText()), from});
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
    // Each missing folder of the path, outermost first: ours to remove.
    std::vector<Text> missing;
    for (Text f = target; f.size() > 3 && !fs_.DirExists(f); f = DirPart(f)) {
      missing.insert(missing.begin(), f);
      if (DirPart(f).size() >= f.size()) break;
    }
    for (const Text& f : missing) {
      if (!fs_.CreateDir(f)) {
        run_.Fail(InstallStep::kPrepareTarget, f, Explained(kFolderNotCreated, fs_.LastErrorText()));
        return false;
      }
      created_folders_.push_back(f);
    }
    if (!WriteJournal()) return false;
  } else if (!SetAsidePreviousFiles(record)) {
    return false;
  }
  const Text intl = JoinPath(target, kIntlFolder);
  if (!fs_.DirExists(intl)) {
    created_intl_ = true;
    if (!WriteJournal()) return false;
    if (!fs_.CreateDir(intl)) {
      created_intl_ = false;
      run_.Fail(InstallStep::kPrepareTarget, intl, Explained(kFolderNotCreated, fs_.LastErrorText()));
      return false;
    }
  }
  return true;
}

bool TargetTransaction::WriteJournal() {
  JournalState state;
  state.created_folders = created_folders_;
  state.created_intl = created_intl_;
  state.aside = aside_;
  state.set_aside = set_aside_;
  state.written = wrote_;
  if (journal_.Write(state)) return true;
  const Text why = fs_.LastErrorText();
  run_.Fail(InstallStep::kPrepareTarget, journal_.Path(), Explained(kJournalNotWritten, why));
  return false;
}

bool TargetTransaction::SetAsidePreviousFiles(InstallationRecord& record) {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  // The files directly in the folder, and the language files in intl: what
  // the installation may write over. A link stays where it stands: moving
  // it may move what it points at.
  std::vector<Text> names;
  for (const DirEntry& entry : fs_.List(target)) {
    if (entry.is_dir || !entry.name_fits || entry.name == kJournalName) continue;
    if (fs_.IsLink(JoinPath(target, entry.name))) {
      LogLine(log, kLogLinkKept, {JoinPath(target, entry.name)});
      continue;
    }
    // The logs that earlier installations left stay where they are, carried
    // into the new installation's list: nothing writes over them, and the
    // uninstaller removes them with the rest.
    if (IsLogCopyName(entry.name)) {
      if (fs_.FileExists(JoinPath(target, entry.name))) record.Written(JoinPath(target, entry.name));
      continue;
    }
    names.push_back(entry.name);
  }
  const Text intl = JoinPath(target, kIntlFolder);
  for (const char* name : kLanguageFiles) {
    const Text path = JoinPath(intl, name);
    if (fs_.FileExists(path) && !fs_.IsLink(path)) names.push_back(JoinPath(kIntlFolder, name));
  }
  // Which of them the customer's: what no installation wrote, or what
  // changed since it was written; every file when there is no list.
  auto listed = ReadInstallationList(fs_, target, uninstall_folder);
  const FileList* list = std::get_if<FileList>(&listed);
  std::map<Text, const InstalledFile*> written;
  if (list != nullptr) {
    for (const InstalledFile& f : list->files()) written[WindowsUpperCase(f.path)] = &f;
  }
  for (const Text& name : names) {
    if (name == kFileListName) continue;  // the installation's own
    auto at = written.find(WindowsUpperCase(name));
    if (at != written.end()) {
      const Text path = JoinPath(target, name);
      std::unique_ptr<File> f = fs_.OpenRead(path, Share::kReadWrite);
      const int64_t size = f ? f->Size() : -1;
      if (StillAsWritten(*at->second, size, fs_.FileAge(path))) continue;
    }
    keep_.push_back(name);
  }
  // The journal names the folder and every file before anything moves; the
  // folder is one the installation makes itself, under a name nothing
  // stands under (a link there is passed over, never used).
  set_aside_ = names;
  for (int n = 1; aside_.empty() && n <= 100; ++n) {
    const Text candidate = JoinPath(target, kSetAsideFolder + (n == 1 ? Text() : " (" + std::to_string(n) + ")"));
    if (fs_.NameTaken(candidate)) continue;
    aside_ = candidate;
    if (!WriteJournal()) {
      aside_.clear();
      set_aside_.clear();
      return false;
    }
    if (!fs_.CreateDir(candidate)) aside_.clear();
  }
  std::vector<Text> moving = std::move(set_aside_);
  set_aside_.clear();
  if (aside_.empty() || !fs_.DirExists(aside_) || fs_.IsLink(aside_)) {
    run_.Fail(InstallStep::kPrepareTarget, aside_.empty() ? JoinPath(target, kSetAsideFolder) : aside_,
              kFolderNotCreated);
    aside_.clear();
    return false;
  }
  for (const Text& name : moving) {
    const Text aside_intl = JoinPath(aside_, kIntlFolder);
    if (name.starts_with(kIntlFolder) && !fs_.DirExists(aside_intl)) fs_.CreateDir(aside_intl);
    run_.host->ShowOccurrence(kSettingAside + name);
    if (!fs_.ReplaceFile(JoinPath(target, name), JoinPath(aside_, name))) {
      // A file in use (the system is running) or protected: nothing is
      // installed over it; what was moved goes back.
      run_.Fail(InstallStep::kPrepareTarget, JoinPath(target, name), kFileInUse);
      return false;
    }
    set_aside_.push_back(name);
  }
  journal_.Add("etapa", "instalando");
  return true;
}

void TargetTransaction::Wrote(const Text& file) {
  if (!journaled_.insert(file).second) return;
  wrote_.push_back(file);
  journal_.Written(file);
}

bool TargetTransaction::KeepCustomerFiles(const Clock& clock) {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  InstallOutcome& outcome = *run_.outcome;
  // "yyyy-mm-dd hh.mm": the log's timestamp to the minute, with a dot that
  // a folder's name may hold.
  Text stamp = FormatTimestamp(clock()).substr(0, 16);
  stamp[13] = '.';
  Text keep;
  for (int n = 1; keep.empty() && n <= 100; ++n) {
    const Text candidate =
        JoinPath(target, kKeptFolder + stamp + (n == 1 ? Text() : " (" + std::to_string(n) + ")"));
    if (fs_.NameTaken(candidate)) continue;
    keep = candidate;
    if (!journal_.Add("guardar", keep) || !fs_.CreateDir(keep)) keep.clear();
  }
  if (keep.empty() || !fs_.DirExists(keep) || fs_.IsLink(keep)) {
    LogLine(log, kLogKeptFolderNotMade, {aside_});
    outcome.kept_folder = aside_;
    return false;
  }
  for (const Text& name : keep_) {
    run_.Status(kKeepingFile + name);
    const Text keep_intl = JoinPath(keep, kIntlFolder);
    if (name.starts_with(kIntlFolder) && !fs_.DirExists(keep_intl)) fs_.CreateDir(keep_intl);
    if (fs_.ReplaceFile(JoinPath(aside_, name), JoinPath(keep, name))) {
      LogLine(log, kLogFileKept, {JoinPath(keep, name)});
    } else {
      // It stays with the previous installation's files, which then stay too.
      log.Line(Explained(FillPlaceholders(kLogFileNotKept, {JoinPath(aside_, name)}), fs_.LastErrorText()));
      outcome.kept_folder = aside_;
      return false;
    }
  }
  outcome.kept_folder = keep;
  log.Line(kKeptPrevious + keep);
  return true;
}

void TargetTransaction::Commit(const Clock& clock) {
  if (!aside_.empty() && !keep_.empty() && !KeepCustomerFiles(clock)) {
    // Nothing of the customer's may go: the set-aside folder stays whole.
    journal_.Remove();
    aside_.clear();
    set_aside_.clear();
    return;
  }
  journal_.Committed();
  if (!aside_.empty()) {
    run_.Status(kRemovingPrevious);
    RemoveFolderTree(fs_, aside_);
    aside_.clear();
    set_aside_.clear();
  }
  journal_.Remove();
}

void TargetTransaction::TakeBack() {
  const Text& target = target_;
  StepLog& log = run_.host->Log();
  if (!created_folders_.empty()) {
    run_.Status(kRemovingFile + target);
    Text why;
    if (!RemoveFolderTree(fs_, created_folders_.back())) why = fs_.LastErrorText();
    for (auto f = created_folders_.rbegin(); f != created_folders_.rend(); ++f) fs_.RemoveDir(*f);
    if (fs_.DirExists(target)) {
      log.Line(Explained(FillPlaceholders(kLogTargetNotRemoved, {target}), why));
    } else {
      LogLine(log, kLogNewInstallationUndone, {target});
    }
    created_folders_.clear();
    wrote_.clear();
    journaled_.clear();
    return;
  }
  for (const Text& path : wrote_) {
    // Named before it was written: it may never have been made.
    if (!fs_.FileExists(path)) continue;
    run_.Status(kRemovingFile + FileNamePart(path));
    log.Line(fs_.RemoveFile(path) ? FillPlaceholders(kLogFileRemoved, {path})
                                  : Explained(FillPlaceholders(kLogFileNotRemoved, {path}), fs_.LastErrorText()));
  }
  wrote_.clear();
  journaled_.clear();
  // Whole again when every file set aside is back in its place.
  bool whole = true;
  for (const Text& name : set_aside_) {
    run_.Status(kPuttingBack + name);
    whole = PutBackFile(fs_, log, JoinPath(aside_, name), JoinPath(target, name)) && whole;
  }
  set_aside_.clear();
  if (!aside_.empty()) {
    fs_.RemoveDir(JoinPath(aside_, kIntlFolder));
    if (!fs_.RemoveDir(aside_)) {
      LogLine(log, kLogAsideNotRemoved, {aside_});
    }
    aside_.clear();
  }
  if (created_intl_) fs_.RemoveDir(JoinPath(target, kIntlFolder));
  created_intl_ = false;
  journal_.Remove();
  LogLine(log, whole ? kLogPreviousPutBack : kLogPreviousNotWhollyPutBack, {target});
}

}  // namespace qs
