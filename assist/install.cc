#include "assist/install.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <string>

#include "assist/filecopy.h"
#include "assist/install_log.h"
#include "assist/progress.h"
#include "assist/record.h"
#include "backup/checksum_list.h"
#include "backup/format.h"
#include "backup/memory_file.h"
#include "backup/volume_name.h"

namespace qs {

using namespace texts;

namespace {

const char kRecordCopy[] = "sysarq.db";
const char kFieldList[] = "campos.txt";
const char kEngineArchive[] = "fire2.BCK";
const char* const kLanguageFiles[] = {"fbintl.dll", "fbintl.conf"};
const char kIntl[] = "intl";

// A name in `dir` that nothing stands under yet: `name`, then `name (2)`...
Text FreeName(FileSystem& fs, const Text& dir, const Text& name) {
  Text candidate = JoinPath(dir, name);
  for (int n = 2; fs.FileExists(candidate) || fs.DirExists(candidate) || fs.IsLink(candidate); ++n) {
    candidate = JoinPath(dir, name + " (" + std::to_string(n) + ")");
  }
  return candidate;
}

// `text` with `value` in place of its "%1".
Text FillIn(const char* text, const Text& value) {
  Text filled = text;
  return filled.replace(filled.find("%1"), 2, value);
}

// The restore's reason for a failed entry or archive, in the wizard's words:
// by the error's kind, with the system's own text where a call of the system
// failed (the restore's own texts are for its command-line tool).
Text RestoreFailureText(const bck::RestoreError& error) {
  switch (error.kind) {
    case bck::ErrorKind::kUnreadableHeader:
    case bck::ErrorKind::kDamagedData: return kFileDamaged;
    case bck::ErrorKind::kWriteFailed:
      if (error.system_text.empty()) return kNotWritten;
      return FillIn(kNotWrittenBecause, error.system_text);
    case bck::ErrorKind::kRefusedPath: return kNameRefused;
    case bck::ErrorKind::kMissingVolume: return kVolumeMissing;
    case bck::ErrorKind::kForeignVolume: return kVolumeForeign;
    case bck::ErrorKind::kCancelled: break;
  }
  return kInstallationCancelled;
}

// The kinds of drive as the log names them, by Medium's numbers; null when
// the system cannot tell.
const char* const kMediumNames[] = {nullptr, nullptr, "disquete ou disco remov\xEDvel", "disco local", "rede",
                                    "CD ou DVD", "disco na mem\xF3ria"};

// `text`, and the system's reason after it when there is one.
Text Explained(const Text& text, const Text& why) { return why.empty() ? text : text + " (" + why + ")"; }

// What a copy tells the user goes to its caller instead: the copy's message
// and the system's reason, kept for the log.
class QuietCopy : public Messages {
 public:
  QuietCopy(Messages& host, FileSystem& fs) : host_(host), fs_(fs) {}
  bool AskConfirmation(const Text& text, const Text& caption) override { return host_.AskConfirmation(text, caption); }
  void ShowInformation(const Text& text) override {
    failure = text;
    reason = fs_.LastErrorText();
  }
  void ShowOccurrence(const Text& text) override { host_.ShowOccurrence(text); }
  void ProcessMessages() override { host_.ProcessMessages(); }
  StepLog& Log() override { return host_.Log(); }

  Text failure, reason;

 private:
  Messages& host_;
  FileSystem& fs_;
};

bool ReadExactly(File& f, void* buf, size_t n) { return f.Read(buf, n) == static_cast<int64_t>(n); }

// The header's total size of all files of the archive whose first volume is
// `path`, as stored (modulo 2^32 for a set over 2 GiB); -1 when the header
// cannot be read.
int64_t HeaderTotalSize(FileSystem& fs, const Text& path) {
  // The header: the title's length and the title, then the total size.
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kReadWrite);
  if (!f) return -1;
  uint8_t field[4];
  if (!ReadExactly(*f, field, 4)) return -1;
  const int32_t title = bck::LoadInt32(field);
  const int64_t size = f->Size();
  if (title < 0 || (size >= 0 && title > size - 8)) return -1;
  if (!f->Seek(4 + static_cast<int64_t>(title)) || !ReadExactly(*f, field, 4)) return -1;
  return bck::TotalSizeAsStored(bck::LoadInt32(field));
}

}  // namespace

Installer::Installer(FileSystem& fs, ShellPlatform& shell, ProcessList& processes)
    : fs_(fs), shell_(shell), processes_(processes), restorer_(fs) {
  restorer_.mode = bck::RestoreMode::kAll;
  restorer_.full_path = false;
  // Every damaged entry is named, not only the first.
  restorer_.keep_going = true;
  restorer_.on_progress = [this](const Text& name, bck::Percentage percent) { return OnRestoreProgress(name, percent); };
  restorer_.on_need_disk = [this](uint16_t disk) { return OnNeedVolume(disk); };
  // The entries' own results tell what failed; no box of the component's.
  restorer_.on_error = [](int32_t, const Text&) {};
  restorer_.on_entry_done = [this](const bck::EntryResult& result) {
    if (outcome_ == nullptr || host_ == nullptr) return;
    if (result.outcome == bck::EntryOutcome::kWritten) {
      wrote_.push_back(result.target);
      if (record_) record_->Written(result.target);
      if (journal_) journal_->Written(result.target);
      host_->Log().Line("Arquivo gravado: " + result.target + " (" + std::to_string(result.size) + " bytes)");
    } else if (result.outcome == bck::EntryOutcome::kFailed && result.error && !outcome_->cancelled()) {
      host_->Log().Line("Arquivo n\xE3o gravado: " + result.error->subject + ": " + RestoreFailureText(*result.error));
    }
    // Entries dropped because the user cancelled are no failures.
    if (outcome_->cancelled()) return;
    if (result.outcome == bck::EntryOutcome::kFailed && result.error &&
        result.error->kind != bck::ErrorKind::kCancelled) {
      Fail(InstallStep::kRestoreArchive, result.target.empty() ? result.stored_name : result.target,
           RestoreFailureText(*result.error));
      // With a checksum list the volume it came from is named too.
      NamesVolume(*result.error);
    }
  };
  restorer_.process_messages = [this] {
    if (host_ == nullptr) return;
    try {
      host_->ProcessMessages();
    } catch (const ProgramEnd&) {
      // The window was closed: a cancel, before the restore drops the entry
      // it was writing.
      window_gone_ = true;
      outcome_->Cancelled();
      throw;
    }
  };
}

void Installer::Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) {
  values_ = &values;
  host_ = &host;
  outcome_ = &outcome;
  if (!outcome.on_failure) outcome.on_failure = [&host](const StepFailure& f) { host.Log().Failure(f); };
  root_ = values.target_folder.substr(0, 3);
  record_ = std::make_unique<InstallationRecord>(fs_, values.target_folder);
  created_folders_.clear();
  wrote_.clear();
  set_aside_.clear();
  keep_.clear();
  aside_.clear();
  customer_field_list_.clear();
  missing_language_file_.clear();
  created_intl_ = our_field_list_ = committed_ = finishing_ = window_gone_ = ordering_tool_running_ = false;
  ordering_tool_.reset();
  journal_ = std::make_unique<Journal>(fs_, values.target_folder);

  host.DisableNavigation();
  host.ShowOccurrence(kStarting);
  try {
    if (!CheckSet()) Finish();
    step_ = InstallStep::kOpenPrograms;
    if (open_programs != nullptr && fs_.DirExists(values.target_folder) &&
        !SettleOpenPrograms(*open_programs, host, outcome, values.target_folder, open_programs_policy)) {
      Finish();
    }
    if (!PrepareTarget()) Finish();

    WriteRecord();
    if (Failed()) Finish();
    step_ = InstallStep::kCopyFile;
    CopyIntoTarget("config.exe");
    if (Failed()) Finish();
    fs_.SetCurrentDir(values.target_folder);

    RestoreArchives();
    if (Failed()) Finish();
    MoveLanguageFiles();
    if (Failed()) Finish();

    RunOrderingToolWithFieldList();
    if (Failed()) Finish();
    Commit();
    if (!missing_language_file_.empty()) {
      Fail(InstallStep::kMoveLanguageFiles, missing_language_file_, kNotInArchive);
    }

    AskForDisk1();
    fs_.SetCurrentDir(values.target_folder);
    if (create_icons) {
      CreateShellEntries();
    } else {
      host.Log().Line("Sem grupo de programas e sem atalho (/NOICONS)");
    }
    step_ = InstallStep::kUninstallData;
    WriteUninstallData();
    Finish();
  } catch (const ProgramEnd&) {
    if (finishing_) throw;
    // The window was closed ("Cancelar" confirmed, the close box) while the
    // installation ran: take it back, then end as the window asked.
    window_gone_ = true;
    outcome.Cancelled();
    if (!committed_ && outcome.changes_started()) Undo();
    PutBackFieldList();
    throw ProgramEnd{static_cast<int>(outcome.exit_code())};
  } catch (const std::exception& e) {
    // What no step expected (memory, an error of the platform): a failure
    // of the step under way, told like every other.
    Fail(step_, Text(), e.what());
    Finish();
  }
}

void Installer::CreateShellEntries() {
  ShellEntryPlan plan;
  plan.scope = ChooseShortcutScope(shortcut_scope, shell_.RunsAsLocalSystem());
  plan.use_progman = use_progman && plan.scope == ShortcutScope::kCurrentUser;
  plan.progman_timeout_ms = progman_timeout_ms;
  host_->Log().Line(plan.scope == ShortcutScope::kAllUsers ? "Atalhos: para todos os usu\xE1rios"
                                                           : "Atalhos: para o usu\xE1rio atual");
  step_ = InstallStep::kProgramGroup;
  for (const Text& link : CreateProgramGroup(*host_, shell_, fs_, *values_, *outcome_, plan)) record_->Shortcut(link);
  step_ = InstallStep::kDesktopShortcut;
  if (auto link = CreateDesktopShortcut(*host_, shell_, *values_, *outcome_, plan.scope)) record_->Shortcut(*link);
}

void Installer::Finish() {
  finishing_ = true;
  if (!committed_ && outcome_->changes_started()) Undo();
  PutBackFieldList();
  // The field list may have turned up at the root again meanwhile; it is
  // ours unless the customer had one there.
  const Text field_list = root_ + kFieldList;
  if (customer_field_list_.empty() && our_field_list_ && fs_.FileExists(field_list)) fs_.RemoveFile(field_list);
  if (!window_gone_) {
    Text message = outcome_->ClosingMessage(outcome_->log_path.empty() ? host_->Log().FilePath() : outcome_->log_path);
    // Closed programs are not started again: the user is told which to start.
    if (!outcome_->closed_programs.empty()) (message += "\r\n\r\n") += outcome_->closed_programs;
    host_->ShowInformation(message);
    host_->EndProgram(outcome_->exit_code());
  }
  throw ProgramEnd{static_cast<int>(outcome_->exit_code())};
}

void Installer::Status(const Text& text) {
  if (window_gone_) return;
  try {
    host_->ShowOccurrence(text);
  } catch (const ProgramEnd&) {
    // Closed while it was being undone: the undoing goes on unseen.
    window_gone_ = true;
    outcome_->Cancelled();
  }
}

// --- The set check ---------------------------------------------------------

bool Installer::CheckSet() {
  step_ = InstallStep::kCheckSet;
  host_->ShowOccurrence(kCheckingSet);
  const InstallValues& v = *values_;
  system_list_ = ArchiveList();
  engine_list_ = ArchiveList();
  CheckArchive(JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK"), true, system_list_);
  const Text engine = JoinPath(v.source_folder, kEngineArchive);
  engine_archive_ = fs_.FileExists(engine);
  CheckArchive(engine, EngineArchiveRequired(), engine_list_);
  if (Failed()) return false;
  return CheckFreeSpace();
}

// A set without fire2.BCK is one that never had the database engine unless
// it shows otherwise: the engine archive's checksum list lies in the set
// (bck create writes it beside the archive, so the archive was there), or the
// installation being replaced has the engine's files.
bool Installer::EngineArchiveRequired() {
  const InstallValues& v = *values_;
  if (fs_.FileExists(bck::ChecksumListName(JoinPath(v.source_folder, kEngineArchive)))) return true;
  const Text& target = v.target_folder;
  return fs_.FileExists(JoinPath(target, "fbclient.dll")) ||
         fs_.FileExists(JoinPath(JoinPath(target, kIntl), "fbintl.dll"));
}

bool Installer::CheckArchive(const Text& archive, bool required, ArchiveList& checked) {
  if (!fs_.FileExists(archive)) {
    if (required) Fail(InstallStep::kCheckSet, archive, kFileMissing);
    return !required;
  }
  if (HeaderTotalSize(fs_, archive) < 0) {
    Fail(InstallStep::kCheckSet, archive, kFileDamaged);
    return false;
  }
  // Volumes that lie together (a folder, a CD) are all looked at; on floppies
  // only the first is in the drive. None is read here: each is checked as the
  // restore reads it, file by file against the list.
  const bool together = fs_.FileExists(bck::VolumeName(archive, 2));
  const Text list_name = bck::ChecksumListName(archive);
  if (!fs_.FileExists(list_name)) return true;
  std::string text;
  if (auto f = fs_.OpenRead(list_name, Share::kDenyWrite)) {
    char buf[8192];
    for (int64_t n; (n = f->Read(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  }
  std::optional<bck::ChecksumList> list = bck::ParseChecksumList(text);
  if (!list || list->volumes.empty()) {
    Fail(InstallStep::kCheckSet, list_name, kChecksumListBad);
    return false;
  }
  bool good = true;
  const size_t volumes = together ? list->volumes.size() : 1;
  for (size_t i = 0; i < volumes; ++i) {
    const Text volume = i == 0 ? archive : bck::VolumeName(archive, static_cast<int>(i + 1));
    const bck::VolumeMatch match = bck::MatchVolume(fs_, volume, list->volumes[i].digest, bck::VolumeRead::kSize);
    if (match != bck::VolumeMatch::kMatches) {
      Fail(InstallStep::kCheckSet, volume, match == bck::VolumeMatch::kMissing ? kVolumeMissing : kVolumeForeign);
      good = false;
    }
  }
  if (good) {
    checked.entries = list->EntryDigests();
    // On floppies the further volumes are checked whole against this as each
    // disk comes in.
    for (const bck::ChecksumList::Volume& volume : list->volumes) checked.volumes.push_back(volume.digest);
    checked.volumes_checked = together;
  }
  return good;
}

bool Installer::CheckFreeSpace() {
  const InstallValues& v = *values_;
  // The nearest folder of the target's path that exists tells the volume
  // (the drive, or a folder mounted on the way).
  Text folder = v.target_folder;
  while (!folder.empty() && !fs_.DirExists(folder)) {
    Text up = DirPart(folder);
    if (up.size() >= folder.size()) break;
    folder = up;
  }
  const int64_t free = fs_.FreeSpace(folder.empty() ? root_ : folder);
  if (free < 0) return true;  // the system cannot tell: the restore will
  int64_t needed = kFreeSpaceMargin;
  needed += std::max<int64_t>(0, HeaderTotalSize(fs_, JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK")));
  if (engine_archive_) needed += std::max<int64_t>(0, HeaderTotalSize(fs_, JoinPath(v.source_folder, kEngineArchive)));
  if (free >= needed) return true;
  step_ = InstallStep::kFreeSpace;
  Fail(InstallStep::kFreeSpace, folder.empty() ? root_ : folder,
       FillPlaceholders(kNoSpace, {std::to_string(free / 1024), std::to_string((needed + 1023) / 1024)}));
  return false;
}

// --- The target --------------------------------------------------------------

bool Installer::PrepareTarget() {
  step_ = InstallStep::kPrepareTarget;
  const Text& target = values_->target_folder;
  // A link on the target's path, or in place of its "intl", would take the
  // installation's writes and removals elsewhere.
  for (Text f = target; f.size() > 3; f = DirPart(f)) {
    if (fs_.IsLink(f)) {
      Fail(InstallStep::kPrepareTarget, f, kLinkRefused);
      return false;
    }
    if (DirPart(f).size() >= f.size()) break;
  }
  if (fs_.IsLink(JoinPath(target, kIntl))) {
    Fail(InstallStep::kPrepareTarget, JoinPath(target, kIntl), kLinkRefused);
    return false;
  }
  outcome_->ChangesStarted();
  if (!fs_.DirExists(target)) {
    host_->ShowOccurrence(kCreatingFolder + target);
    // Each missing folder of the path, outermost first: ours to remove.
    std::vector<Text> missing;
    for (Text f = target; f.size() > 3 && !fs_.DirExists(f); f = DirPart(f)) {
      missing.insert(missing.begin(), f);
      if (DirPart(f).size() >= f.size()) break;
    }
    for (const Text& f : missing) {
      if (!fs_.CreateDir(f)) {
        Fail(InstallStep::kPrepareTarget, f, Explained(kFolderNotCreated, fs_.LastErrorText()));
        return false;
      }
      created_folders_.push_back(f);
    }
    if (!WriteJournal()) return false;
  } else if (!SetAsidePreviousFiles()) {
    return false;
  }
  const Text intl = JoinPath(target, kIntl);
  if (!fs_.DirExists(intl)) {
    created_intl_ = true;
    if (!WriteJournal()) return false;
    if (!fs_.CreateDir(intl)) {
      created_intl_ = false;
      Fail(InstallStep::kPrepareTarget, intl, Explained(kFolderNotCreated, fs_.LastErrorText()));
      return false;
    }
  }
  return true;
}

bool Installer::WriteJournal() {
  JournalState state;
  state.created_folders = created_folders_;
  state.created_intl = created_intl_;
  state.aside = aside_;
  state.set_aside = set_aside_;
  state.written = wrote_;
  if (journal_->Write(state)) return true;
  const Text why = fs_.LastErrorText();
  Fail(InstallStep::kPrepareTarget, journal_->Path(), Explained(kJournalNotWritten, why));
  return false;
}

bool Installer::SetAsidePreviousFiles() {
  const Text& target = values_->target_folder;
  // The files directly in the folder, and the language files in intl: what
  // the installation may write over. A link stays where it stands: moving
  // it may move what it points at.
  std::vector<Text> names;
  for (const DirEntry& entry : fs_.List(target)) {
    if (entry.is_dir || !entry.name_fits || entry.name == kJournalName) continue;
    if (fs_.IsLink(JoinPath(target, entry.name))) {
      host_->Log().Line("Link mantido onde est\xE1: " + JoinPath(target, entry.name));
      continue;
    }
    // The logs that earlier installations left stay where they are, carried
    // into the new installation's list: nothing writes over them, and the
    // uninstaller removes them with the rest.
    if (IsLogCopyName(entry.name)) {
      RecordIfThere(JoinPath(target, entry.name));
      continue;
    }
    names.push_back(entry.name);
  }
  const Text intl = JoinPath(target, kIntl);
  for (const char* name : kLanguageFiles) {
    const Text path = JoinPath(intl, name);
    if (fs_.FileExists(path) && !fs_.IsLink(path)) names.push_back(JoinPath(kIntl, name));
  }
  // Which of them the customer's: what no installation wrote, or what
  // changed since it was written; every file when there is no list.
  auto listed = ReadFileList(fs_, target);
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
    if (fs_.FileExists(candidate) || fs_.DirExists(candidate) || fs_.IsLink(candidate)) continue;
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
    Fail(InstallStep::kPrepareTarget, aside_.empty() ? JoinPath(target, kSetAsideFolder) : aside_,
         kFolderNotCreated);
    aside_.clear();
    return false;
  }
  for (const Text& name : moving) {
    const Text aside_intl = JoinPath(aside_, kIntl);
    if (name.starts_with(kIntl) && !fs_.DirExists(aside_intl)) fs_.CreateDir(aside_intl);
    host_->ShowOccurrence(kSettingAside + name);
    if (!fs_.ReplaceFile(JoinPath(target, name), JoinPath(aside_, name))) {
      // A file in use (the system is running) or protected: nothing is
      // installed over it; what was moved goes back.
      Fail(InstallStep::kPrepareTarget, JoinPath(target, name), kFileInUse);
      return false;
    }
    set_aside_.push_back(name);
  }
  journal_->Add("etapa", "instalando");
  return true;
}

// --- The files ---------------------------------------------------------------

void Installer::WriteRecord() {
  step_ = InstallStep::kWriteRecord;
  InstallValues& v = *values_;
  InstallHost& host = *host_;
  v.config_record = RebuildConfigRecord(v.config_record, v.company_name);
  host.ShowOccurrence(kUpdatingConfig);
  host.ShowOccurrence(Text(kUpdatingConfig) + "..");
  host.ShowOccurrence(Text(kUpdatingConfig) + "....");
  const Text path = JoinPath(v.target_folder, kRecordFileName);
  bool created = false;
  try {
    created = WriteConfigRecord(fs_, path, v.config_record, [&host](RecordWriteStep step) {
      host.ShowOccurrence(Text(kUpdatingConfig) + (step == RecordWriteStep::kCreated ? "......" : "........"));
    });
  } catch (const Error& e) {
    wrote_.push_back(path);
    Fail(InstallStep::kWriteRecord, path, Explained(kRecordNotWritten, e.what()));
    return;
  }
  if (!created) {
    // The source's record in its place would lose the company name.
    const Text why = fs_.LastErrorText();
    Fail(InstallStep::kWriteRecord, path, Explained(kRecordNotWritten, why));
    return;
  }
  Wrote(path);
  host.Log().Line("Configura\xE7\xE3o gravada: " + path + " (Raz\xE3o Social: " +
                  TrimRightSpaces(Columns(ScrambleText(v.config_record), RecordColumns::kCompanyFirst,
                                          RecordColumns::kCompanyLast)) +
                  ")");
  WriteRecordBack();
}

// The installation set remembers the company name when it can take it. A set
// that cannot (a CD, a write-protected floppy, a share without write access)
// is normal: nothing is shown, the log says why.
void Installer::WriteRecordBack() {
  const InstallValues& v = *values_;
  const Text back = JoinPath(v.source_folder, kRecordCopy);
  if (fs_.IsReadOnlyMedium(v.source_folder)) {
    host_->Log().Line(Explained(kRecordNotWrittenBack + back, kReadOnlyMedium));
    return;
  }
  QuietCopy quiet(*host_, fs_);
  if (!CopyFileKeepDate(quiet, fs_, kRecordCopy, v.target_folder, v.source_folder)) {
    host_->Log().Line(Explained(kRecordNotWrittenBack + quiet.failure, quiet.reason));
  }
}

void Installer::CopyIntoTarget(const Text& name) {
  const InstallValues& v = *values_;
  Text why;
  if (CopyFileKeepDate(*host_, fs_, name, v.source_folder, v.target_folder, &why)) {
    Wrote(JoinPath(v.target_folder, name));
  } else {
    Fail(InstallStep::kCopyFile, JoinPath(v.source_folder, name), why);
  }
}

void Installer::RestoreArchives() {
  step_ = InstallStep::kRestoreArchive;
  const InstallValues& v = *values_;
  host_->ShowOccurrence(kUpdatingProgram);
  const Text system = JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK");
  const Text engine = JoinPath(v.source_folder, kEngineArchive);
  // One bar for both archives, from their headers' totals.
  progress_total_ = std::max<int64_t>(0, HeaderTotalSize(fs_, system)) +
                    (engine_archive_ ? std::max<int64_t>(0, HeaderTotalSize(fs_, engine)) : 0);
  progress_before_ = 0;
  host_->ShowProgress(0, progress_total_);
  Restore(system, system_list_);
  if (Failed()) return;
  if (engine_archive_) Restore(engine, engine_list_);
  if (Failed()) return;
  host_->ShowProgress(progress_total_, progress_total_);
  // The set's archive must have held the system's program and its ordering
  // tool: an archive of another system under this name holds neither.
  for (const Text& name : {TrimRightSpaces(v.system_name) + ".exe", Text("Ordem.exe")}) {
    if (!fs_.FileExists(JoinPath(v.target_folder, name))) {
      Fail(InstallStep::kRestoreArchive, JoinPath(v.target_folder, name), kNotInArchive);
    }
  }
}

void Installer::Restore(const Text& archive, const ArchiveList& list) {
  archive_ = archive;
  restoring_list_ = &list;
  restoring_volume_ = 1;
  volume_named_ = false;
  // A disk checked whole as it came in is restored from what was read then.
  restorer_.open_volume = [this](uint16_t disk, const Text&) -> std::unique_ptr<File> {
    if (disk != checked_disk_) return nullptr;
    checked_disk_ = 0;
    return std::make_unique<bck::MemoryFile>(std::move(checked_volume_));
  };
  LogVolumeOpened(archive);
  restorer_.expected_entries = list.entries.empty() ? nullptr : &list.entries;
  try {
    bck::RestoreSummary summary = restorer_.Restore(archive, values_->target_folder);
    // A volume the user declined to insert is a cancel, not a failure.
    if (summary.stop && summary.stop->kind != bck::ErrorKind::kCancelled && !outcome_->cancelled() &&
        !NamesVolume(*summary.stop)) {
      Fail(InstallStep::kRestoreArchive, summary.stop->subject.empty() ? archive : summary.stop->subject,
           RestoreFailureText(*summary.stop));
    }
  } catch (const bck::ArchiveError& e) {
    if (!outcome_->cancelled() && !NamesVolume({e.kind(), archive, e.what()})) {
      Fail(InstallStep::kRestoreArchive, archive, RestoreFailureText({e.kind(), archive, e.what()}));
    }
  }
  restorer_.expected_entries = nullptr;
  restorer_.open_volume = nullptr;
  checked_disk_ = 0;
  checked_volume_ = std::string();
  restoring_list_ = nullptr;
  progress_before_ += restorer_.done_size();
  archive_.clear();
}

void Installer::MoveLanguageFiles() {
  step_ = InstallStep::kMoveLanguageFiles;
  const Text& target = values_->target_folder;
  if (!fs_.FileExists(JoinPath(target, kLanguageFiles[0]))) return;
  const Text intl = JoinPath(target, kIntl);
  bool copied = true;
  for (const char* name : kLanguageFiles) {
    if (!fs_.FileExists(JoinPath(target, name))) {
      // The engine's archive lacks it: the engine runs without its language
      // configuration, which is no reason to lose the installation. Told once
      // the files are in place.
      missing_language_file_ = JoinPath(intl, name);
      host_->Log().Line("Arquivo ausente do conjunto de instala\xE7\xE3o: " + missing_language_file_);
      continue;
    }
    Text why;
    if (CopyFileKeepDate(*host_, fs_, name, target, intl, &why)) {
      Wrote(JoinPath(intl, name));
    } else {
      Fail(InstallStep::kMoveLanguageFiles, JoinPath(intl, name), why);
      copied = false;
    }
  }
  // Removed from the target folder only once both are in intl.
  if (!copied) return;
  for (const char* name : kLanguageFiles) {
    if (fs_.FileExists(JoinPath(target, name)) && fs_.RemoveFile(JoinPath(target, name))) {
      record_->Removed(JoinPath(target, name));
    }
  }
}

void Installer::RunOrderingToolWithFieldList() {
  step_ = InstallStep::kOrderingTool;
  host_->ShowOccurrence(Text(kChecking) + Text(10, '.'));
  const Text field_list = root_ + kFieldList;
  if (fs_.FileExists(field_list) || fs_.IsLink(field_list)) {
    // The customer's own field list waits beside it until the tool is done.
    const Text aside = FreeName(fs_, root_, Text(kFieldList) + ".~setup");
    journal_->Add("campos", aside);
    if (!fs_.ReplaceFile(field_list, aside)) {
      Fail(InstallStep::kOrderingTool, field_list, Explained(kFileInUse, fs_.LastErrorText()));
      return;
    }
    customer_field_list_ = aside;
  }
  Text why;
  our_field_list_ = true;
  journal_->Add("campos", "nosso");
  if (!CopyFileKeepDate(*host_, fs_, kFieldList, values_->source_folder, root_, &why)) {
    Fail(InstallStep::kCopyFile, JoinPath(values_->source_folder, kFieldList), why);
    return;
  }
  RunOrderingTool();
  PutBackFieldList();
  fs_.SetCurrentDir(root_);
  host_->ShowOccurrence(Text(kChecking) + Text(12, '.'));
}

void Installer::PutBackFieldList() {
  const Text field_list = root_ + kFieldList;
  if (our_field_list_ && fs_.FileExists(field_list)) fs_.RemoveFile(field_list);
  if (!customer_field_list_.empty() && PutBack(customer_field_list_, field_list)) {
    customer_field_list_.clear();
    our_field_list_ = false;
  }
}

bool Installer::PutBack(const Text& from, const Text& to) {
  if (fs_.ReplaceFile(from, to)) {
    host_->Log().Line("Arquivo recolocado: " + to);
    return true;
  }
  host_->Log().Line(Explained("Arquivo n\xE3o recolocado: " + to, fs_.LastErrorText()) + "; ele continua em " + from);
  return false;
}

void Installer::RunOrderingTool() {
  const Text& target = values_->target_folder;
  fs_.SetCurrentDir(target);
  // While the tool runs the installation cannot be cancelled: nothing may be
  // taken back under a running program of the system.
  host_->HoldCancel(true);
  ordering_tool_ = shell_.StartHidden("Ordem.exe", target);
  ordering_tool_running_ = true;
  WaitForOrderingTool(true);
  host_->HoldCancel(false);
}

void Installer::WaitForOrderingTool(bool pump) {
  // While the started tool runs there is an Ordem process for sure: sleep on
  // it and on the window's messages, and let the window paint. Then, or when
  // the shell gave no process, count the Ordem processes by name until none
  // is left, pausing between the counts.
  for (;;) {
    if (ordering_tool_) {
      if (shell_.Wait(ordering_tool_.get(), wait_slice_ms)) ordering_tool_.reset();
      if (pump) host_->ProcessMessages();
      continue;
    }
    if (CountOrdemProcesses(processes_) == 0) break;
    shell_.Wait(nullptr, wait_slice_ms);
    if (pump) host_->ProcessMessages();
  }
  ordering_tool_running_ = false;
}

// Once every file is in place, the last prompt for disk 1 only asks for the
// disk back: a cancel there stops the asking and the installation goes on to
// the shell entries. It never takes back an installation that is complete.
void Installer::AskForDisk1() {
  const Text setup = JoinPath(values_->source_folder, "setup.exe");
  while (!fs_.FileExists(setup)) {
    if (!host_->Ask(Question::kDiskOneAgain, kInsertDisk1 + DriveLetterClosed(), kInstallationCaption)) return;
  }
}

void Installer::EnableUninstall(RegistryWriter& registry, Text uninstaller_program) {
  registry_ = &registry;
  uninstaller_program_ = std::move(uninstaller_program);
}

void Installer::RecordIfThere(const Text& file) {
  if (record_ && fs_.FileExists(file)) record_->Written(file);
}

void Installer::Wrote(const Text& file) {
  wrote_.push_back(file);
  journal_->Written(file);
  RecordIfThere(file);
}

void Installer::WriteUninstallData() {
  if (registry_ == nullptr) return;
  const LocalTime today = LocalTimeNow();
  UninstallDataResult result = qs::WriteUninstallData(
      fs_, *registry_, uninstaller_program_, *values_, *record_, host_->Log(),
      PadNumberLeft(today.year, 4, "0") + PadNumberLeft(today.month, 2, "0") + PadNumberLeft(today.day, 2, "0"));
  for (const StepFailure& failure : result.failures) Fail(failure.step, failure.subject, failure.error);
}

bool Installer::KeepCustomerFiles() {
  const Text& target = values_->target_folder;
  const LocalTime t = clock();
  const Text stamp = PadNumberLeft(t.year, 4, "0") + "-" + PadNumberLeft(t.month, 2, "0") + "-" +
                     PadNumberLeft(t.day, 2, "0") + " " + PadNumberLeft(t.hour, 2, "0") + "." +
                     PadNumberLeft(t.minute, 2, "0");
  Text keep;
  for (int n = 1; keep.empty() && n <= 100; ++n) {
    const Text candidate =
        JoinPath(target, kKeptFolder + stamp + (n == 1 ? Text() : " (" + std::to_string(n) + ")"));
    if (fs_.FileExists(candidate) || fs_.DirExists(candidate) || fs_.IsLink(candidate)) continue;
    keep = candidate;
    if (!journal_->Add("guardar", keep) || !fs_.CreateDir(keep)) keep.clear();
  }
  if (keep.empty() || !fs_.DirExists(keep) || fs_.IsLink(keep)) {
    host_->Log().Line("N\xE3o foi poss\xEDvel criar a pasta dos arquivos anteriores; eles ficam em " + aside_);
    outcome_->kept_folder = aside_;
    return false;
  }
  for (const Text& name : keep_) {
    Status(kKeepingFile + name);
    if (name.starts_with(kIntl) && !fs_.DirExists(JoinPath(keep, kIntl))) fs_.CreateDir(JoinPath(keep, kIntl));
    if (fs_.ReplaceFile(JoinPath(aside_, name), JoinPath(keep, name))) {
      host_->Log().Line("Arquivo guardado: " + JoinPath(keep, name));
    } else {
      // It stays with the previous installation's files, which then stay too.
      host_->Log().Line(Explained("Arquivo n\xE3o guardado: " + JoinPath(aside_, name), fs_.LastErrorText()));
      outcome_->kept_folder = aside_;
      return false;
    }
  }
  outcome_->kept_folder = keep;
  host_->Log().Line(kKeptPrevious + keep);
  return true;
}

void Installer::Commit() {
  committed_ = true;
  outcome_->Installed();
  if (!aside_.empty() && !keep_.empty() && !KeepCustomerFiles()) {
    // Nothing of the customer's may go: the set-aside folder stays whole.
    journal_->Remove();
    aside_.clear();
    set_aside_.clear();
    return;
  }
  journal_->Committed();
  if (!aside_.empty()) {
    Status(kRemovingPrevious);
    RemoveFolderTree(fs_, aside_);
    aside_.clear();
    set_aside_.clear();
  }
  journal_->Remove();
}

void Installer::Undo() {
  const Text& target = values_->target_folder;
  StepLog& log = host_->Log();
  log.Line("Desfazendo a instala\xE7\xE3o em " + target);
  // The window went while the ordering tool ran: it ends before anything
  // of its folder is removed.
  if (ordering_tool_running_) {
    log.Line("Aguardando o t\xE9rmino de Ordem.exe antes de desfazer a instala\xE7\xE3o");
    WaitForOrderingTool(false);
  }
  // Windows removes no folder that is a process's current folder.
  fs_.SetCurrentDir(root_);
  PutBackFieldList();
  if (!created_folders_.empty()) {
    Status(kRemovingFile + target);
    Text why;
    if (!RemoveFolderTree(fs_, created_folders_.back())) why = fs_.LastErrorText();
    for (auto f = created_folders_.rbegin(); f != created_folders_.rend(); ++f) fs_.RemoveDir(*f);
    if (fs_.DirExists(target)) {
      log.Line(Explained("Pasta da instala\xE7\xE3o n\xE3o p\xF4" "de ser removida: " + target, why));
    } else {
      log.Line("Instala\xE7\xE3o nova desfeita: " + target + " removida");
    }
    created_folders_.clear();
    wrote_.clear();
    return;
  }
  for (const Text& path : wrote_) {
    // Named before it was written: it may never have been made.
    if (!fs_.FileExists(path)) continue;
    Status(kRemovingFile + FileNamePart(path));
    log.Line(fs_.RemoveFile(path) ? "Arquivo removido: " + path
                                  : Explained("Arquivo n\xE3o removido: " + path, fs_.LastErrorText()));
  }
  wrote_.clear();
  // Whole again when every file set aside is back in its place.
  bool whole = true;
  for (const Text& name : set_aside_) {
    Status(kPuttingBack + name);
    whole = PutBack(JoinPath(aside_, name), JoinPath(target, name)) && whole;
  }
  set_aside_.clear();
  if (!aside_.empty()) {
    fs_.RemoveDir(JoinPath(aside_, kIntl));
    if (!fs_.RemoveDir(aside_)) {
      log.Line("Pasta de arquivos preservados n\xE3o p\xF4" "de ser removida: " + aside_);
    }
    aside_.clear();
  }
  if (created_intl_) fs_.RemoveDir(JoinPath(target, kIntl));
  created_intl_ = false;
  journal_->Remove();
  log.Line(whole ? "Instala\xE7\xE3o anterior recolocada em " + target
                 : "A instala\xE7\xE3o anterior n\xE3o p\xF4" "de ser recolocada por completo em " + target);
}

// --- The archive component's events ------------------------------------------

bool Installer::OnRestoreProgress(const Text& file_name, bck::Percentage) {
  if (host_ == nullptr) return true;
  host_->ShowOccurrence(kInstallingFile + file_name);
  host_->ShowProgress(progress_before_ + restorer_.done_size(), progress_total_);
  return true;
}

// Each volume that a disk brings is checked against the checksum list of
// disk 1 before anything of it is read: a disk of another set or version, or
// another disk of this set, is named to the user and the disk asked for
// again. The restore reads the volume only once this answers true.
bool Installer::OnNeedVolume(uint16_t disk) {
  if (host_ == nullptr) return true;
  // The volume this restore needs, of whichever archive it is.
  const Text volume = bck::VolumeName(archive_, disk);
  for (bool asked = false;; asked = true) {
    Text wrong;
    if (fs_.FileExists(volume)) {
      if (IsExpectedVolume(volume, disk)) {
        restoring_volume_ = disk;
        LogVolumeOpened(volume);
        return true;
      }
      host_->Log().Line(Explained("Volume recusado: " + volume, kVolumeForeign));
      if (!host_->AsksQuestions()) {
        // Nobody to bring the right disk: the restore stops at this volume.
        Fail(InstallStep::kRestoreArchive, volume, kVolumeForeign);
        return false;
      }
      wrong = kDiskInDrive + SourceDrive() + kDiskNotOfThisSet + FileNamePart(volume) + kDiskOfAnotherSet;
    } else if (asked) {
      // Confirmed with another disk in the drive: say which one it is.
      wrong = OtherDiskInDrive(disk);
    }
    if (!wrong.empty()) host_->ShowInformation(wrong);
    if (host_->Ask(Question::kNextDisk, kInsertVolume + DiskName(disk) + kInDrive + SourceDrive() + kInsertVolumeEnd,
                   kInstallationCaption)) {
      continue;
    }
    if (!host_->AsksQuestions()) {
      // Nobody to bring the disk: the volume is missing, a failure of the
      // restore (it stops and names the volume); the installation is taken back.
      host_->Log().Line("Volume ausente: " + volume);
      return false;
    }
    // The user cancelled: the restore stops and the installation is taken back.
    host_->Log().Line("Cancelada pelo usu\xE1rio no pedido do disco de " + volume);
    outcome_->Cancelled();
    return false;
  }
}

// With a checksum list, a file that does not decode to what the list holds
// came from a volume that is damaged or of another set: a failure names
// that volume, once (the file's own failure comes before it). The volumes read before
// the one being read that lie in the set are read against the list to find
// it (a file can span volumes); when none of them differs, it is the one
// being read.
bool Installer::NamesVolume(const bck::RestoreError& error) {
  if (host_ == nullptr || restoring_list_ == nullptr || restoring_list_->entries.empty() || archive_.empty()) {
    return false;
  }
  if (error.kind != bck::ErrorKind::kDamagedData && error.kind != bck::ErrorKind::kForeignVolume) return false;
  if (!volume_named_) {
    volume_named_ = true;
    auto path = [this](int disk) { return disk == 1 ? archive_ : bck::VolumeName(archive_, disk); };
    const int last = restoring_volume_;
    int culprit = last;
    for (int disk = 1; disk < last; ++disk) {
      if (static_cast<size_t>(disk) > restoring_list_->volumes.size() || !fs_.FileExists(path(disk))) continue;
      if (bck::MatchVolume(fs_, path(disk), restoring_list_->volumes[static_cast<size_t>(disk - 1)],
                           bck::VolumeRead::kWhole) != bck::VolumeMatch::kMatches) {
        culprit = disk;
        break;
      }
    }
    Fail(InstallStep::kRestoreArchive, path(culprit), kVolumeForeign);
  }
  return true;
}

void Installer::LogVolumeOpened(const Text& volume) {
  const char* medium = kMediumNames[static_cast<size_t>(fs_.MediumOf(volume))];
  host_->Log().Line(Explained("Volume aberto: " + volume, medium != nullptr ? medium : ""));
}

bool Installer::IsExpectedVolume(const Text& volume, uint16_t disk) {
  if (restoring_list_ == nullptr || restoring_list_->volumes.empty() || restoring_list_->volumes_checked) return true;
  const std::vector<bck::EntryDigest>& volumes = restoring_list_->volumes;
  if (disk < 1 || disk > volumes.size()) return false;
  const bck::EntryDigest& want = volumes[disk - 1];
  // A disk's volume is read once: checked here, and restored from memory.
  std::string* held = want.size <= kVolumeHeldInMemory ? &checked_volume_ : nullptr;
  if (bck::MatchVolume(fs_, volume, want, bck::VolumeRead::kWhole, held) != bck::VolumeMatch::kMatches) return false;
  if (held != nullptr) checked_disk_ = disk;
  return true;
}

Text Installer::OtherDiskInDrive(uint16_t disk) {
  // The archive's volumes are numbered by their files' extensions: the
  // first volume's own, then 002, 003...
  const Text folder = DirPart(archive_);
  const Text first = WindowsUpperCase(FileNamePart(archive_));
  const Text stem = first.substr(0, first.rfind('.'));
  // A disk holds one volume: a folder with several is a set of another
  // kind (its volumes lying together), where no disk is to be named.
  int found = 0, volumes = 0;
  for (const DirEntry& entry : fs_.List(folder.empty() ? Text(".") : folder)) {
    if (entry.is_dir) continue;
    const Text name = WindowsUpperCase(entry.name);
    int number = 0;
    if (name == first) {
      number = 1;
    } else if (name.size() == stem.size() + 4 && name.starts_with(stem) && name[stem.size()] == '.') {
      for (size_t i = stem.size() + 1; i < name.size(); ++i) {
        number = name[i] >= '0' && name[i] <= '9' && number >= 0 ? number * 10 + (name[i] - '0') : -1;
      }
      if (number < 2) number = 0;
    }
    if (number > 0) {
      ++volumes;
      found = number;
    }
  }
  if (volumes != 1 || found == disk) return Text();
  const Text path = found == 1 ? archive_ : bck::VolumeName(archive_, found);
  if (!IsExpectedVolume(path, static_cast<uint16_t>(found))) {
    host_->Log().Line("Disco de outro conjunto no drive: " + path);
    return kDiskInDrive + SourceDrive() + kDiskNotOfThisSet + FileNamePart(path) + kDiskOfAnotherSet;
  }
  host_->Log().Line("Outro disco deste conjunto no drive: " + path);
  return kDiskInDrive + SourceDrive() + kDiskIs + DiskName(found) + kDiskNotWanted + std::to_string(disk) + ".";
}

Text Installer::DiskName(int disk) const {
  Text name = std::to_string(disk);
  if (restoring_list_ != nullptr && !restoring_list_->volumes.empty()) {
    name += kDiskOf + std::to_string(restoring_list_->volumes.size());
  }
  return name + " (" + FileNamePart(disk == 1 ? archive_ : bck::VolumeName(archive_, disk)) + ")";
}

Text Installer::SourceDrive() const {
  const Text& source = values_->source_folder;
  if (source.size() >= 2 && source[1] == ':') return source.substr(0, 2);
  return source;
}

Text Installer::DriveLetterClosed() const {
  const Text& source = values_->source_folder;
  Text closed;
  if (!source.empty()) closed += source[0];
  closed += '>';
  return closed;
}

}  // namespace qs
