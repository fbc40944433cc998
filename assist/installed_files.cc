#include "assist/installed_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>


#include "assist/file_version.h"
#include "assist/shell.h"
#include "assist/texts.h"
#include "common/dostime.h"

namespace qs {

namespace {

// Why a stored path could leave the target folder or name nothing; null
// when it is a sound relative path.
const char* PathFault(const Text& path) {
  if (path.empty()) return texts::kPathEmpty;
  size_t start = 0;
  while (true) {
    size_t end = path.find_first_of("\\/", start);
    Text part = path.substr(start, end == Text::npos ? Text::npos : end - start);
    if (part.empty()) return texts::kPathAbsolute;
    if (part.find_first_not_of(". ") == Text::npos) return texts::kPathDots;
    if (part.back() == '.' || part.back() == ' ') return texts::kPathNameEnd;
    for (char c : part) {
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) return texts::kPathControlCharacter;
      if (Text(":<>\"|?*").find(c) != Text::npos) return texts::kPathBadCharacter;
    }
    if (end == Text::npos) break;
    start = end + 1;
  }
  return nullptr;
}

// Why a recorded folder is refused; null when it is a full path on a drive.
const char* FullPathFault(const Text& path) {
  const bool drive = path.size() > 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     path[2] == '\\';
  if (!drive) return texts::kPathNotFull;
  return PathFault(path.substr(3));
}

// Why a shortcut's recorded path is refused; null when it is a full path on
// a drive to a ".lnk" file.
const char* ShortcutPathFault(const Text& path) {
  if (const char* fault = FullPathFault(path)) return fault;
  if (path.size() < 8 || WindowsUpperCase(path.substr(path.size() - 4)) != WindowsUpperCase(".lnk")) return texts::kPathNotShortcut;
  return nullptr;
}

bool ParseNumber(const Text& text, size_t first, size_t count, int& out) {
  out = 0;
  for (size_t i = first; i < first + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD HH:MM:SS" back to a DosTime.
bool ParseDate(const Text& text, DosTime& out) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  DosFields f;
  if (!ParseNumber(text, 0, 4, f.year) || !ParseNumber(text, 5, 2, f.month) || !ParseNumber(text, 8, 2, f.day) ||
      !ParseNumber(text, 11, 2, f.hour) || !ParseNumber(text, 14, 2, f.minute) ||
      !ParseNumber(text, 17, 2, f.second)) {
    return false;
  }
  if (f.year < 1980 || f.year > 2107 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 ||
      f.minute > 59 || f.second > 59) {
    return false;
  }
  out = PackDosTime(f);
  return true;
}

bool ParseSize(const Text& text, int64_t& out) {
  if (text.empty() || text.size() > 18) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// Seconds since 1980-01-01 of a DosTime, for comparing two of them.
int64_t DosSeconds(DosTime t) {
  DosFields f = UnpackDosTime(t);
  // Days from the civil date (proleptic Gregorian calendar).
  int y = f.year - (f.month <= 2 ? 1 : 0);
  int era = y / 400;
  int yoe = y - era * 400;
  int doy = (153 * (f.month + (f.month > 2 ? -3 : 9)) + 2) / 5 + f.day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = int64_t{era} * 146097 + doe;
  return days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

int64_t SizeOf(FileSystem& fs, const Text& path) {
  std::unique_ptr<File> file = fs.OpenRead(path, Share::kReadWrite);
  return file ? file->Size() : -1;
}

size_t Depth(const Text& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '\\')); }

// Every file under `folder` (relative to the target, "" for the target
// itself). Folders deeper than this are not looked into: a link that loops
// back cannot keep the walk going.
constexpr int kMaxDepth = 32;
void ListFiles(FileSystem& fs, const Text& target, const Text& folder, int depth, std::vector<Text>& out) {
  if (depth > kMaxDepth) return;
  for (const DirEntry& entry : fs.List(folder.empty() ? target : JoinPath(target, folder))) {
    Text relative = JoinPath(folder, entry.name);
    // A linked folder is not looked into: its files are not the system's.
    if (entry.is_dir && !fs.IsLink(JoinPath(target, relative))) {
      ListFiles(fs, target, relative, depth + 1, out);
    } else {
      out.push_back(relative);
    }
  }
}

}  // namespace

void FileList::Add(const InstalledFile& file) {
  auto [at, added] = index_.emplace(WindowsUpperCase(file.path), files_.size());
  if (added) {
    files_.push_back(file);
  } else {
    files_[at->second] = file;
  }
}

bool FileList::AddWritten(FileSystem& fs, const Text& target, const Text& path) {
  const Text full = JoinPath(target, path);
  int64_t size = SizeOf(fs, full);
  DosTime written = fs.FileAge(full);
  if (size < 0 || written == kNoDosTime) return false;
  Add({path, size, written});
  return true;
}

void FileList::AddShortcut(const Text& file) {
  for (const Text& known : shortcuts_) {
    if (WindowsUpperCase(known) == WindowsUpperCase(file)) return;
  }
  shortcuts_.push_back(file);
}

void FileList::Remove(const Text& path) {
  auto at = index_.find(WindowsUpperCase(path));
  if (at == index_.end()) return;
  const size_t position = at->second;
  index_.erase(at);
  files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& [name, index] : index_) {
    if (index > position) --index;
  }
}

int64_t FileList::TotalSize() const {
  int64_t total = 0;
  for (const InstalledFile& file : files_) total += file.size;
  return total;
}

Text UninstallFolder(const Text& program_files, const Text& system_name) {
  return program_files.empty() ? Text() : JoinPath(JoinPath(program_files, "Quentaro"), system_name);
}

Text FormatFileList(const FileList& list) {
  Text text = Text(kFileListHeader) + "\r\n";
  if (!list.target().empty()) text += kTargetLinePrefix + list.target() + "\r\n";
  for (const InstalledFile& file : list.files()) {
    text += std::to_string(file.size) + "\t" + FormatDosTime(file.written) + "\t" + file.path + "\r\n";
  }
  for (const Text& shortcut : list.shortcuts()) text += kShortcutLinePrefix + shortcut + "\r\n";
  return text;
}

std::variant<FileList, FileListError> ParseFileList(const Text& bytes) {
  FileList list;
  size_t line_number = 0;
  size_t pos = 0;
  bool header_seen = false;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    Text line = bytes.substr(pos, end == Text::npos ? Text::npos : end - pos);
    pos = end == Text::npos ? bytes.size() : end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header_seen) {
      if (line != kFileListHeader) return FileListError{line_number, texts::kNotAFileList};
      header_seen = true;
      continue;
    }
    if (line.empty()) continue;
    if (line.rfind(kShortcutLinePrefix, 0) == 0) {
      const Text shortcut = line.substr(sizeof kShortcutLinePrefix - 1);
      if (const char* fault = ShortcutPathFault(shortcut)) return FileListError{line_number, fault};
      list.AddShortcut(shortcut);
      continue;
    }
    if (line.rfind(kTargetLinePrefix, 0) == 0) {
      const Text folder = line.substr(sizeof kTargetLinePrefix - 1);
      if (const char* fault = FullPathFault(folder)) return FileListError{line_number, fault};
      if (!list.target().empty()) return FileListError{line_number, texts::kLineOutOfFormat};
      list.SetTarget(folder);
      continue;
    }
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == Text::npos ? Text::npos : line.find('\t', tab1 + 1);
    if (tab2 == Text::npos) return FileListError{line_number, texts::kLineOutOfFormat};
    InstalledFile file;
    file.path = line.substr(tab2 + 1);
    if (!ParseSize(line.substr(0, tab1), file.size)) return FileListError{line_number, texts::kBadSize};
    if (!ParseDate(line.substr(tab1 + 1, tab2 - tab1 - 1), file.written)) {
      return FileListError{line_number, texts::kBadDate};
    }
    if (const char* fault = PathFault(file.path)) return FileListError{line_number, fault};
    list.Add(file);
  }
  if (!header_seen) return FileListError{0, texts::kEmptyFileList};
  return list;
}

std::variant<FileList, FileListError> ReadFileList(FileSystem& fs, const Text& folder) {
  Text bytes;
  // Far beyond any real list.
  Status why;
  switch (ReadWholeFile(fs, JoinPath(folder, kFileListName), 64u << 20, bytes, &why)) {
    case WholeRead::kCannotOpen: return FileListError{0, Text(texts::kCannotOpen) + kFileListName, why};
    case WholeRead::kCannotRead: return FileListError{0, Text(texts::kCannotRead) + kFileListName, why};
    case WholeRead::kTooLarge: return FileListError{0, texts::kFileListTooLarge};
    case WholeRead::kRead: break;
  }
  return ParseFileList(bytes);
}

std::variant<FileList, FileListError> ReadInstallationList(FileSystem& fs, const Text& target,
                                                           const Text& uninstall_folder) {
  if (!uninstall_folder.empty() && fs.FileExists(JoinPath(uninstall_folder, kFileListName))) {
    auto read = ReadFileList(fs, uninstall_folder);
    const FileList* list = std::get_if<FileList>(&read);
    if (list == nullptr || WindowsUpperCase(list->target()) == WindowsUpperCase(target)) return read;
  }
  return ReadFileList(fs, target);
}

Status WriteFileList(FileSystem& fs, const Text& folder, const FileList& list) {
  // Written beside the list and moved over it when complete: a failure
  // leaves the earlier list as it was.
  return WriteFileReplacing(fs, JoinPath(folder, kFileListName), FormatFileList(list));
}

bool StillAsWritten(const InstalledFile& written, int64_t size_now, DosTime date_now) {
  if (size_now != written.size || date_now == kNoDosTime || written.written == kNoDosTime) return false;
  int64_t apart = std::llabs(DosSeconds(date_now) - DosSeconds(written.written));
  return apart == 0 || apart == 3600;
}

UninstallPlan PlanUninstall(FileSystem& fs, const Text& target, const FileList& list) {
  UninstallPlan plan;
  // The list, and what is left of it written again after the commit and
  // cut short: the installation's own.
  std::set<Text> listed{WindowsUpperCase(kFileListName), WindowsUpperCase(Text(kFileListName) + ".new")};
  std::set<Text> folders;
  for (const InstalledFile& file : list.files()) {
    listed.insert(WindowsUpperCase(file.path));
    for (size_t cut = file.path.find('\\'); cut != Text::npos; cut = file.path.find('\\', cut + 1)) {
      folders.insert(file.path.substr(0, cut));
    }
    const Text full = JoinPath(target, file.path);
    // A link in the file's place, or on its way below the target, is kept:
    // removing through it would remove what it points at.
    if (ReachedThroughLink(fs, target, file.path)) {
      plan.changed.push_back(file.path);
      continue;
    }
    if (!fs.FileExists(full)) {
      plan.gone.push_back(file.path);
      continue;
    }
    // A file that cannot be opened (in use) is judged by its date alone;
    // removing it will then fail and be reported.
    int64_t size_now = SizeOf(fs, full);
    if (size_now < 0) size_now = file.size;
    if (StillAsWritten(file, size_now, fs.FileAge(full))) {
      plan.remove.push_back(file.path);
    } else {
      plan.changed.push_back(file.path);
    }
  }

  std::vector<Text> present;
  ListFiles(fs, target, "", 0, present);
  for (const Text& path : present) {
    if (!listed.count(WindowsUpperCase(path))) plan.kept.push_back(path);
  }

  // The deepest folders first, those of one depth in name order.
  size_t deepest = 0;
  for (const Text& folder : folders) deepest = std::max(deepest, Depth(folder));
  for (size_t depth = deepest + 1; depth-- > 0;) {
    for (const Text& folder : folders) {
      if (Depth(folder) == depth) plan.folders.push_back(folder);
    }
  }
  plan.folders.push_back("");
  return plan;
}

std::vector<UninstallFailure> RemoveListedFiles(FileSystem& fs, const Text& target, const UninstallPlan& plan) {
  std::vector<UninstallFailure> failures;
  for (const Text& path : plan.remove) {
    if (!fs.RemoveFile(JoinPath(target, path))) {
      failures.push_back({path, Text(texts::kCannotDeleteFile) + JoinPath(target, path)});
    }
  }
  return failures;
}

Text UninstallMessage(const UninstallPlan& plan, const std::vector<UninstallFailure>& failures, const Text& target) {
  using namespace texts;
  Text message = kUninstalled;
  auto list = [&message](const std::vector<Text>& lines) {
    size_t shown = std::min(lines.size(), kMessageFiles);
    for (size_t i = 0; i < shown; ++i) message += "\r\n- " + lines[i];
    if (lines.size() > shown) message += "\r\n" + FillPlaceholders(kMoreFiles, {std::to_string(lines.size() - shown)});
  };
  std::vector<Text> kept;
  for (const Text& path : plan.changed) kept.push_back(path + kChangedSince);
  for (const Text& path : plan.kept) kept.push_back(path + kCreatedSince);
  if (!kept.empty()) {
    message += "\r\n\r\n" + FillPlaceholders(kKeptIn, {target});
    list(kept);
  }
  if (!failures.empty()) {
    std::vector<Text> reasons;
    for (const UninstallFailure& failure : failures) reasons.push_back(failure.reason);
    message += "\r\n\r\n" + Text(kNotRemoved);
    list(reasons);
  }
  return message;
}

UninstallRegistration MakeUninstallRegistration(const InstallValues& values, const FileList& list,
                                                DosTime program_date, const Text& program_version) {
  UninstallRegistration entry;
  entry.key_name = "Quentaro " + values.system_name;
  Text title = SystemTitle(values.config_record);
  for (char& c : title) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  title = TrimSpaces(title);
  entry.display_name = title.empty() ? values.system_name : title;
  entry.publisher = texts::kGroupName;
  entry.install_location = values.target_folder;
  entry.display_icon = JoinPath(values.target_folder, values.system_name + ".exe") + ",0";
  if (!program_version.empty()) {
    entry.display_version = program_version;
  } else if (program_date != kNoDosTime) {
    DosFields f = UnpackDosTime(program_date);
    entry.display_version =
        PadNumberLeft(f.year, 4, "0") + "." + PadNumberLeft(f.month, 2, "0") + "." + PadNumberLeft(f.day, 2, "0");
  }
  SetUninstaller(entry, JoinPath(values.target_folder, kUninstallerName));
  const int64_t kib = (list.TotalSize() + 1023) / 1024;
  entry.estimated_size_kib =
      static_cast<uint32_t>(std::min<int64_t>(kib, std::numeric_limits<uint32_t>::max()));
  return entry;
}

bool IsSafeRelativePath(const Text& path) { return PathFault(path) == nullptr; }

bool ReachedThroughLink(FileSystem& fs, const Text& target, const Text& relative) {
  for (Text part = relative; !part.empty(); part = DirPart(part)) {
    if (fs.IsLink(JoinPath(target, part))) return true;
    if (DirPart(part).size() >= part.size()) break;
  }
  return false;
}

void SetUninstaller(UninstallRegistration& entry, const Text& uninstaller) {
  entry.uninstall_string = "\"" + uninstaller + "\"";
  entry.quiet_uninstall_string = entry.uninstall_string + " /VERYSILENT /SUPPRESSMSGBOXES";
}

Text PathBelow(const Text& folder, const Text& file) {
  Text base = folder;
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  if (base.empty() || file.size() <= base.size() + 1) return Text();
  if (WindowsUpperCase(file.substr(0, base.size())) != WindowsUpperCase(base)) return Text();
  const char separator = file[base.size()];
  if (separator != '\\' && separator != '/') return Text();
  Text relative = file.substr(base.size() + 1);
  for (char& c : relative) {
    if (c == '/') c = '\\';
  }
  return PathFault(relative) == nullptr ? relative : Text();
}

void InstallationRecord::Written(const Text& file, int64_t size, DosTime date) {
  const Text relative = PathBelow(target_, file);
  if (relative.empty()) return;
  if (size < 0 || date == kNoDosTime) {
    list_.AddWritten(fs_, target_, relative);
  } else {
    list_.Add({relative, size, date});
  }
}

void InstallationRecord::Removed(const Text& file) {
  const Text relative = PathBelow(target_, file);
  if (!relative.empty()) list_.Remove(relative);
}

bool RunsAsUninstaller(const Text& program_file) {
  const Text name = WindowsUpperCase(FileNamePart(program_file));
  if (name == WindowsUpperCase(kUninstallerName)) return true;
  const size_t prefix = sizeof kRemovalCopyPrefix - 1;
  return name.size() > prefix + 4 && name.substr(0, prefix) == WindowsUpperCase(kRemovalCopyPrefix) &&
         name.substr(name.size() - 4) == ".TMP";
}

bool MoveUninstaller(FileSystem& fs, RegistryWriter& registry, const Text& program, const Text& target,
                     const Text& folder, StepLog& log) {
  const Text earlier = JoinPath(target, kUninstallerName);
  if (folder.empty() || WindowsUpperCase(folder) == WindowsUpperCase(target) || !fs.FileExists(earlier)) return false;
  auto read = ReadFileList(fs, target);
  FileList* list = std::get_if<FileList>(&read);
  if (list == nullptr) return false;
  list->Remove(kUninstallerName);
  list->SetTarget(target);
  const Text uninstaller = JoinPath(folder, kUninstallerName);
  Status status = program.empty() ? Status(Status::Kind::kOther, uninstaller) : ForceDirectories(fs, folder);
  if (status) status = WriteFileReplacing(fs, uninstaller, program);
  if (status) status = WriteFileList(fs, folder, *list);
  if (!status) {
    const Text& why = status.text();
    LogLine(log, texts::kLogUninstallerInTarget, {folder, why.empty() ? Text(texts::kCannotWriteFile) : why, target});
    fs.RemoveFile(uninstaller);
    return false;
  }
  UninstallRegistration entry;
  SetUninstaller(entry, uninstaller);
  const Text key = UninstallKeyPath("Quentaro " + FileNamePart(target));
  for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
    const auto location = registry.KeyExists(root, key) ? registry.ReadText(root, key, "InstallLocation") : std::nullopt;
    if (!location || WindowsUpperCase(*location) != WindowsUpperCase(target)) continue;
    if (auto error = registry.WriteValues(root, key, {{"UninstallString", entry.uninstall_string},
                                                      {"QuietUninstallString", entry.quiet_uninstall_string}})) {
      log.Failure({InstallStep::kUninstallEntry, error->key, error->text});
    }
  }
  fs.RemoveFile(earlier);
  fs.RemoveFile(JoinPath(target, kFileListName));
  LogLine(log, texts::kLogUninstallerMoved, {earlier, uninstaller});
  return true;
}

bool AddToFileList(FileSystem& fs, const Text& folder, const Text& name) {
  auto read = ReadFileList(fs, folder);
  FileList* list = std::get_if<FileList>(&read);
  return list != nullptr && list->AddWritten(fs, ListTarget(*list, folder), name) && WriteFileList(fs, folder, *list);
}

Text UninstallKeyPath(const Text& key_name) { return Text(kUninstallKeyParent) + "\\" + key_name; }

std::vector<RegistryValue> UninstallValues(const UninstallRegistration& entry) {
  std::vector<RegistryValue> values = {
      {"DisplayName", entry.display_name},
      {"Publisher", entry.publisher},
      {"InstallLocation", entry.install_location},
      {"DisplayIcon", entry.display_icon},
  };
  if (!entry.display_version.empty()) values.push_back({"DisplayVersion", entry.display_version});
  if (!entry.install_date.empty()) values.push_back({"InstallDate", entry.install_date});
  values.push_back({"UninstallString", entry.uninstall_string});
  values.push_back({"QuietUninstallString", entry.quiet_uninstall_string});
  values.push_back({"EstimatedSize", entry.estimated_size_kib});
  values.push_back({"NoModify", uint32_t{entry.no_modify ? 1u : 0u}});
  values.push_back({"NoRepair", uint32_t{entry.no_repair ? 1u : 0u}});
  return values;
}

std::variant<RegistryRoot, RegistryError> RegisterUninstallEntry(RegistryWriter& registry,
                                                                const UninstallRegistration& entry) {
  const Text key = UninstallKeyPath(entry.key_name);
  const std::vector<RegistryValue> values = UninstallValues(entry);
  std::optional<RegistryError> error;
  for (RegistryRoot root : {RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}) {
    error = registry.WriteValues(root, key, values);
    if (!error) return root;
    // Values written before the failure would make an entry without its
    // uninstaller or name.
    registry.RemoveKey(root, key);
    if (error->kind != RegistryErrorKind::kAccessDenied) break;
  }
  return *error;
}

std::vector<StepFailure> WriteUninstallFiles(FileSystem& fs, const Text& program, const Text& target,
                                             InstallationRecord& record, StepLog& log,
                                             const std::function<bool(const Text&)>& will_write) {
  std::vector<StepFailure> failures;
  auto failed = [&](const Text& subject, const Text& error) {
    failures.push_back({InstallStep::kUninstallData, subject, error});
    log.Failure(failures.back());
  };
  // The uninstaller, written beside its place and moved there when whole.
  const Text uninstaller = JoinPath(target, kUninstallerName);
  if (will_write && !will_write(uninstaller)) return failures;
  const Status written = program.empty() ? Status(Status::Kind::kOther, uninstaller)
                                         : WriteFileReplacing(fs, uninstaller, program);
  if (!written) {
    const Text& why = written.text();
    failed(uninstaller, why.empty() ? Text(texts::kCannotWriteFile) + uninstaller : why);
    return failures;
  }
  record.Written(uninstaller);
  log.Line(FillPlaceholders(texts::kLogUninstallerWritten, {uninstaller, std::to_string(program.size())}));

  const Text list = JoinPath(target, kFileListName);
  if (will_write && !will_write(list)) return failures;
  if (Status written_list = WriteFileList(fs, target, record.list()); !written_list) {
    const Text& error = written_list.text();
    failed(list, error.empty() ? Text(texts::kCannotWriteFile) + list : error);
    return failures;
  }
  log.Line(FillPlaceholders(texts::kLogFileListWritten, {list, std::to_string(record.list().files().size())}));
  return failures;
}

std::optional<StepFailure> RegisterUninstall(FileSystem& fs, RegistryWriter& registry, const InstallValues& values,
                                             const FileList& list, StepLog& log, const Text& install_date,
                                             std::optional<RegistryRoot>* registered_under) {
  const Text system_program = JoinPath(values.target_folder, values.system_name + ".exe");
  UninstallRegistration entry =
      MakeUninstallRegistration(values, list, fs.FileAge(system_program), ProgramFileVersion(fs, system_program));
  entry.install_date = install_date;
  auto registered = RegisterUninstallEntry(registry, entry);
  if (const RegistryError* error = std::get_if<RegistryError>(&registered)) {
    StepFailure failure{InstallStep::kUninstallEntry, error->key, error->text};
    log.Failure(failure);
    return failure;
  }
  const RegistryRoot root = std::get<RegistryRoot>(registered);
  if (registered_under != nullptr) *registered_under = root;
  log.Line(FillPlaceholders(texts::kLogUninstallRegistered, {RootName(root), UninstallKeyPath(entry.key_name)}));
  return std::nullopt;
}

UninstallDataResult WriteUninstallData(FileSystem& fs, RegistryWriter& registry, const Text& program,
                                       const InstallValues& values, InstallationRecord& record, StepLog& log,
                                       const Text& install_date) {
  UninstallDataResult result;
  result.failures = WriteUninstallFiles(fs, program, values.target_folder, record, log);
  if (!result.failures.empty()) return result;
  if (auto failure =
          RegisterUninstall(fs, registry, values, record.list(), log, install_date, &result.registered_under)) {
    result.failures.push_back(*failure);
  }
  return result;
}

}  // namespace qs
