#include "backup/restorer.h"

#include <algorithm>
#include <memory>
#include <variant>

#include "backup/checksum_list.h"
#include "backup/entry_list.h"
#include "backup/entry_writer.h"
#include "backup/format.h"
#include "backup/held_result.h"
#include "backup/read_ahead.h"
#include "backup/sections.h"
#include "backup/volume_name.h"
#include "common/threads.h"

namespace qs::bck {

namespace {

// Damaged data, with what did not decode.
RestoreError Damaged(ErrorKind kind, Text subject, Text reason, Damage damage) {
  RestoreError error{kind, std::move(subject), std::move(reason)};
  error.damage = damage;
  return error;
}

}  // namespace

Text ArchiveRestorer::TargetOf(const Text& stored_name, const Text& dest) const {
  if (stored_name.empty() || stored_name == kFileListName) return Text();
  auto path = TargetPath(stored_name, DestinationFolder(dest), full_path);
  return path.index() == 0 ? std::get<0>(path) : Text();
}

// One call of Restore: the state that lives as long as it.
class ArchiveRestorer::Run final : public SectionListener {
 public:
  Run(ArchiveRestorer& owner, const Text& archive, const Text& dest)
      : r_(owner), fs_(owner.fs_), first_volume_(archive), dest_(DestinationFolder(dest)), writer_(fs_, dest_) {
    in_memory_ = archive == kStreamArchiveName;
  }

  RestoreSummary Go() {
    try {
      Read();
      FlushWritten();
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
    if (r_.flush_files) writer_.StartFlushing(ahead_ != nullptr);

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

  // The entry list as WalkEntryList follows it, read on this thread.
  struct Records {
    Run& run;
    bool GoOn() const { return run.go_on_; }
    int32_t NameLength() {
      try {
        return run.input_->ReadInt32();
      } catch (const ArchiveError&) {
        // The entry before is whole: its section ended.
        run.Commit();
        throw;
      }
    }
    Text Name(size_t n) {
      Text name(n, '\0');
      try {
        run.input_->Read(name.data(), name.size());
      } catch (const ArchiveError&) {
        run.Commit();
        throw;
      }
      return name;
    }
    void Damaged() {
      run.Commit();
      throw ArchiveError(ErrorKind::kDamagedData, kStreamReadError);
    }
    bool VolumeMarker(const Text& name) {
      run.ChangeVolume(name);
      return true;
    }
    bool FileEntry(const Text& name) {
      run.Commit();
      run.FileEntry(name);
      return true;
    }
  };

  // True when the list ended with its closing record; false when the restore stopped.
  bool ReadEntryList() {
    Records records{*this};
    return WalkEntryList(records);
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

    bool decision = writer_.ModeWants(r_.mode, target, result.date);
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

    if (auto error = writer_.PrepareFolders(target)) {
      PassOver(std::move(result), *error);
      return;
    }

    PendingEntry& p = pending_.emplace();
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
    PendingEntry& p = pending_.emplace();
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



  // Opens what the pending entry is written to. Checked by its volumes, when
  // they are hashed, if it is written under its own name.
  bool CreateTarget(const Text& target, PendingEntry* p, Text* why) {
    const bool listed = Expected(p->result.index) != nullptr;
    return writer_.Create(target, p, listed && !hash_volumes_, listed, why);
  }

  // Closes the pending file and puts it in place, or removes it.
  void Close(PendingEntry* p, bool keep) { writer_.Close(p, keep, r_.flush_files); }

  const EntryDigest* Expected(int index) const {
    if (r_.expected_entries == nullptr || index < 0 ||
        static_cast<size_t>(index) >= r_.expected_entries->size()) {
      return nullptr;
    }
    return &(*r_.expected_entries)[static_cast<size_t>(index)];
  }


  // Every file written is on the disk (EntryWriter::FinishFlushing); one
  // that could not be flushed stops the restore.
  void FlushWritten() {
    if (auto failure = writer_.FinishFlushing()) {
      if (!summary_.stop) summary_.stop = *failure;
      summary_.succeeded = false;
    }
  }

  // The pending entry is complete: checked, dated and moved into place.
  void Commit() {
    if (!pending_) return;
    PendingEntry& p = *pending_;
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
    std::vector<HeldResult> held = std::move(held_);
    held_.clear();
    // A file read back, or removed, is one its flush closed.
    if (r_.flush_files && std::any_of(held.begin(), held.end(),
                                [&](const HeldResult& h) { return h.unchecked && (!volumes_match || h.check_back); })) {
      FlushWritten();
    }
    for (HeldResult& h : held) {
      if (h.unchecked && (!volumes_match || h.check_back)) {
        const EntryDigest* want = Expected(h.index);
        const std::optional<EntryDigest> got = DigestOfFile(fs_, h.target);
        if (!want || !got || got->size != want->size || got->digest != want->digest) {
          fs_.RemoveFile(h.target);
          h.written = false;
          h.error = std::make_unique<RestoreError>(
              Damaged(ErrorKind::kDamagedData, h.target, kNotAsListed, Damage::kNotAsListed));
        }
      }
      const bool written = h.written;
      Report(std::move(h).Result(), written);
    }
  }

  // The pending entry does not complete (the restore stops or breaks).
  void Discard(const RestoreError& why) {
    if (!pending_) return;
    if (pending_->file && !pending_->result.error) pending_->result.error = why;
    Close(&*pending_, false);
    Done();
  }


  // Reports the pending entry's result, or holds it: when it is `unchecked`
  // (written unhashed, its volumes decide) or entries before it wait.
  void Done(bool unchecked = false) {
    if (unchecked || !held_.empty()) {
      held_.emplace_back(std::move(pending_->result), pending_->written, unchecked, pending_->check_back);
      pending_.reset();
      return;
    }
    const bool written = pending_->written;
    EntryResult result = std::move(pending_->result);
    pending_.reset();
    Report(std::move(result), written);
  }

  void Report(EntryResult result, bool written) {
    if (result.error) {
      result.outcome = EntryOutcome::kFailed;
      ++summary_.failed;
    } else if (written) {
      result.outcome = EntryOutcome::kWritten;
      ++summary_.written;
      if (r_.flush_files) writer_.Written(result.target);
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
  std::optional<PendingEntry> pending_;
  std::vector<HeldResult> held_;  // results that wait, in archive order
  EntryWriter writer_;  // puts the entries on the disk, below dest_
};

RestoreSummary ArchiveRestorer::Restore(const Text& archive, const Text& dest) {
  Run run(*this, archive, dest);
  return run.Go();
}

}  // namespace qs::bck
