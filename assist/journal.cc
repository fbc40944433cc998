#include "assist/journal.h"

#include <algorithm>
#include <memory>
#include <set>

#include "assist/install_log.h"
#include "assist/installed_files.h"
#include "assist/texts.h"

namespace qs {

namespace {

const char kIntl[] = "intl";
const char kFieldList[] = "campos.txt";

Text Line(const Text& key, const Text& value) { return key + "\t" + value + "\r\n"; }

// A plain file (not a link, not a folder) stands under `path`.
bool PlainFile(FileSystem& fs, const Text& path) { return fs.FileExists(path) && !fs.IsLink(path); }

// A folder of its own (not a link) stands under `path`.
bool RealFolder(FileSystem& fs, const Text& path) { return fs.DirExists(path) && !fs.IsLink(path); }

}  // namespace

Text Journal::Path() const { return JoinPath(target_, kJournalName); }

bool Journal::Write(const JournalState& state) {
  Text text = Text(kJournalHeader) + "\r\n";
  for (const Text& folder : state.created_folders) text += Line("criada", folder);
  if (state.created_intl) text += Line("intl", "criada");
  if (!state.aside.empty()) text += Line("pasta", state.aside);
  for (const Text& name : state.set_aside) text += Line("anterior", name);
  if (!state.keep_folder.empty()) text += Line("guardar", state.keep_folder);
  if (!state.field_list_aside.empty()) text += Line("campos", state.field_list_aside);
  if (state.our_field_list) text += Line("campos", "nosso");
  for (const Text& file : state.written) text += Line("gravado", file);
  if (state.committed) text += Line("etapa", "confirmada");
  return WriteFileReplacing(fs_, Path(), text);
}

bool Journal::Add(const Text& key, const Text& value) {
  const Text path = Path();
  if (!PlainFile(fs_, path)) return false;
  std::unique_ptr<File> out = fs_.OpenWrite(path);
  if (!out || !out->SeekEnd()) return false;
  const Text line = Line(key, value);
  bool ok = out->Write(line.data(), line.size()) == line.size();
  return out->Close() && ok;
}

void Journal::Remove() {
  const Text path = Path();
  if (PlainFile(fs_, path)) fs_.RemoveFile(path);
}

bool ReadJournal(FileSystem& fs, const Text& target, JournalState& state) {
  const Text path = JoinPath(target, kJournalName);
  if (!PlainFile(fs, path)) return false;
  std::unique_ptr<File> in = fs.OpenRead(path, Share::kDenyWrite);
  if (!in) return false;
  Text bytes;
  char buf[8192];
  for (int64_t got; (got = in->Read(buf, sizeof buf)) > 0;) {
    bytes.append(buf, static_cast<size_t>(got));
    if (bytes.size() > (16u << 20)) break;
  }
  state = JournalState();
  size_t pos = 0;
  bool header = false;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    Text line = bytes.substr(pos, end == Text::npos ? Text::npos : end - pos);
    pos = end == Text::npos ? bytes.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header) {
      if (line != kJournalHeader) return false;
      header = true;
      continue;
    }
    // A line cut short by the interruption ends without its line break.
    if (end == Text::npos) break;
    const size_t tab = line.find('\t');
    if (tab == Text::npos) continue;
    const Text key = line.substr(0, tab), value = line.substr(tab + 1);
    if (value.empty()) continue;
    if (key == "criada") state.created_folders.push_back(value);
    else if (key == "intl") state.created_intl = true;
    else if (key == "pasta") state.aside = value;
    else if (key == "anterior") state.set_aside.push_back(value);
    else if (key == "guardar") state.keep_folder = value;
    else if (key == "campos" && value == "nosso") state.our_field_list = true;
    else if (key == "campos") state.field_list_aside = value;
    else if (key == "gravado") state.written.push_back(value);
    else if (key == "etapa" && value == "confirmada") state.committed = true;
  }
  return header;
}

RecoveryResult RecoverInterruptedInstallation(FileSystem& fs, const Text& target, StepLog& log) {
  JournalState state;
  if (!ReadJournal(fs, target, state)) return RecoveryResult::kNothingPending;
  LogLine(log, texts::kLogInterruptedFound, {target});
  bool complete = true;
  // Only what lies below the target is the journal's to touch; the set-aside
  // folder must be a folder of its own there.
  auto below = [&target](const Text& path) { return !PathBelow(target, path).empty(); };
  const bool aside_ok = !state.aside.empty() && below(state.aside) && RealFolder(fs, state.aside);
  if (!state.aside.empty() && !aside_ok && (fs.IsLink(state.aside) || fs.FileExists(state.aside))) {
    LogLine(log, texts::kLogAsideNotAFolder, {state.aside});
  }

  // The customer's field list at the root of the drive.
  const Text root = target.substr(0, 3);
  const Text field_list = root + kFieldList;
  if (!state.field_list_aside.empty() && PlainFile(fs, state.field_list_aside) &&
      DirPart(state.field_list_aside) == DirPart(field_list)) {
    if (PlainFile(fs, field_list)) fs.RemoveFile(field_list);
    if (fs.ReplaceFile(state.field_list_aside, field_list)) {
      LogLine(log, texts::kLogFilePutBack, {field_list});
    } else {
      complete = false;
    }
  } else if (state.our_field_list && state.field_list_aside.empty() && PlainFile(fs, field_list)) {
    fs.RemoveFile(field_list);
  }

  if (state.committed) {
    // The new installation was complete: what is left of the previous one goes.
    if (aside_ok && !RemoveFolderTree(fs, state.aside)) complete = false;
    if (complete) {
      Journal(fs, target).Remove();
      LogLine(log, texts::kLogInterruptedCompleted, {state.aside});
      return RecoveryResult::kCompleted;
    }
    LogLine(log, texts::kLogAsideNotRemoved, {state.aside});
    return RecoveryResult::kIncomplete;
  }

  // A new installation: the folders it made go with everything in them.
  if (!state.created_folders.empty()) {
    const Text& innermost = state.created_folders.back();
    if (WindowsUpperCase(innermost) == WindowsUpperCase(target)) {
      fs.SetCurrentDir(root);
      RemoveFolderTree(fs, innermost);
      for (auto f = state.created_folders.rbegin(); f != state.created_folders.rend(); ++f) fs.RemoveDir(*f);
    }
    if (fs.DirExists(target)) {
      LogLine(log, texts::kLogInterruptedFolderNotRemoved, {target});
      return RecoveryResult::kIncomplete;
    }
    LogLine(log, texts::kLogNewInstallationUndone, {target});
    return RecoveryResult::kPreviousPutBack;
  }

  // The files the new installation wrote: those the journal names, and any
  // plain file directly in the folder that was not the previous
  // installation's (every one of those was named before it was moved).
  std::set<Text> previous;
  for (const Text& name : state.set_aside) previous.insert(WindowsUpperCase(name));
  previous.insert(WindowsUpperCase(kJournalName));
  // One that cannot go (a program of the system still running) keeps the
  // journal for a later run.
  auto remove = [&](const Text& file) {
    if (fs.RemoveFile(file)) {
      LogLine(log, texts::kLogFileRemoved, {file});
    } else {
      LogLine(log, texts::kLogFileNotRemovedBecause, {file, fs.LastErrorText()});
      complete = false;
    }
  };
  for (const Text& file : state.written) {
    if (below(file) && PlainFile(fs, file)) remove(file);
  }
  for (const DirEntry& entry : fs.List(target)) {
    const Text path = JoinPath(target, entry.name);
    // The logs of earlier installations never moved.
    if (entry.is_dir || !entry.name_fits || previous.count(WindowsUpperCase(entry.name)) || IsLogCopyName(entry.name) ||
        !PlainFile(fs, path)) {
      continue;
    }
    remove(path);
  }
  // The previous installation's files, moved back: same bytes, same dates.
  if (aside_ok) {
    // A file may already have been moved on into the folder that keeps the
    // customer's files.
    const bool keep_ok = !state.keep_folder.empty() && below(state.keep_folder) && RealFolder(fs, state.keep_folder);
    for (const Text& name : state.set_aside) {
      Text from = JoinPath(state.aside, name);
      const Text to = JoinPath(target, name);
      if (!PlainFile(fs, from) && keep_ok) from = JoinPath(state.keep_folder, name);
      if (!PlainFile(fs, from)) continue;  // never moved, or already back
      if (fs.ReplaceFile(from, to)) {
        LogLine(log, texts::kLogFilePutBack, {to});
      } else {
        LogLine(log, texts::kLogFileNotPutBackBecause, {to, fs.LastErrorText()});
        complete = false;
      }
    }
    const Text aside_intl = JoinPath(state.aside, kIntl);
    if (RealFolder(fs, aside_intl)) fs.RemoveDir(aside_intl);
    if (keep_ok) {
      if (RealFolder(fs, JoinPath(state.keep_folder, kIntl))) fs.RemoveDir(JoinPath(state.keep_folder, kIntl));
      fs.RemoveDir(state.keep_folder);
    }
    if (!fs.RemoveDir(state.aside)) {
      LogLine(log, texts::kLogAsideNotRemoved, {state.aside});
      complete = false;
    }
  }
  const Text intl = JoinPath(target, kIntl);
  if (state.created_intl && RealFolder(fs, intl)) fs.RemoveDir(intl);
  if (!complete) return RecoveryResult::kIncomplete;
  Journal(fs, target).Remove();
  LogLine(log, texts::kLogPreviousPutBack, {target});
  return RecoveryResult::kPreviousPutBack;
}

}  // namespace qs
