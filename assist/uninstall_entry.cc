#include "assist/uninstall_entry.h"

#include <algorithm>
#include <limits>
#include <string>

#include "assist/file_version.h"
#include "assist/shell.h"
#include "assist/texts.h"
#include "common/dostime.h"

namespace qs {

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

void SetUninstaller(UninstallRegistration& entry, const Text& uninstaller) {
  entry.uninstall_string = "\"" + uninstaller + "\"";
  entry.quiet_uninstall_string = entry.uninstall_string + " /VERYSILENT /SUPPRESSMSGBOXES";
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
