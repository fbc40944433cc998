/*
 * Turns the record of what an installation wrote into text and back, and vets every path on the
 * way in from that text. InstallationRecord reduces full paths to relative ones with PathBelow and
 * feeds a FileList, which FormatFileList and WriteFileList store. ReadFileList and ParseFileList
 * rebuild the list, stopping at the first line out of form. PathFault is the one path rule behind
 * parsing, PathBelow and IsSafeRelativePath. FileList keeps files_ and index_ in step: each
 * upper-case path maps to its entry's position, so whatever changes one must change the other.
 */
#include "assist/installed_files.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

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
    // A leading, doubled or trailing separator leaves an empty part, so "\a", "a\\b" and "a\" are
    // all refused here.
    if (part.empty()) return texts::kPathAbsolute;
    // Catches ".", ".." and also any longer run of dots and blanks.
    if (part.find_first_not_of(". ") == Text::npos) return texts::kPathDots;
    // Windows drops dots and blanks at the end of a name, so "a.txt." would reach "a.txt" under a
    // second spelling that the index takes for another file.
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
  // The size must exceed 3, so a bare "C:\" is refused. The drive's colon is checked here because
  // PathFault, given only the rest, refuses any colon.
  const bool drive = path.size() > 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     path[2] == '\\';
  if (!drive) return texts::kPathNotFull;
  return PathFault(path.substr(3));
}

// Why a shortcut's recorded path is refused; null when it is a full path on
// a drive to a ".lnk" file.
const char* ShortcutPathFault(const Text& path) {
  if (const char* fault = FullPathFault(path)) return fault;
  // Eight characters is the shortest full path with a name before the extension: "C:\a.lnk".
  if (path.size() < 8 || WindowsUpperCase(path.substr(path.size() - 4)) != WindowsUpperCase(".lnk")) return texts::kPathNotShortcut;
  return nullptr;
}

// Reads exactly `count` digits and does not check the length: the caller must know that `first +
// count` lies within `text`, as ParseDate does by testing for 19 characters first.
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
  // 1980 to 2107 are the years a DOS date can hold. Only digits were accepted, so no field is
  // negative and the time needs upper limits alone. The day is not checked against its month.
  if (f.year < 1980 || f.year > 2107 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 ||
      f.minute > 59 || f.second > 59) {
    return false;
  }
  out = PackDosTime(f);
  return true;
}

bool ParseSize(const Text& text, int64_t& out) {
  // Eighteen digits stay below the int64_t maximum of about 9.22e18, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 18) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

}  // namespace

int64_t SizeOf(FileSystem& fs, const Text& path) {
  std::unique_ptr<File> file = fs.OpenRead(path, Share::kReadWrite);
  return file ? file->Size() : -1;
}

void FileList::Add(const InstalledFile& file) {
  // emplace leaves an existing key's position alone, so a rewritten file keeps its place in files_
  // and takes the new size, date and spelling.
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
  // An earlier entry of the same path stays as it was when this fails.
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
  // Erasing moves later entries down by one, and their positions must follow: with three files,
  // removing position 1 turns index 2 into 1.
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

// Paths are written unchecked, yet a single one that PathFault refuses makes ParseFileList reject
// the whole list, so they must be sound before they are added.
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
    // The last line may lack its line end; `pos` then goes to the end of the bytes and the loop
    // stops.
    pos = end == Text::npos ? bytes.size() : end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header_seen) {
      if (line != kFileListHeader) return FileListError{line_number, texts::kNotAFileList};
      header_seen = true;
      continue;
    }
    if (line.empty()) continue;
    // A file's line has to begin with a digit, so neither prefix can be mistaken for one. The
    // `sizeof` counts the closing null, hence the - 1: 7 characters for "atalho" and its tab.
    if (line.rfind(kShortcutLinePrefix, 0) == 0) {
      const Text shortcut = line.substr(sizeof kShortcutLinePrefix - 1);
      if (const char* fault = ShortcutPathFault(shortcut)) return FileListError{line_number, fault};
      list.AddShortcut(shortcut);
      continue;
    }
    if (line.rfind(kTargetLinePrefix, 0) == 0) {
      const Text folder = line.substr(sizeof kTargetLinePrefix - 1);
      if (const char* fault = FullPathFault(folder)) return FileListError{line_number, fault};
      // An accepted folder is never empty, so a target already set means a second such line.
      if (!list.target().empty()) return FileListError{line_number, texts::kLineOutOfFormat};
      list.SetTarget(folder);
      continue;
    }
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == Text::npos ? Text::npos : line.find('\t', tab1 + 1);
    if (tab2 == Text::npos) return FileListError{line_number, texts::kLineOutOfFormat};
    InstalledFile file;
    // The path is all that follows the second tab; a further tab in it is refused by PathFault as
    // a control character.
    file.path = line.substr(tab2 + 1);
    if (!ParseSize(line.substr(0, tab1), file.size)) return FileListError{line_number, texts::kBadSize};
    if (!ParseDate(line.substr(tab1 + 1, tab2 - tab1 - 1), file.written)) {
      return FileListError{line_number, texts::kBadDate};
    }
    if (const char* fault = PathFault(file.path)) return FileListError{line_number, fault};
    list.Add(file);
  }
  // Reached without a header only for empty input, since any first line either matches or returns
  // above.
  if (!header_seen) return FileListError{0, texts::kEmptyFileList};
  return list;
}

std::variant<FileList, FileListError> ReadFileList(FileSystem& fs, const Text& folder) {
  Text bytes;
  // Far beyond any real list.
  Status why;
  // The limit is 64 MiB (67,108,864 bytes).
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
    // A list here that cannot be read is returned as its error, not passed over for the target's.
    // One that names another folder, or none, falls through to the list in the target.
    if (list == nullptr || WindowsUpperCase(list->target()) == WindowsUpperCase(target)) return read;
  }
  return ReadFileList(fs, target);
}

Status WriteFileList(FileSystem& fs, const Text& folder, const FileList& list) {
  // Written beside the list and moved over it when complete: a failure
  // leaves the earlier list as it was.
  return WriteFileReplacing(fs, JoinPath(folder, kFileListName), FormatFileList(list));
}

bool IsSafeRelativePath(const Text& path) { return PathFault(path) == nullptr; }

Text PathBelow(const Text& folder, const Text& file) {
  Text base = folder;
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  // Requires at least one character after the separator, which also keeps the index into `file`
  // below in range.
  if (base.empty() || file.size() <= base.size() + 1) return Text();
  if (WindowsUpperCase(file.substr(0, base.size())) != WindowsUpperCase(base)) return Text();
  const char separator = file[base.size()];
  // Without this test "C:\App" would claim "C:\Application\x.dll". With it, folder "C:\App\" and
  // file "c:\app\intl/x.dll" give "intl\x.dll".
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
  // Both values are needed to list the file unseen; if either is missing, size and date are both
  // read from the disk.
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

bool AddToFileList(FileSystem& fs, const Text& folder, const Text& name) {
  auto read = ReadFileList(fs, folder);
  FileList* list = std::get_if<FileList>(&read);
  // The order matters: the list is stored only after the file was looked at, so a file that cannot
  // be read also gives false and leaves the stored list untouched.
  return list != nullptr && list->AddWritten(fs, ListTarget(*list, folder), name) && WriteFileList(fs, folder, *list);
}

}  // namespace qs
