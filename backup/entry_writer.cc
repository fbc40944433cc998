#include "backup/entry_writer.h"

#include <deque>
#include <utility>

#include "common/threads.h"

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

// Flushes and closes the files handed to it on threads of its own. The
// files are held, open, until kHeld of them wait, or kBytesHeld bytes, or
// the restore ends; then all of them are flushed at once, on kThreads
// threads: flushes that come together reach the disk together (a
// journaling file system commits them in one go), they do not hold up the
// restore's writes file by file, and large files go to the disk while the
// restore writes the next ones.
// Add waits while kHeld files wait, taken by the threads or not. Settle
// and Finish flush everything held and wait for it.
class EntryWriter::Flusher {
 public:
  // Four threads flush a burst of small files about as fast as sixteen, and
  // each thread costs memory: under Wine about a megabyte, whatever its stack.
  static constexpr int kThreads = 4;

  Flusher() : work_(mutex_), room_(mutex_), done_(mutex_) {
    try {
      for (int i = 0; i < kThreads; ++i) threads_.push_back(std::make_unique<Thread>(&Flusher::Work, this));
    } catch (const std::bad_alloc&) {
      // Fewer threads, or none: the files are then flushed as they come.
    }
  }
  ~Flusher() { Finish(); }
  Flusher(const Flusher&) = delete;
  Flusher& operator=(const Flusher&) = delete;

  void Add(std::unique_ptr<File> file, const Text& path, int64_t bytes) {
    if (threads_.empty()) {
      FlushAndClose(*file, path);
      return;
    }
    MutexLock lock(mutex_);
    room_.WaitUntil([this] { return waiting_.size() < kHeld; });
    waiting_.push_back({std::move(file), path});
    held_bytes_ += bytes;
    if (waiting_.size() - released_ >= kHeld || held_bytes_ >= kBytesHeld) Release();
  }
  // Flushes and closes every file held, and waits for them: a file may then
  // be opened, or replaced, again.
  void Settle() {
    MutexLock lock(mutex_);
    Release();
    done_.WaitUntil([this] { return waiting_.empty() && flushing_ == 0; });
  }
  // Once every file handed over is flushed and closed: the first that could
  // not be (its path and the system's text), if any.
  std::optional<std::pair<Text, Text>> Finish() {
    {
      MutexLock lock(mutex_);
      ending_ = true;
      Release();
    }
    threads_.clear();  // each waits for its thread to end
    return failure_;
  }

 private:
  static constexpr size_t kHeld = EntryWriter::kFilesHeld;
  static constexpr int64_t kBytesHeld = int64_t{32} << 20;
  struct Waiting {
    std::unique_ptr<File> file;
    Text path;
  };
  // With mutex_ held: the threads take every file now waiting.
  void Release() {
    released_ = waiting_.size();
    held_bytes_ = 0;
    work_.SignalAll();
  }
  static void Work(void* self) { static_cast<Flusher*>(self)->Run(); }
  void Run() {
    for (;;) {
      Waiting next;
      {
        MutexLock lock(mutex_);
        work_.WaitUntil([this] { return released_ > 0 || ending_; });
        if (released_ == 0) return;
        next = std::move(waiting_.front());
        waiting_.pop_front();
        --released_;
        ++flushing_;
        room_.SignalAll();
      }
      FlushAndClose(*next.file, next.path);
      MutexLock lock(mutex_);
      if (--flushing_ == 0 && waiting_.empty()) done_.SignalAll();
    }
  }
  void FlushAndClose(File& file, const Text& path) {
    Status status = file.Flush();
    Status closed = file.Close();
    if (status) status = closed;
    if (status) return;
    MutexLock lock(mutex_);
    if (!failure_) failure_.emplace(path, status.text());
  }

  Mutex mutex_;
  CondVar work_, room_, done_;
  std::deque<Waiting> waiting_;  // the first released_ of them are the threads' to take
  size_t released_ = 0;
  int64_t held_bytes_ = 0;  // written to the files not yet released
  int flushing_ = 0;  // files taken by a thread, not yet closed
  bool ending_ = false;
  std::optional<std::pair<Text, Text>> failure_;
  std::vector<std::unique_ptr<Thread>> threads_;
};

EntryWriter::EntryWriter(FileSystem& fs, Text dest) : fs_(fs), dest_(std::move(dest)) {}

EntryWriter::~EntryWriter() = default;

void EntryWriter::StartFlushing(bool beside) {
  flushing_ = true;
  flush_volume_ = !dest_.empty() && fs_.FlushVolume(dest_);
  if (beside && !flush_volume_ && fs_.FilesOnAnyThread()) flusher_ = std::make_unique<Flusher>();
}

void EntryWriter::Written(const Text& target) {
  if (flush_volume_) written_.push_back(target);
}

std::optional<RestoreError> EntryWriter::FinishFlushing() {
  std::optional<RestoreError> failure;
  if (flusher_) {
    if (auto failed = flusher_->Finish()) failure = WriteFailure(failed->first, "cannot write the file", failed->second);
    flusher_.reset();
  }
  std::vector<Text> written = std::move(written_);
  written_.clear();
  if (written.empty() || fs_.FlushVolume(dest_)) return failure;
  for (const Text& path : written) {
    OpenResult file = fs_.OpenWrite(path);
    Status status = file ? file->Flush() : file.status();
    if (file) {
      Status closed = file->Close();
      if (status) status = closed;
    }
    if (status) continue;
    if (!failure) failure = WriteFailure(path, "cannot write the file to the disk", status.text());
    break;
  }
  return failure;
}

bool EntryWriter::Create(const Text& target, PendingEntry* p, bool hash_new, bool hash_replacing, Text* why) {
  if (std::unique_ptr<File> f = fs_.CreateNew(target)) {
    p->temp = target;
    p->in_place = true;
    p->file = std::make_unique<TargetFile>(std::move(f), hash_new);
    return true;
  }
  // The same name may have come earlier in this restore: its file is closed
  // before it is replaced.
  if (flusher_) flusher_->Settle();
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
  // One flush of the volume at the end covers a file written under its own
  // name; one written under a temporary name is on the disk before it takes
  // the name of the one it replaces.
  flush = keep && flush && (!p->in_place || !flush_volume_);
  if (flush && p->in_place && flusher_) {
    // Flushed and closed on the flusher's threads; FinishFlushing waits for it.
    const int64_t bytes = p->file->size();
    if (std::unique_ptr<File> file = p->file->Release()) {
      flusher_->Add(std::move(file), p->temp, bytes);
      p->file.reset();
      p->written = true;
      return;
    }
  }
  bool closed = (!flush || p->file->Flush()) && p->file->Close();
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
