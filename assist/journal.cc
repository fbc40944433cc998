#include "assist/journal.h"

#include <algorithm>
#include <memory>

#include "assist/install_log.h"
#include "assist/installed_files.h"
#include "assist/texts.h"

namespace qs {

namespace {

const char kIntl[] = "intl";
const char kFieldList[] = "campos.txt";
const char kFieldListAsideName[] = "campos.txt.~setup";
const char* const kAsideName = kSetAsideFolder;
const char* const kKeepName = texts::kKeptFolder;
// What the writers leave beside a file while it is written whole
// (WriteFileReplacing, the configuration record's writer, the file copy).
const char* const kWritingSuffixes[] = {".new", ".~new", ".~cp"};
// Far beyond any real record; a damaged file is not read into memory whole.
constexpr size_t kLargestRecord = 16u << 20;

// A plain file (not a link, not a folder) stands under `path`.
bool PlainFile(FileSystem& fs, const Text& path) { return fs.FileExists(path) && !fs.IsLink(path); }

bool RealFolder(FileSystem& fs, const Text& path) { return fs.DirExists(path) && !fs.IsLink(path); }

bool SameName(const Text& a, const Text& b) { return WindowsUpperCase(a) == WindowsUpperCase(b); }

// The first folder of a relative path ("intl" of "intl\fbintl.dll").
Text FirstPart(const Text& path) { return path.substr(0, path.find('\\')); }

// `name` begins with `prefix`, letters compared without case.
bool BeginsWith(const Text& name, const char* prefix) {
  return SameName(name.substr(0, std::char_traits<char>::length(prefix)), prefix);
}

// A single name (no folder) that begins with `prefix`.
bool NameWithPrefix(const Text& name, const char* prefix) {
  return IsSafeRelativePath(name) && name.find_first_of("\\/") == Text::npos && BeginsWith(name, prefix);
}

// Removes the folders below `dir` and `dir` itself when nothing but empty
// folders is left in them; never a file, never through a link. Whether
// `dir` is gone.
bool RemoveEmptyFolders(FileSystem& fs, const Text& dir) {
  if (!RealFolder(fs, dir)) return !fs.DirExists(dir) && !fs.IsLink(dir);
  for (const DirEntry& entry : fs.List(dir)) {
    if (entry.is_dir) RemoveEmptyFolders(fs, JoinPath(dir, entry.name));
  }
  return fs.RemoveDir(dir).ok();
}

// Makes the folders of `relative`'s path below `base` that are missing.
void MakeFoldersFor(FileSystem& fs, const Text& base, const Text& relative) {
  for (size_t cut = relative.find('\\'); cut != Text::npos; cut = relative.find('\\', cut + 1)) {
    const Text folder = JoinPath(base, relative.substr(0, cut));
    if (!fs.DirExists(folder)) fs.CreateDir(folder);
  }
}

Text WithReason(const Text& why) { return why.empty() ? Text() : " (" + why + ")"; }

Text Line(Fact fact, const Text& value) { return Text(kFactNames[static_cast<int>(fact)]) + "\t" + value + "\r\n"; }

}  // namespace

bool NamesFile(const std::vector<Text>& names, const Text& name) {
  const Text upper = WindowsUpperCase(name);
  for (const Text& known : names) {
    if (WindowsUpperCase(known) == upper) return true;
  }
  return false;
}

void ApplyFact(JournalState& state, Fact fact, const Text& value) {
  // Each file once in each list.
  auto add = [&value](std::vector<Text>& names) {
    if (!NamesFile(names, value)) names.push_back(value);
  };
  switch (fact) {
    case Fact::kCreatedFolder: state.created_folders.push_back(value); break;
    case Fact::kCreatedIntl: state.created_intl = true; break;
    case Fact::kAsideFolder: state.aside = value; break;
    case Fact::kSetAsideKept: add(state.customers); [[fallthrough]];
    case Fact::kSetAside: add(state.set_aside); break;
    case Fact::kWritten:
      if (state.written_names.insert(WindowsUpperCase(value)).second) state.written.push_back(value);
      break;
    case Fact::kKeepFolder: state.keep_folder = value; break;
    case Fact::kFieldListAside: state.field_list_aside = value; break;
    case Fact::kOurFieldList: state.our_field_list = true; break;
    case Fact::kNewEntry: state.new_entry = true; break;
    case Fact::kCommitted: state.committed = true; break;
    case Fact::kRemoved: add(state.removed); break;
    case Fact::kPutBack: add(state.put_back); break;
  }
}

Text FactFault(const Text& target, const JournalState& state, Fact fact, const Text& value) {
  using namespace texts;
  switch (fact) {
    case Fact::kCreatedFolder:
      // The target itself or a folder above it, on the target's drive.
      if (value.size() <= 3 || !(SameName(value, target) || !PathBelow(value, target).empty())) {
        return kJournalFolderOutside;
      }
      if (!state.aside.empty()) return kJournalMixed;
      return Text();
    case Fact::kCreatedIntl:
    case Fact::kOurFieldList:
    case Fact::kNewEntry:
    case Fact::kCommitted: return value == kFactYes ? Text() : Text(kJournalBadValue);
    case Fact::kAsideFolder:
      if (!NameWithPrefix(value, kAsideName)) return kJournalFolderOutside;
      if (!state.aside.empty() || !state.created_folders.empty()) return kJournalMixed;
      return Text();
    case Fact::kKeepFolder:
      if (!NameWithPrefix(value, kKeepName)) return kJournalFolderOutside;
      if (state.aside.empty()) return kJournalMixed;
      return Text();
    case Fact::kFieldListAside: {
      // Beside the field list at the root of the target's drive.
      const Text root = target.substr(0, 3);
      if (!SameName(value.substr(0, 3), root) || !NameWithPrefix(value.substr(3), kFieldListAsideName)) {
        return kJournalFolderOutside;
      }
      return Text();
    }
    case Fact::kSetAside:
    case Fact::kSetAsideKept:
    case Fact::kWritten:
    case Fact::kRemoved:
    case Fact::kPutBack: {
      if (!IsSafeRelativePath(value)) return kJournalPathOutside;
      // Never the record itself, nor what the set-aside or the keeping
      // folder holds: those are reached only through their facts.
      const Text first = FirstPart(value);
      if (SameName(value, kJournalName) || BeginsWith(first, kAsideName) || BeginsWith(first, kKeepName)) {
        return kJournalPathOutside;
      }
      if ((fact == Fact::kSetAside || fact == Fact::kSetAsideKept) && state.aside.empty()) return kJournalMixed;
      return Text();
    }
  }
  return kJournalBadValue;
}

Text Journal::Path() const { return JoinPath(target_, kJournalName); }

Status Journal::Begin(const std::vector<std::pair<Fact, Text>>& facts) {
  Text text = Text(kJournalHeader) + "\r\n";
  JournalState state;
  for (const auto& [fact, value] : facts) {
    text += Line(fact, value);
    ApplyFact(state, fact, value);
  }
  out_.reset();
  if (Status written = WriteFileReplacing(fs_, Path(), text); !written) return written;
  state_ = std::move(state);
  return Status();
}

Status Journal::Note(Fact fact, const Text& value) { return Note({{fact, value}}); }

Status Journal::Note(const std::vector<std::pair<Fact, Text>>& facts) {
  if (!out_) {
    const Text path = Path();
    if (!PlainFile(fs_, path)) {
      return Status(fs_.IsLink(path) ? Status::Kind::kLinkInTheWay : Status::Kind::kNotFound, path);
    }
    OpenResult opened = fs_.OpenWrite(path);
    if (!opened) return opened.status();
    if (Status end = opened->SeekEnd(); !end) return end;
    out_ = opened.Take();
  }
  Text lines;
  for (const auto& [fact, value] : facts) lines += Line(fact, value);
  Status status = out_->Write(lines.data(), lines.size());
  if (status) status = out_->Flush();
  if (!status) {
    // The next fact opens the record again.
    out_.reset();
    return status;
  }
  for (const auto& [fact, value] : facts) ApplyFact(state_, fact, value);
  return status;
}

void Journal::Remove() {
  out_.reset();
  const Text path = Path();
  if (PlainFile(fs_, path)) fs_.RemoveFile(path);
  state_ = JournalState();
}

JournalRead ParseJournal(const Text& bytes, const Text& target, JournalState& state, JournalError& error) {
  state = JournalState();
  size_t pos = 0, number = 0;
  auto refuse = [&](const Text& reason) {
    error = JournalError{number, reason};
    state = JournalState();
    return JournalRead::kRefused;
  };
  while (pos < bytes.size()) {
    const size_t end = bytes.find('\n', pos);
    ++number;
    // A last line without its line break was cut short while written.
    if (end == Text::npos) {
      if (number == 1) return refuse(texts::kJournalNotARecord);
      break;
    }
    Text line = bytes.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line.back() != '\r') return refuse(texts::kLineOutOfFormat);
    line.pop_back();
    if (number == 1) {
      if (line != kJournalHeader) return refuse(texts::kJournalNotARecord);
      continue;
    }
    const size_t tab = line.find('\t');
    if (tab == Text::npos) return refuse(texts::kLineOutOfFormat);
    const Text name = line.substr(0, tab), value = line.substr(tab + 1);
    const auto* known = std::find(std::begin(kFactNames), std::end(kFactNames), name);
    if (known == std::end(kFactNames)) return refuse(texts::kJournalUnknownFact);
    const Fact fact = static_cast<Fact>(known - std::begin(kFactNames));
    if (const Text fault = FactFault(target, state, fact, value); !fault.empty()) return refuse(fault);
    ApplyFact(state, fact, value);
  }
  if (number == 0) return refuse(texts::kJournalNotARecord);
  // Folders made by a new installation end at the target itself.
  if (!state.created_folders.empty() && !SameName(state.created_folders.back(), target)) {
    error = JournalError{0, texts::kJournalFolderOutside};
    state = JournalState();
    return JournalRead::kRefused;
  }
  return JournalRead::kRead;
}

JournalRead ReadJournal(FileSystem& fs, const Text& target, JournalState& state, JournalError& error) {
  const Text path = JoinPath(target, kJournalName);
  state = JournalState();
  if (!fs.FileExists(path) && !fs.IsLink(path)) return JournalRead::kNone;
  // A link or a folder under the record's name is not one the installation
  // wrote.
  if (!PlainFile(fs, path)) {
    error = JournalError{0, texts::kJournalNotARecord};
    return JournalRead::kRefused;
  }
  Text bytes;
  switch (ReadWholeFile(fs, path, kLargestRecord, bytes)) {
    case WholeRead::kRead: return ParseJournal(bytes, target, state, error);
    case WholeRead::kCannotOpen: error = JournalError{0, Text(texts::kCannotOpen) + kJournalName}; break;
    case WholeRead::kCannotRead: error = JournalError{0, Text(texts::kCannotRead) + kJournalName}; break;
    case WholeRead::kTooLarge: error = JournalError{0, texts::kJournalTooLarge}; break;
  }
  return JournalRead::kRefused;
}

JournalRead Journal::Read(JournalError& error) { return ReadJournal(fs_, target_, state_, error); }

namespace {

// The customer's field list back at the drive's root, ours gone from there.
bool PutBackFieldList(FileSystem& fs, const Text& target, const JournalState& state, StepLog& log) {
  const Text field_list = target.substr(0, 3) + kFieldList;
  if (!state.field_list_aside.empty() && PlainFile(fs, state.field_list_aside)) {
    if (PlainFile(fs, field_list)) fs.RemoveFile(field_list);
    if (Status moved = fs.ReplaceFile(state.field_list_aside, field_list); !moved) {
      LogLine(log, texts::kLogFileNotPutBackBecause, {field_list, moved.text()});
      return false;
    }
    LogLine(log, texts::kLogFilePutBack, {field_list});
  } else if (state.our_field_list && state.field_list_aside.empty() && PlainFile(fs, field_list)) {
    fs.RemoveFile(field_list);
  }
  // Ours cut short while it was copied there.
  for (const char* suffix : kWritingSuffixes) {
    if (state.our_field_list && PlainFile(fs, field_list + suffix)) fs.RemoveFile(field_list + suffix);
  }
  return true;
}

}  // namespace

bool UndoInstallation(FileSystem& fs, Journal& journal, UndoContext& context) {
  const Text& target = journal.target();
  StepLog& log = context.log;
  auto status = [&context](const Text& text) {
    if (context.status) context.status(text);
  };
  const JournalState& state = journal.state();
  bool whole = PutBackFieldList(fs, target, state, log);

  // The files the installation wrote, and what their writers left beside
  // them; not one the undoing has already put back in its place.
  for (const Text& relative : state.written) {
    if (NamesFile(state.put_back, relative)) continue;
    const Text path = JoinPath(target, relative);
    bool noted = NamesFile(state.removed, relative);
    for (const char* suffix : {"", kWritingSuffixes[0], kWritingSuffixes[1], kWritingSuffixes[2]}) {
      const Text candidate = path + suffix;
      if (!PlainFile(fs, candidate)) continue;
      if (!noted && !(noted = journal.Note(Fact::kRemoved, relative).ok())) {
        LogLine(log, texts::kLogFileNotRemovedBecause, {path, texts::kJournalNotWritten});
        whole = false;
        break;
      }
      status(texts::kRemovingFile + FileNamePart(candidate));
      if (Status removed = fs.RemoveFile(candidate)) {
        LogLine(log, texts::kLogFileRemoved, {candidate});
      } else {
        // A program of the system still running: the record stays for a later run.
        LogLine(log, texts::kLogFileNotRemovedBecause, {candidate, removed.text()});
        whole = false;
      }
    }
  }

  // The files set aside, moved back: same bytes, same dates. One may have
  // been moved on into the folder that keeps the customer's files.
  const Text aside = state.aside.empty() ? Text() : JoinPath(target, state.aside);
  const Text keep = state.keep_folder.empty() ? Text() : JoinPath(target, state.keep_folder);
  const bool aside_ok = !aside.empty() && RealFolder(fs, aside);
  const bool keep_ok = !keep.empty() && RealFolder(fs, keep);
  if (!aside.empty() && !aside_ok && (fs.IsLink(aside) || fs.FileExists(aside))) {
    LogLine(log, texts::kLogAsideNotAFolder, {aside});
  }
  for (const Text& relative : state.set_aside) {
    Text from;
    if (aside_ok && PlainFile(fs, JoinPath(aside, relative))) from = JoinPath(aside, relative);
    else if (keep_ok && PlainFile(fs, JoinPath(keep, relative))) from = JoinPath(keep, relative);
    if (from.empty()) continue;  // never moved, or already back
    const Text to = JoinPath(target, relative);
    if (!NamesFile(state.put_back, relative) && !journal.Note(Fact::kPutBack, relative)) {
      LogLine(log, texts::kLogFileNotPutBackBecause, {to, texts::kJournalNotWritten});
      whole = false;
      continue;
    }
    status(texts::kPuttingBack + relative);
    MakeFoldersFor(fs, target, relative);
    if (Status moved = fs.ReplaceFile(from, to)) {
      LogLine(log, texts::kLogFilePutBack, {to});
    } else {
      LogLine(log, texts::kLogFileNotPutBackStillIn, {to, WithReason(moved.text()), from});
      whole = false;
    }
  }
  if (whole && keep_ok) RemoveEmptyFolders(fs, keep);
  if (aside_ok && (!whole || !RemoveEmptyFolders(fs, aside))) {
    LogLine(log, texts::kLogAsideNotRemoved, {aside});
    whole = false;
  }
  if (state.created_intl) {
    const Text intl = JoinPath(target, kIntl);
    if (RealFolder(fs, intl)) fs.RemoveDir(intl);
  }

  // A new entry in the list of installed programs, when it is this folder's.
  if (state.new_entry && context.registry != nullptr && !context.entry_key.empty()) {
    for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
      if (!context.registry->KeyExists(root, context.entry_key)) continue;
      const auto location = context.registry->ReadText(root, context.entry_key, "InstallLocation");
      if (location && !SameName(*location, target)) continue;
      if (context.registry->RemoveKey(root, context.entry_key)) whole = false;
    }
  }
  if (!whole) return false;

  // A new installation: the folders it made go once they are empty. What
  // the record does not name stays, and the folder with it.
  const std::vector<Text> created = state.created_folders;
  journal.Remove();
  if (!created.empty()) {
    fs.SetCurrentDir(target.substr(0, 3));
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder) {
      if (RealFolder(fs, *folder)) fs.RemoveDir(*folder);
    }
    if (fs.DirExists(target)) {
      LogLine(log, texts::kLogInterruptedFolderNotRemoved, {target});
    } else {
      LogLine(log, texts::kLogNewInstallationUndone, {target});
    }
  }
  return true;
}

bool FinishCommit(FileSystem& fs, Journal& journal, StepLog& log) {
  const Text& target = journal.target();
  const JournalState& state = journal.state();
  bool done = PutBackFieldList(fs, target, state, log);
  if (!state.aside.empty()) {
    const Text aside = JoinPath(target, state.aside);
    if (RealFolder(fs, aside) && !RemoveFolderTree(fs, aside)) {
      LogLine(log, texts::kLogAsideNotRemoved, {aside});
      done = false;
    }
  }
  if (done) journal.Remove();
  return done;
}

RecoveryResult RecoverInterruptedInstallation(FileSystem& fs, const Text& target, StepLog& log,
                                              RegistryWriter* registry, const Text& entry_key) {
  Journal journal(fs, target);
  JournalError error;
  switch (journal.Read(error)) {
    case JournalRead::kNone: {
      // A record cut short while it was first written: none of its facts
      // was in place, nothing was changed.
      const Text fresh = JoinPath(target, kJournalName) + kWritingSuffixes[0];
      if (PlainFile(fs, fresh)) fs.RemoveFile(fresh);
      // A new installation cut short before its record was written leaves
      // its folder empty: no installation, nothing to ask about.
      if (RealFolder(fs, target) && fs.List(target).empty()) fs.RemoveDir(target);
      return RecoveryResult::kNothingPending;
    }
    case JournalRead::kRefused: {
      const Text reason =
          error.line > 0 ? FillPlaceholders(texts::kFileListErrorAtLine, {error.reason, std::to_string(error.line)})
                         : error.reason;
      LogLine(log, texts::kLogJournalRefused, {JoinPath(target, kJournalName), reason});
      return RecoveryResult::kRefused;
    }
    case JournalRead::kRead: break;
  }
  LogLine(log, texts::kLogInterruptedFound, {target});
  if (journal.state().committed) {
    const Text aside = JoinPath(target, journal.state().aside);
    if (!FinishCommit(fs, journal, log)) return RecoveryResult::kIncomplete;
    LogLine(log, texts::kLogInterruptedCompleted, {aside});
    return RecoveryResult::kCompleted;
  }
  const bool fresh = !journal.state().created_folders.empty();
  UndoContext context{log, nullptr, registry, entry_key};
  if (!UndoInstallation(fs, journal, context)) {
    if (fresh) LogLine(log, texts::kLogInterruptedFolderNotRemoved, {target});
    return RecoveryResult::kIncomplete;
  }
  if (!fresh) LogLine(log, texts::kLogPreviousPutBack, {target});
  return RecoveryResult::kPreviousPutBack;
}

}  // namespace qs
