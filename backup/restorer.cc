#include "backup/restorer.h"

#include <atomic>
#include <memory>
#include <set>
#include <variant>

#include "backup/checksum_list.h"
#include "backup/format.h"
#include "backup/read_ahead.h"
#include "backup/sections.h"
#include "backup/volume_name.h"
#include "common/threads.h"

namespace qs::bck {

Percentage PercentOf(int64_t done, int32_t total_field) {
  const int64_t total = TotalSizeAsStored(total_field);
  if (total == 0) return 100;
  int64_t p = done * 100 / total;
  if (p < 0) return 0;
  if (p > 100) return 100;
  return static_cast<Percentage>(p);
}

namespace {
std::atomic<int> chosen_threading{-1};
}  // namespace

Threading DefaultThreading() {
  int chosen = chosen_threading.load();
  if (chosen >= 0) return static_cast<Threading>(chosen);
  return Threading::kAuto;
}

void SetDefaultThreading(Threading threading) { chosen_threading.store(static_cast<int>(threading)); }

namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// A name that can stand as the last part of a path inside the destination.
bool IsPlainName(const Text& name) { return !name.empty() && name != "." && name != ".."; }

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

namespace {

// A stored path without its drive prefix: "C:\a\b" and "C:a\b" -> "a\b"; a
// relative one ("a\b", from `bck create` of relative paths) stays whole.
Text WithoutDrive(const Text& stored) {
  const bool drive = stored.size() >= 2 && stored[1] == ':' &&
                     ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  if (!drive) return stored;
  return stored.substr(stored.size() > 2 && IsSlash(stored[2]) ? 3 : 2);
}

// Where an entry stored as `stored` goes below `dest` (which ends with "\"),
// or why it may not go there. An empty `dest` restores to the stored path
// itself: that is what the mode is for.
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

// The target of the writer's own list, which is never written.
Text UncheckedTargetPath(const Text& stored, const Text& dest, bool full_path) {
  if (dest.empty()) return stored;
  if (full_path) return dest + WithoutDrive(stored);
  size_t cut = stored.find_last_of("\\/:");
  return dest + (cut == Text::npos ? stored : stored.substr(cut + 1));
}

// A target being written: counts and, when asked, hashes what goes through,
// and keeps the system's text of a failed write. Small blocks are gathered
// into writes of kGathered bytes: a file of many blocks takes few writes.
class TargetFile final : public File {
 public:
  static constexpr size_t kGathered = 256 * 1024;

  TargetFile(std::unique_ptr<File> file, bool hash) : file_(std::move(file)), hash_(hash) {}
  bool hashing() const { return hash_; }
  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override {
    if (Drain()) return file_->Read(buf, n, why);
    if (why) *why = failure_;
    return -1;
  }
  Status Write(const void* buf, size_t n) override {
    if (gathered_.empty() && n >= kGathered) {
      if (Status put = Put(buf, n); !put) return put;
    } else if (gathered_.size() + n <= kGathered) {
      gathered_.append(static_cast<const char*>(buf), n);
      if (gathered_.size() == kGathered && !Drain()) return failure_;
    } else {
      return Drain() ? Write(buf, n) : failure_;
    }
    if (hash_) sha_.Update(buf, n);
    size_ += static_cast<int64_t>(n);
    return Status();
  }
  Status Seek(int64_t pos) override { return Drain() ? file_->Seek(pos) : failure_; }
  Status SeekEnd() override { return Drain() ? file_->SeekEnd() : failure_; }
  int64_t Position() override { return Drain() ? file_->Position() : -1; }
  int64_t Size() override { return Drain() ? file_->Size() : -1; }
  Status SetDosTime(DosTime when) override { return Drain() ? file_->SetDosTime(when) : failure_; }
  Status Flush() override {
    if (!Drain() || failed_) return failure_;
    return Noted(file_->Flush());
  }
  Status Close() override {
    const bool ok = Drain() && !failed_;
    Status closed = Noted(file_->Close());
    return ok ? closed : failure_;
  }

  int64_t size() const { return size_; }
  Sha256Digest Digest() { return sha_.Finish(); }
  // The system's text of the first failure met, empty when none was (or the
  // system gave no text).
  const Text& failure() const { return failure_.text(); }

 private:
  // Keeps the first failure.
  Status Noted(Status status) {
    if (!status && failure_) failure_ = status;
    return status;
  }
  // Writes through to the file.
  Status Put(const void* buf, size_t n) { return Noted(file_->Write(buf, n)); }
  // The gathered bytes go to the file; false when they did not all (they
  // are dropped: the entry fails).
  bool Drain() {
    if (gathered_.empty()) return true;
    if (!Put(gathered_.data(), gathered_.size())) failed_ = true;
    gathered_.clear();
    return !failed_;
  }

  std::unique_ptr<File> file_;
  std::string gathered_;
  bool failed_ = false;  // gathered bytes did not reach the file
  bool hash_;
  Sha256 sha_;
  int64_t size_ = 0;
  Status failure_;
};

// The file entry last met, while what it decodes to is not yet in place.
struct Pending {
  EntryResult result;
  // Where the file is being written: the target itself when its name was
  // free, or a temporary name beside it when something stood there.
  Text temp;
  bool in_place = false;
  std::unique_ptr<TargetFile> file;  // null when the entry is not being written
  bool written = false;              // in place
  // Written unhashed, and a volume it came from did not check out: it is
  // read back and checked once whole.
  bool check_back = false;
};

// An entry's result that waits to be reported: entries are reported in
// archive order, and one written unhashed only once its volumes checked out.
struct Held {
  EntryResult result;
  bool written = false;
  bool unchecked = false;   // written unhashed: its volumes, or its reading back, decide
  bool check_back = false;  // a volume it came from did not check out
};

Text WithReason(const char* what, const Text& system_text) {
  return system_text.empty() ? Text(what) : Text(what) + ": " + system_text;
}

// A file or folder of the destination that cannot be written: `what`, and
// the system's text of the call that failed.
// Damaged data, with what did not decode.
RestoreError Damaged(ErrorKind kind, Text subject, Text reason, Damage damage) {
  RestoreError error{kind, std::move(subject), std::move(reason)};
  error.damage = damage;
  return error;
}

RestoreError WriteFailure(const Text& target, const char* what, const Text& system_text, const Text& after = Text()) {
  return {ErrorKind::kWriteFailed, target, WithReason(what, system_text) + after, system_text};
}

}  // namespace

// One call of Restore: the state that lives as long as it.
class ArchiveRestorer::Run final : public SectionListener {
 public:
  Run(ArchiveRestorer& owner, const Text& archive, const Text& dest)
      : r_(owner), fs_(owner.fs_), first_volume_(archive), dest_(dest) {
    if (!dest_.empty() && dest_.back() != '\\') dest_ += '\\';
    in_memory_ = archive == kStreamArchiveName;
  }

  RestoreSummary Go() {
    try {
      Read();
    } catch (const ArchiveError& e) {
      // The archive cannot be read any further: the entry being written is
      // dropped, and nothing after it is read.
      Discard(Damaged(e.kind(), PendingName(), e.what(), Damage::kBadLayout));
      ReportHeld(false);
      GiveBack();
      StopReading();
      volume_.reset();
      summary_.decoded = r_.done_size_;
      summary_.stop = Damaged(e.kind(), first_volume_, e.what(), Damage::kBadLayout);
      summary_.unreadable = true;
      summary_.succeeded = false;
    } catch (...) {
      // A handler's own exception: the entry being written is dropped.
      Discard(RestoreError{ErrorKind::kDamagedData, PendingName(), kStreamReadError});
      ReportHeld(false);
      GiveBack();
      throw;
    }
    return summary_;
  }

  // SectionListener
  bool Continuing() override { return go_on_; }

  bool ReadsAhead(File& first_volume) {
    if (r_.threading != Threading::kAuto) return r_.threading == Threading::kReadAhead;
    static const bool several_cores = ProcessorCount() > 1;
    if (!several_cores) return false;
    int64_t size = first_volume.Size();
    return size < 0 || size - reader_->Tell() > kReadAheadFrom;
  }
  void BlockDone(int64_t decoded, bool progress_step) override {
    if (r_.process_messages) r_.process_messages();
    if (!progress_step) return;
    r_.done_size_ += decoded;
    if (r_.on_progress && !r_.on_progress(current_file_, PercentOf(r_.done_size_, r_.total_size_))) {
      go_on_ = false;
    }
  }

 private:
  // The whole restore; the archive's faults are raised as ArchiveError.
  void Read() {
    r_.done_size_ = 0;
    File* stream = nullptr;
    if (in_memory_) {
      stream = r_.archive_stream;
    } else {
      if (!fs_.FileExists(first_volume_)) {
        summary_.stop = RestoreError{ErrorKind::kMissingVolume, first_volume_, "no such file"};
        return;
      }
      volume_ = fs_.OpenRead(first_volume_, Share::kReadWrite);
      stream = volume_.get();
    }
    if (stream == nullptr) throw ArchiveError(ErrorKind::kUnreadableHeader, kCannotReadArchive);
    reader_ = std::make_unique<VolumeReader>(*stream);
    hash_volumes_ = !in_memory_ && r_.expected_volumes != nullptr && r_.expected_entries != nullptr;
    if (hash_volumes_) reader_->HashEveryByte();
    summary_.volumes = 1;
    try {
      int32_t title_length = reader_->ReadInt32();
      if (title_length < 0 || title_length > kMaxNameLength) {
        throw ArchiveError(ErrorKind::kUnreadableHeader, kStreamReadError);
      }
      reader_->Skip(static_cast<size_t>(title_length));
      r_.total_size_ = reader_->ReadInt32();
      reader_->ReadInt32();  // the writer's value, of no use to a restore
    } catch (const ArchiveError&) {
      GiveBack();
      throw ArchiveError(ErrorKind::kUnreadableHeader, kCannotReadArchive);
    }
    summary_.total_size = r_.total_size_;
    if (ReadsAhead(*stream)) {
      ahead_ = std::make_unique<ReadAhead>(std::move(reader_), sections_, hash_volumes_);
      input_ = ahead_.get();
    } else {
      input_ = &source_.emplace(*reader_, sections_);
    }

    const bool ended = ReadEntryList();
    if (ended) {
      Commit();
      EndVolume();
    } else {
      Discard(summary_.stop ? *summary_.stop : RestoreError{ErrorKind::kCancelled, PendingName(), "stopped"});
      ReportHeld(false);
    }
    GiveBack();
    StopReading();
    volume_.reset();
    summary_.decoded = r_.done_size_;

    if (ended && !summary_.stop && r_.expected_entries != nullptr &&
        static_cast<size_t>(summary_.entries) < r_.expected_entries->size()) {
      // Every entry was checked, and some that the checksum list holds never came.
      summary_.stop = Damaged(summary_.volumes > 1 ? ErrorKind::kForeignVolume : ErrorKind::kDamagedData,
                              first_volume_, "the archive ends before the last entry of its checksum list",
                              Damage::kWrongTotal);
    }
    if (ended && !summary_.stop && r_.total_size_ != 0 && summary_.written == summary_.entries &&
        !MatchesTotalSize(r_.done_size_, r_.total_size_)) {
      // Everything was decoded, and it is not what the header promised: a
      // volume of another archive, volumes out of order, or damage.
      summary_.stop = Damaged(summary_.volumes > 1 ? ErrorKind::kForeignVolume : ErrorKind::kDamagedData,
                              first_volume_,
                              "the files add up to " + std::to_string(r_.done_size_) +
                                  " bytes; the archive's header says " +
                                  std::to_string(TotalSizeAsStored(r_.total_size_)),
                              Damage::kWrongTotal);
    }
    summary_.succeeded = ended && go_on_ && summary_.failed == 0 && !summary_.stop;
    if (r_.on_progress) r_.on_progress(Text(), 100);
  }

  // True when the list ended with its closing record; false when the restore stopped.
  bool ReadEntryList() {
    while (go_on_) {
      int32_t name_length = 0;
      Text name;
      try {
        name_length = input_->ReadInt32();
        if (name_length == 0) return true;
        if (name_length < 0) continue;
        if (name_length > kMaxNameLength) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
        name.resize(static_cast<size_t>(name_length));
        input_->Read(name.data(), name.size());
      } catch (const ArchiveError&) {
        // The entry before is whole: its section ended.
        Commit();
        throw;
      }
      if (name.compare(0, kVolumeMarkerPrefix, kVolumeMarker) == 0) {
        ChangeVolume(name);
      } else {
        Commit();
        FileEntry(name);
      }
    }
    return false;
  }

  void FileEntry(const Text& name) {
    EntryResult result;
    result.date = input_->ReadInt32();
    result.index = summary_.entries++;
    result.stored_name = name;
    const bool file_list = name == kFileListName;
    Text target;
    if (file_list) {
      target = UncheckedTargetPath(name, dest_, r_.full_path);
    } else {
      auto path = TargetPath(name, dest_, r_.full_path);
      if (path.index() == 1) {
        // Not written, reported at the end; the rest goes on.
        current_file_ = name;
        result.target = name;
        PassOver(std::move(result), RestoreError{ErrorKind::kRefusedPath, name, std::get<1>(path)});
        return;
      }
      target = std::get<0>(path);
    }
    current_file_ = target;

    // Only the modes other than kAll look at what stands under the target.
    bool decision = true;
    if (r_.mode != RestoreMode::kAll) {
      bool exists = fs_.FileExists(target);
      bool older = exists && fs_.FileAge(target) < result.date;
      switch (r_.mode) {
        case RestoreMode::kAll: decision = true; break;
        case RestoreMode::kNoOverwrite: decision = !exists; break;
        case RestoreMode::kNewer: decision = !exists || older; break;
        case RestoreMode::kExisting: decision = exists; break;
        case RestoreMode::kExistingNewer: decision = older; break;
      }
    }
    if (file_list) {
      decision = false;
    } else if (r_.on_entry) {
      EntryDecision d{result.index, name, target, result.date, decision};
      r_.on_entry(d);
      target = d.target;
      decision = d.restore;
      current_file_ = target;
    }
    result.target = target;
    if (!decision) {
      PassOver(std::move(result), std::nullopt);
      return;
    }
    // An entry that is not the one the checksum list holds at its place
    // (a damaged name, a volume of another archive) writes nothing.
    if (const EntryDigest* want = Expected(result.index); want != nullptr && !want->stored_name.empty() &&
                                                            want->stored_name != name) {
      Text subject = result.target;
      PassOver(std::move(result), Damaged(ErrorKind::kDamagedData, subject, kNotAsListed, Damage::kNotAsListed));
      return;
    }

    if (auto error = PrepareFolders(target)) {
      PassOver(std::move(result), *error);
      return;
    }

    Pending& p = pending_.emplace();
    p.result = std::move(result);
    std::optional<SectionFraming> framing;
    try {
      framing = SectionReader::ReadSignature(*input_);
    } catch (const ArchiveError& e) {
      // Nothing after this can be framed.
      Fail(Damaged(ErrorKind::kDamagedData, target, e.what(), Damage::kBadLayout), true);
      return;
    }
    Text why;
    if (!CreateTarget(target, &p, &why)) {
      Fail(WriteFailure(target, "cannot create the file", why), !r_.keep_going);
      Section(*framing, nullptr);
      return;
    }
    Section(*framing, p.file.get());
  }

  // Reads a data section into the pending entry's file (null: passed over).
  void Section(SectionFraming framing, TargetFile* target) {
    int64_t decoded = 0;
    SectionStatus status;
    try {
      status = sections_.ReadBody(*this, framing, *input_, target, target != nullptr, r_.keep_going, &decoded);
    } catch (const ArchiveError& e) {
      if (target == nullptr || continuing_) throw;
      // A record cut short in the entry being written: the entry fails and
      // the restore stops there.
      Fail(Damaged(ErrorKind::kDamagedData, pending_->result.target, e.what(), Damage::kBadLayout), true);
      return;
    }
    if (pending_) pending_->result.size += decoded;
    Text subject = pending_ ? pending_->result.target : current_file_;
    switch (status) {
      case SectionStatus::kComplete:
      case SectionStatus::kStopped:
        break;
      case SectionStatus::kDecodingFailed:
      case SectionStatus::kBroken:
        Fail(Damaged(ErrorKind::kDamagedData, subject, kCompressionError, Damage::kBadBlock),
             !r_.keep_going || status == SectionStatus::kBroken);
        break;
      case SectionStatus::kWriteFailed:
        Fail(WriteFailure(subject, "cannot write the file", target ? target->failure() : Text()), !r_.keep_going);
        break;
    }
  }

  void PassOver(EntryResult result, std::optional<RestoreError> error) {
    // A passed-over entry has no pending file; its continuation is passed over too.
    Pending& p = pending_.emplace();
    p.result = std::move(result);
    if (error) p.result.error = *error;
    SectionFraming framing = SectionReader::ReadSignature(*input_);
    int64_t decoded = 0;
    SectionStatus status = sections_.ReadBody(*this, framing, *input_, nullptr, false, false, &decoded);
    if (status == SectionStatus::kBroken) {
      Fail(Damaged(ErrorKind::kDamagedData, p.result.target, kCompressionError, Damage::kBadBlock), true);
    }
  }

  // The pending entry fails with `error`; with `stop` the restore ends.
  void Fail(const RestoreError& error, bool stop) {
    if (pending_ && !pending_->result.error) pending_->result.error = error;
    if (pending_) Close(&*pending_, false);
    if (stop) {
      go_on_ = false;
      if (!summary_.stop) summary_.stop = error;
    }
  }

  // Opens what the pending entry is written to: the target itself when
  // nothing stands under its name (CreateNew refuses any file, folder or
  // link there), otherwise a temporary file beside it, moved over it once
  // the entry is whole and checked.
  bool CreateTarget(const Text& target, Pending* p, Text* why) {
    if (std::unique_ptr<File> f = fs_.CreateNew(target)) {
      p->temp = target;
      p->in_place = true;
      // Checked by its volumes when they are hashed.
      p->file = std::make_unique<TargetFile>(std::move(f), Expected(p->result.index) != nullptr && !hash_volumes_);
      return true;
    }
    return CreateTemp(target, p, why);
  }

  bool CreateTemp(const Text& target, Pending* p, Text* why) {
    Text dir = DirPart(target);
    for (int i = 0; i < 1000; ++i) {
      Text name = "~bck" + std::to_string(i) + ".tmp";
      Text temp = dir.empty() ? name : JoinPath(dir, name);
      OpenResult f = fs_.CreateNew(temp);
      if (f) {
        p->temp = temp;
        p->file = std::make_unique<TargetFile>(f.Take(), Expected(p->result.index) != nullptr);
        return true;
      }
      *why = f.status().text();
      if (!fs_.NameTaken(temp)) return false;
    }
    return false;
  }

  const EntryDigest* Expected(int index) const {
    if (r_.expected_entries == nullptr || index < 0 ||
        static_cast<size_t>(index) >= r_.expected_entries->size()) {
      return nullptr;
    }
    return &(*r_.expected_entries)[static_cast<size_t>(index)];
  }

  // Makes the folders of `target` below the destination, one level at a
  // time; a link among them refuses the entry.
  std::optional<RestoreError> PrepareFolders(const Text& target) {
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

  // The pending entry is complete: checked, dated and moved into place.
  void Commit() {
    if (!pending_) return;
    Pending& p = *pending_;
    // Written unhashed, to be checked by the volumes it came from.
    const bool by_volumes = hash_volumes_ && p.file && !p.file->hashing();
    if (p.file && !p.result.error) {
      if (r_.expected_entries != nullptr) {
        const EntryDigest* want = Expected(p.result.index);
        if (want == nullptr) {
          p.result.error = Damaged(ErrorKind::kForeignVolume, p.result.target, "not in the checksum list", Damage::kNotListed);
        } else if (want->size != p.file->size() || (!by_volumes && want->digest != p.file->Digest())) {
          p.result.error = Damaged(ErrorKind::kDamagedData, p.result.target, kNotAsListed, Damage::kNotAsListed);
        }
      }
    }
    Close(&p, !p.result.error.has_value());
    Done(by_volumes && p.written);
  }

  // After a volume marker's name, or the entry list's end: the volume read
  // so far is checked against its line in the list, and the entries waiting
  // for it are reported.
  void EndVolume() {
    if (!hash_volumes_) return;
    const std::optional<EntryDigest> got = input_->EndVolume();
    const size_t i = static_cast<size_t>(volume_number_ - 1);
    const EntryDigest* want = i < r_.expected_volumes->size() ? &(*r_.expected_volumes)[i] : nullptr;
    const bool matches = got && want && got->size == want->size && got->digest == want->digest;
    if (!matches) {
      if (pending_) pending_->check_back = true;
      if (!summary_.stop) {
        const Text name = volume_number_ == 1 ? first_volume_ : VolumeName(first_volume_, volume_number_);
        if (!got) {
          summary_.stop = Damaged(ErrorKind::kDamagedData, name, kCannotReadArchive, Damage::kBadLayout);
        } else if (want == nullptr || got->size != want->size) {
          summary_.stop = Damaged(ErrorKind::kForeignVolume, name, kNotAsListed, Damage::kNotAsListed);
        } else {
          summary_.stop = Damaged(ErrorKind::kDamagedData, name, kNotAsListed, Damage::kNotAsListed);
        }
        summary_.volume_not_as_listed = true;
      }
    }
    ReportHeld(matches);
  }

  // Reports the entries that wait. One written unhashed is kept when
  // `volumes_match` (every volume it came from checked out), and otherwise
  // read back and checked against its entry's digest.
  void ReportHeld(bool volumes_match) {
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& h : held) {
      if (h.unchecked && (!volumes_match || h.check_back)) {
        const EntryDigest* want = Expected(h.result.index);
        const std::optional<EntryDigest> got = DigestOfFile(fs_, h.result.target);
        if (!want || !got || got->size != want->size || got->digest != want->digest) {
          fs_.RemoveFile(h.result.target);
          h.written = false;
          h.result.error = Damaged(ErrorKind::kDamagedData, h.result.target, kNotAsListed, Damage::kNotAsListed);
        }
      }
      Report(std::move(h.result), h.written);
    }
  }

  // The pending entry does not complete (the restore stops or breaks).
  void Discard(const RestoreError& why) {
    if (!pending_) return;
    if (pending_->file && !pending_->result.error) pending_->result.error = why;
    Close(&*pending_, false);
    Done();
  }

  // Closes the pending file and puts it in place, or removes it.
  void Close(Pending* p, bool keep) {
    if (!p->file) return;
    p->result.dated = p->file->SetDosTime(p->result.date).ok();
    bool closed = (!keep || !r_.flush_files || p->file->Flush()) && p->file->Close();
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

  // Reports the pending entry's result, or holds it: when it is `unchecked`
  // (written unhashed, its volumes decide) or entries before it wait.
  void Done(bool unchecked = false) {
    Held h{std::move(pending_->result), pending_->written, unchecked, pending_->check_back};
    pending_.reset();
    if (unchecked || !held_.empty()) {
      held_.push_back(std::move(h));
      return;
    }
    Report(std::move(h.result), h.written);
  }

  void Report(EntryResult result, bool written) {
    if (result.error) {
      result.outcome = EntryOutcome::kFailed;
      ++summary_.failed;
    } else if (written) {
      result.outcome = EntryOutcome::kWritten;
      ++summary_.written;
    } else {
      result.outcome = EntryOutcome::kPassedOver;
      ++summary_.passed_over;
    }
    if (r_.on_entry_done) r_.on_entry_done(result);
  }

  void ChangeVolume(const Text& marker) {
    // An in-memory archive has no name to find its next volume by.
    if (in_memory_) throw ArchiveError(ErrorKind::kDamagedData, kCannotReadArchive);
    EndVolume();
    // Reading ahead stands still at the marker until it is given the next volume.
    if (!ahead_) {
      source_.reset();
      reader_.reset();
      input_ = nullptr;
    }
    volume_.reset();
    Text digits = marker.substr(kVolumeMarkerPrefix, 3);
    bool numeric = !digits.empty();
    for (char c : digits) numeric = numeric && c >= '0' && c <= '9';
    if (!numeric) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
    int number = 0;
    for (char c : digits) number = number * 10 + (c - '0');
    // Volumes follow one another: a marker back to this volume or an earlier
    // one would read them again and again.
    if (number <= volume_number_) throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
    volume_number_ = number;
    Text name = VolumeName(first_volume_, number);
    do {
      go_on_ = r_.on_need_disk && r_.on_need_disk(static_cast<uint16_t>(number)) && go_on_;
    } while (!fs_.FileExists(name) && go_on_);
    if (!go_on_) {
      if (!summary_.stop) {
        summary_.stop = fs_.FileExists(name) ? RestoreError{ErrorKind::kCancelled, name, "stopped"}
                                             : RestoreError{ErrorKind::kMissingVolume, name, "no such file"};
      }
      return;
    }
    if (r_.open_volume) volume_ = r_.open_volume(static_cast<uint16_t>(number), name);
    if (!volume_) volume_ = fs_.OpenRead(name, Share::kReadWrite);
    if (!volume_) throw ArchiveError(ErrorKind::kMissingVolume, kCannotReadArchive);
    if (ahead_) {
      ahead_->NextVolume(*volume_);
    } else {
      reader_ = std::make_unique<VolumeReader>(*volume_);
      if (hash_volumes_) reader_->HashEveryByte();
      input_ = &source_.emplace(*reader_, sections_);
    }
    ++summary_.volumes;
    // The continuation of the last file entry; with none before the marker
    // there is nothing to continue, and the section is passed over.
    SectionFraming framing = SectionReader::ReadSignature(*input_);
    if (pending_ && pending_->file) {
      // A fault in a continuation reaches the caller, as one in the entry list does.
      continuing_ = true;
      Section(framing, pending_->file.get());
      continuing_ = false;
    } else {
      int64_t decoded = 0;
      SectionStatus status = sections_.ReadBody(*this, framing, *input_, nullptr, false, false, &decoded);
      if (status == SectionStatus::kBroken) {
        Fail(Damaged(ErrorKind::kDamagedData, PendingName(), kCompressionError, Damage::kBadBlock), true);
      }
    }
  }

  Text PendingName() const { return pending_ ? pending_->result.target : first_volume_; }

  void GiveBack() {
    // The caller's stream is left standing right after what was read.
    if (!in_memory_) return;
    if (ahead_) {
      int64_t at = ahead_->Position();
      StopReading();
      r_.archive_stream->Seek(at);
    } else if (reader_) {
      reader_->GiveBack();
    }
  }

  // Ends reading (and the reading thread), before the volume is closed.
  void StopReading() {
    input_ = nullptr;
    ahead_.reset();
    source_.reset();
    reader_.reset();
  }

  ArchiveRestorer& r_;
  FileSystem& fs_;
  Text first_volume_;
  Text dest_;
  bool in_memory_ = false;
  bool hash_volumes_ = false;  // the volumes are checked as they are read
  bool go_on_ = true;
  bool continuing_ = false;  // reading the continuation of a split entry
  int volume_number_ = 1;    // of the volume being read
  Text current_file_;
  RestoreSummary summary_;
  std::unique_ptr<File> volume_;
  std::unique_ptr<VolumeReader> reader_;
  SectionReader sections_;
  // What the entry list is read through: the volume on this thread, or a
  // reading thread ahead of it (stopped before the volume is closed).
  std::optional<VolumeSource> source_;
  std::unique_ptr<ReadAhead> ahead_;
  BlockSource* input_ = nullptr;
  std::optional<Pending> pending_;
  std::vector<Held> held_;  // results that wait, in archive order
  std::set<Text> folders_;  // folders known to stand, made or checked in this restore
};

RestoreSummary ArchiveRestorer::Restore(const Text& archive, const Text& dest) {
  Run run(*this, archive, dest);
  return run.Go();
}

}  // namespace qs::bck
