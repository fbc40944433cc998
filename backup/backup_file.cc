#include "backup/backup_file.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "backup/format.h"
#include "backup/sections.h"

namespace qs::bck {

Text ErrorText(int32_t code) {
  switch (code) {
    case 1: return "Cannot read file";
    case 2: return "Overwriting file failed";
    case 3: return "Cannot read archive";
    case 4: return "Cannot write to archive";
    case 5: return "Invalid archive type";
    case 6: return "Compression error";
    case 7: return "Cannot create temporary file to save the file IDs";
    default: return Text();
  }
}

void TBackupFile::SetBackupMode(TBackupMode mode) {
  if (mode == bmIncremental && backup_mode_ != bmIncremental) SetArchiveFlag = true;
  backup_mode_ = mode;
}

TPercentage TBackupFile::Percent() const {
  if (TotalSize <= 0) return 100;
  int64_t p = DoneSize * 100 / TotalSize;
  if (p < 0) return 0;
  if (p > 100) return 100;
  return static_cast<TPercentage>(p);
}

void TBackupFile::ProgressStep(int64_t amount) {
  DoneSize += amount;
  if (OnProgress) OnProgress(*this, CurrentFile, Percent(), ContinueFlag);
}

void TBackupFile::ReportError(int32_t Code) {
  Text text = ErrorText(Code);
  if (OnError) {
    OnError(*this, Code, text);
  } else if (Boxes != nullptr) {
    Boxes->ShowError(text);
  }
}

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }
bool IsSeparator(char c) { return IsSlash(c) || c == ':'; }

// A name that can stand as the last part of a path inside the destination.
bool IsPlainName(const Text& name) { return !name.empty() && name != "." && name != ".."; }

// Where an entry stored as `stored` goes below `dest` (which ends with "\"),
// or nothing when the stored name would lead outside it. An empty `dest`
// restores to the stored path itself: that is what the mode is for.
std::optional<Text> TargetPath(const Text& stored, const Text& dest, bool full_path) {
  if (dest.empty()) return stored;
  if (!full_path) {
    size_t cut = stored.find_last_of("\\/:");
    Text name = cut == Text::npos ? stored : stored.substr(cut + 1);
    if (!IsPlainName(name)) return std::nullopt;
    return dest + name;
  }
  // The stored path without its three-character drive prefix; what is left
  // must be a relative path going down only.
  Text rest = stored.size() > 3 ? stored.substr(3) : Text();
  if (rest.find(':') != Text::npos) return std::nullopt;  // another drive, or a stream
  if (rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1])) return std::nullopt;  // UNC
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < rest.size() && !IsSlash(rest[end])) ++end;
    Text part = rest.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (end == rest.size()) {
      if (!IsPlainName(part)) return std::nullopt;
      break;
    }
    start = end + 1;
  }
  return dest + rest;
}

// The target of the writer's own list, which is never written: the same
// places as above, taken as they stand since nothing will be created there.
Text UncheckedTargetPath(const Text& stored, const Text& dest, bool full_path) {
  if (dest.empty()) return stored;
  if (full_path) return dest + (stored.size() > 3 ? stored.substr(3) : Text());
  size_t cut = stored.find_last_of("\\/:");
  return dest + (cut == Text::npos ? stored : stored.substr(cut + 1));
}

// `name` with the extension of its last path part replaced by "." + `ext`.
Text ReplaceExtension(const Text& name, const Text& ext) {
  size_t part = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsSeparator(name[i])) part = i + 1;
  }
  size_t dot = name.rfind('.');
  Text stem = dot != Text::npos && dot >= part ? name.substr(0, dot) : name;
  return stem + "." + ext;
}

// A target file being written: dated and closed however its handling ends.
struct TargetFile {
  std::unique_ptr<File> file;
  DosTime date = 0;
  TargetFile() = default;
  TargetFile(const TargetFile&) = delete;
  TargetFile& operator=(const TargetFile&) = delete;
  ~TargetFile() { Finish(); }
  void Finish() {
    if (!file) return;
    file->SetDosTime(date);
    file->Close();
    file.reset();
  }
};

template <typename F>
struct OnExit {
  F f;
  ~OnExit() { f(); }
};
template <typename F>
OnExit(F) -> OnExit<F>;

}  // namespace

bool TBackupFile::Restore(const Text& ArchiveName, const Text& DestFolder) {
  Text dest = DestFolder;
  if (!dest.empty() && dest.back() != '\\') dest += '\\';
  Text archive_name = ArchiveName;
  const bool in_memory = ArchiveName == kStreamArchiveName;
  FileSystem& fs = *fs_;

  ErrorCode = 0;
  RestoredCount = 0;
  ContinueFlag = true;

  std::unique_ptr<File> volume;
  File* stream = nullptr;
  if (in_memory) {
    stream = ArchiveStream;
  } else {
    if (!fs.FileExists(archive_name)) return false;
    volume = fs.OpenRead(archive_name, Share::kReadWrite);
    stream = volume.get();
  }
  Restoring = true;
  std::unique_ptr<VolumeReader> reader;
  OnExit cleanup{[&] {
    // The caller's stream is left standing right after what was read.
    if (in_memory && reader) reader->GiveBack();
    Restoring = false;
  }};
  if (stream == nullptr) throw EBackupError(kCannotReadArchive);
  reader = std::make_unique<VolumeReader>(*stream);

  try {
    int32_t title_length = reader->ReadInt32();
    if (title_length < 0 || title_length > kMaxNameLength) throw EBackupError(kStreamReadError);
    reader->Skip(static_cast<size_t>(title_length));
    TotalSize = reader->ReadInt32();
    HeaderExtra = reader->ReadInt32();
  } catch (const EBackupError&) {
    throw EBackupError(kCannotReadArchive);
  }
  DoneSize = 0;

  SectionReader sections;
  bool decision = true;     // held over a volume marker for the entry before it
  bool have_entry = false;  // whether a file entry stood before a volume marker
  DosTime file_date = 0;
  int32_t name_length = 0;
  do {
    name_length = reader->ReadInt32();
    if (name_length <= 0) continue;
    if (name_length > kMaxNameLength) throw EBackupError(kStreamReadError);
    Text name(static_cast<size_t>(name_length), '\0');
    reader->Read(name.data(), name.size());

    if (name.compare(0, kVolumeMarkerPrefix, kVolumeMarker) == 0) {
      // An in-memory archive has no name to find its next volume by.
      if (in_memory) throw EBackupError(kCannotReadArchive);
      reader.reset();
      volume.reset();
      Text digits = name.substr(kVolumeMarkerPrefix, 3);
      bool numeric = !digits.empty();
      for (char c : digits) numeric = numeric && c >= '0' && c <= '9';
      if (!numeric) throw EBackupError(kStreamReadError);
      Text number = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
      uint16_t disk_id = static_cast<uint16_t>(std::stoi(digits));
      do {
        if (OnNeedDisk) {
          OnNeedDisk(*this, disk_id, ContinueFlag);
        } else {
          ContinueFlag = Boxes != nullptr &&
                         Boxes->AskNextDisk("Please insert disk " + number + " and click OK to continue.");
        }
        archive_name = ReplaceExtension(archive_name, digits);
      } while (!fs.FileExists(archive_name) && ContinueFlag);
      if (!ContinueFlag) continue;

      volume = fs.OpenRead(archive_name, Share::kReadWrite);
      if (!volume) throw EBackupError(kCannotReadArchive);
      reader = std::make_unique<VolumeReader>(*volume);
      // The continuation of the last file entry; with none before the marker
      // there is nothing to continue, and the section is passed over.
      bool restore = decision && have_entry;
      TargetFile target;
      target.date = file_date;
      if (restore) {
        target.file = fs.OpenWrite(CurrentFile);
        if (!target.file || !target.file->SeekEnd()) throw EBackupError(kStreamWriteError);
      }
      sections.ReadDataSection(*this, *reader, target.file.get(), restore);
      continue;
    }

    // A file entry.
    file_date = reader->ReadInt32();
    have_entry = true;
    const bool file_list = name == kFileListName;
    std::optional<Text> path =
        file_list ? UncheckedTargetPath(name, dest, RestoreFullPath) : TargetPath(name, dest, RestoreFullPath);
    if (!path) {
      // Would land outside the destination: not written, reported at the end.
      CurrentFile = name;
      decision = false;
      ErrorCode = kErrorCannotReadFile;
    } else {
      CurrentFile = *path;
      bool exists = fs.FileExists(CurrentFile);
      bool older = exists && fs.FileAge(CurrentFile) < file_date;
      switch (RestoreMode) {
        case rmAll: decision = true; break;
        case rmNoOverwrite: decision = !exists; break;
        case rmNewer: decision = !exists || older; break;
        case rmExisting: decision = exists; break;
        case rmExistingNewer: decision = older; break;
      }
      if (file_list) {
        decision = false;
      } else if (OnRestoreFile) {
        OnRestoreFile(*this, CurrentFile, file_date, decision);
      }
      if (decision) decision = ForceDirectories(fs, DirPart(CurrentFile));
    }

    if (!decision) {
      sections.ReadDataSection(*this, *reader, nullptr, false);
      continue;
    }
    TargetFile target;
    target.date = file_date;
    try {
      // The signature is checked before an existing file is emptied.
      SectionReader::Coding coding = SectionReader::ReadSignature(*reader);
      target.file = fs.Create(CurrentFile);
      if (!target.file) throw EBackupError(kStreamWriteError);
      sections.ReadBody(*this, coding, *reader, target.file.get(), true);
      ++RestoredCount;
    } catch (const std::exception&) {
      ErrorCode = kErrorCannotReadFile;
      ContinueFlag = false;
    }
  } while (name_length != 0 && ContinueFlag);

  if (in_memory) reader->GiveBack();
  reader.reset();
  volume.reset();
  bool result = ErrorCode == 0 && ContinueFlag;
  if (OnProgress) OnProgress(*this, Text(), 100, ContinueFlag);
  Restoring = false;
  if (ErrorCode != 0) ReportError(ErrorCode);
  return result;
}

}  // namespace qs::bck
