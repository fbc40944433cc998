#include "backup/entry_writer.h"

namespace qs::bck {

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// A name that can stand as the last part of a path inside the destination.
bool IsPlainName(const Text& name) { return !name.empty() && name != "." && name != ".."; }

// A stored path without its drive prefix: "C:\a\b" and "C:a\b" -> "a\b"; a
// relative one ("a\b", from `bck create` of relative paths) stays whole.
Text WithoutDrive(const Text& stored) {
  const bool drive = stored.size() >= 2 && stored[1] == ':' &&
                     ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  if (!drive) return stored;
  return stored.substr(stored.size() > 2 && IsSlash(stored[2]) ? 3 : 2);
}

Text WithReason(const char* what, const Text& system_text) {
  return system_text.empty() ? Text(what) : Text(what) + ": " + system_text;
}

}  // namespace

Text RestoredName(const Text& stored) {
  size_t cut = stored.find_last_of("\\/:");
  return cut == Text::npos ? stored : stored.substr(cut + 1);
}

Text NameFault(const Text& name) {
  if (!IsPlainName(name)) return "names no file";
  if (IsDeviceName(name)) return "is a device name";
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "holds a control character";
    if (Text("<>:\"/\\|?*").find(c) != Text::npos) return "holds " + Text(1, c) + ", which Windows names cannot";
  }
  if (name.back() == '.' || name.back() == ' ') return "ends with a dot or a blank, which Windows drops";
  return Text();
}

std::variant<Text, Text> TargetPath(const Text& stored, const Text& dest, bool full_path) {
  using Result = std::variant<Text, Text>;
  auto refused = [](const char* why) { return Result(std::in_place_index<1>, why); };
  if (dest.empty()) return Result(std::in_place_index<0>, stored);
  if (!full_path) {
    Text name = RestoredName(stored);
    if (!IsPlainName(name)) return refused("name refused: it names no file");
    if (IsDeviceName(name)) return refused("name refused: a device name");
    return Result(std::in_place_index<0>, dest + name);
  }
  // What is left without the drive must be a relative path going down only.
  Text rest = WithoutDrive(stored);
  if (rest.find(':') != Text::npos) return refused("name refused: another drive or a stream");
  if (!rest.empty() && IsSlash(rest[0])) return refused("name refused: a path from the root");
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < rest.size() && !IsSlash(rest[end])) ++end;
    Text part = rest.substr(start, end - start);
    if (part == "..") return refused("name refused: it leads outside the destination");
    if (IsDeviceName(part)) return refused("name refused: a device name");
    if (end == rest.size()) {
      if (!IsPlainName(part)) return refused("name refused: it names no file");
      break;
    }
    start = end + 1;
  }
  return Result(std::in_place_index<0>, dest + rest);
}

Text UncheckedTargetPath(const Text& stored, const Text& dest, bool full_path) {
  if (dest.empty()) return stored;
  if (full_path) return dest + WithoutDrive(stored);
  size_t cut = stored.find_last_of("\\/:");
  return dest + (cut == Text::npos ? stored : stored.substr(cut + 1));
}

Text DestinationFolder(const Text& dest) {
  if (!dest.empty() && dest.back() != '\\') return dest + '\\';
  return dest;
}

RestoreError WriteFailure(const Text& target, const char* what, const Text& system_text, const Text& after) {
  return {ErrorKind::kWriteFailed, target, WithReason(what, system_text) + after, system_text};
}

bool EntryWriter::ModeWants(RestoreMode mode, const Text& target, DosTime date) {
  if (mode == RestoreMode::kAll) return true;
  bool exists = fs_.FileExists(target);
  bool older = exists && fs_.FileAge(target) < date;
  switch (mode) {
    case RestoreMode::kAll: return true;
    case RestoreMode::kNoOverwrite: return !exists;
    case RestoreMode::kNewer: return !exists || older;
    case RestoreMode::kExisting: return exists;
    case RestoreMode::kExistingNewer: return older;
  }
  return true;
}

std::optional<RestoreError> EntryWriter::PrepareFolders(const Text& target) {
  Text dir = DirPart(target);
  if (dir.empty() || folders_.count(dir)) return std::nullopt;
  size_t start = 0;
  if (!dest_.empty() && target.compare(0, dest_.size(), dest_) == 0) {
    Text root = dest_.substr(0, dest_.size() - 1);
    if (!folders_.count(root) && !fs_.DirExists(root)) {
      if (Status made = ForceDirectories(fs_, root); !made) {
        return WriteFailure(target, "the folder could not be made", made.text(), ": " + root);
      }
    }
    folders_.insert(root);
    start = dest_.size();
  } else {
    if (Status made = ForceDirectories(fs_, dir); !made) {
      return WriteFailure(target, "the folder could not be made", made.text(), ": " + dir);
    }
    folders_.insert(dir);
    return std::nullopt;
  }
  while (start < dir.size()) {
    size_t end = start;
    while (end < dir.size() && !IsSlash(dir[end])) ++end;
    Text folder = dir.substr(0, end);
    start = end + 1;
    if (folders_.count(folder)) continue;
    if (fs_.IsLink(folder)) {
      return RestoreError{ErrorKind::kRefusedPath, target, "name refused: a link stands in its path: " + folder};
    }
    if (fs_.DirExists(folder)) {
      folders_.insert(folder);
      continue;
    }
    if (Status made = fs_.CreateDir(folder); !made) {
      if (fs_.FileExists(folder)) {
        return WriteFailure(target, "the folder could not be made: a file stands in the way", Text(), ": " + folder);
      }
      return WriteFailure(target, "the folder could not be made", made.text(), ": " + folder);
    }
    folders_.insert(folder);
  }
  return std::nullopt;
}

bool EntryWriter::Create(const Text& target, PendingEntry* p, bool hash_new, bool hash_replacing, Text* why) {
  if (std::unique_ptr<File> f = fs_.CreateNew(target)) {
    p->temp = target;
    p->in_place = true;
    p->file = std::make_unique<TargetFile>(std::move(f), hash_new);
    return true;
  }
  return CreateTemp(target, p, hash_replacing, why);
}

bool EntryWriter::CreateTemp(const Text& target, PendingEntry* p, bool hash, Text* why) {
  Text dir = DirPart(target);
  for (int i = 0; i < 1000; ++i) {
    Text name = "~bck" + std::to_string(i) + ".tmp";
    Text temp = dir.empty() ? name : JoinPath(dir, name);
    OpenResult f = fs_.CreateNew(temp);
    if (f) {
      p->temp = temp;
      p->file = std::make_unique<TargetFile>(f.Take(), hash);
      return true;
    }
    *why = f.status().text();
    if (!fs_.NameTaken(temp)) return false;
  }
  return false;
}

void EntryWriter::Close(PendingEntry* p, bool keep, bool flush) {
  if (!p->file) return;
  p->result.dated = p->file->SetDosTime(p->result.date).ok();
  bool closed = (!keep || !flush || p->file->Flush()) && p->file->Close();
  Text failure = p->file->failure();
  p->file.reset();
  if (keep && !closed) {
    p->result.error = WriteFailure(p->result.target, "cannot write the file", failure);
    keep = false;
  }
  if (keep && !p->in_place) {
    if (Status moved = fs_.ReplaceFile(p->temp, p->result.target); !moved) {
      p->result.error =
          fs_.DirExists(p->result.target)
              ? WriteFailure(p->result.target, "cannot replace the file: a folder stands in the way", Text())
              : WriteFailure(p->result.target, "cannot replace the file", moved.text());
      keep = false;
    }
  }
  if (!keep) fs_.RemoveFile(p->temp);
  p->written = keep;
}

}  // namespace qs::bck
