#include "tools/bck/bck_commands.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/checksum_list.h"
#include "backup/format.h"
#include "backup/restorer.h"
#include "backup/volume_name.h"
#include "common/dostime.h"
#include "common/fs.h"

namespace qs::bck {
namespace {

// The exit status that matters most when several things went wrong.
int Rank(int exit) {
  switch (exit) {
    case kExitCannotRead: return 6;
    case kExitMissingVolume: return 5;
    case kExitDamaged: return 4;
    case kExitWriteFailed: return 3;
    case kExitNameRefused: return 2;
    default: return 0;
  }
}

int ExitFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kUnreadableHeader: return kExitCannotRead;
    case ErrorKind::kMissingVolume: return kExitMissingVolume;
    case ErrorKind::kWriteFailed: return kExitWriteFailed;
    case ErrorKind::kRefusedPath: return kExitNameRefused;
    case ErrorKind::kDamagedData:
    case ErrorKind::kForeignVolume:
    case ErrorKind::kCancelled: return kExitDamaged;
  }
  return kExitDamaged;
}

// A file that takes every byte and keeps none: `test` decodes into these.
class DiscardFile final : public File {
 public:
  using File::Read;
  int64_t Read(void*, size_t, Status*) override { return 0; }
  Status Write(const void*, size_t n) override {
    pos_ += static_cast<int64_t>(n);
    return Status();
  }
  Status Seek(int64_t pos) override {
    pos_ = pos;
    return Status();
  }
  Status SeekEnd() override { return Status(); }
  int64_t Position() override { return pos_; }
  int64_t Size() override { return pos_; }
  Status SetDosTime(DosTime) override { return Status(); }
  Status Close() override { return Status(); }

 private:
  int64_t pos_ = 0;
};

// Reads from the given file system; every file written and every folder
// made vanishes.
class DiscardFileSystem final : public FileSystem {
 public:
  explicit DiscardFileSystem(FileSystem& real) : real_(real) {}
  OpenResult OpenRead(const Text& path, Share share) override { return real_.OpenRead(path, share); }
  OpenResult Create(const Text&) override { return std::make_unique<DiscardFile>(); }
  OpenResult CreateNew(const Text&) override { return std::make_unique<DiscardFile>(); }
  OpenResult OpenWrite(const Text&) override { return std::make_unique<DiscardFile>(); }
  bool FileExists(const Text& path) override { return real_.FileExists(path); }
  bool DirExists(const Text&) override { return true; }
  DosTime FileAge(const Text& path) override { return real_.FileAge(path); }
  Status CreateDir(const Text&) override { return Status(); }
  Status RemoveFile(const Text&) override { return Status(); }
  Status ReplaceFile(const Text&, const Text&) override { return Status(); }
  std::vector<DirEntry> List(const Text& dir) override { return real_.List(dir); }
  Status SetCurrentDir(const Text& path) override { return real_.SetCurrentDir(path); }
  Text CurrentDir() override { return real_.CurrentDir(); }

 private:
  FileSystem& real_;
};

// A one-line progress bar on the error stream, redrawn when it changes.
class ProgressBar {
 public:
  explicit ProgressBar(Console& console, bool enabled) : console_(console), enabled_(enabled) {}
  ~ProgressBar() { Clear(); }

  void Show(const Text& file, int percent) {
    if (!enabled_ || (percent == percent_ && file == file_)) return;
    percent_ = percent;
    file_ = file;
    constexpr int kWidth = 30;
    int filled = percent * kWidth / 100;
    Text name = file;
    if (name.size() > 38) name = "..." + name.substr(name.size() - 35);
    char line[160];
    std::snprintf(line, sizeof line, "\r[%s%s] %3d%%  %-38s", std::string(static_cast<size_t>(filled), '#').c_str(),
                  std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), percent, name.c_str());
    console_.Err(line);
    shown_ = true;
  }
  // Removes the bar so that a message can take the line.
  void Clear() {
    if (!shown_) return;
    Text blank(82, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    console_.Err(blank);
    shown_ = false;
    percent_ = -1;
  }

 private:
  Console& console_;
  bool enabled_;
  bool shown_ = false;
  int percent_ = -1;
  Text file_;
};

// One pass of the restorer over the archive. After an entry that fails while
// the archive's framing holds it goes on with the next; once the framing is
// lost nothing after it can be read, and it says so.
class ArchiveReader {
 public:
  ArchiveReader(FileSystem& fs, Console& console, const ReadJob& job, SignatureVerifier* verifier)
      : fs_(fs),
        console_(console),
        job_(job),
        verifier_(verifier),
        discard_(fs),
        bar_(console, job.kind != ReadJob::kList && console.ShowsProgress()) {}

  int Run() {
    if (!fs_.FileExists(job_.archive)) {
      Say("cannot open " + job_.archive + ": no such file");
      return kExitCannotRead;
    }
    std::vector<EntryDigest> expected;
    std::vector<EntryDigest> volumes;
    bool have_list = false;
    if (job_.kind != ReadJob::kList) {
      int rc = VerifyVolumes(&expected, &volumes, &have_list);
      if (rc != kExitOk) return rc;
    }

    ArchiveRestorer restorer(job_.kind == ReadJob::kExtract ? fs_ : discard_);
    restorer.mode = job_.kind == ReadJob::kExtract ? job_.mode : RestoreMode::kAll;
    restorer.full_path = job_.full_path;
    restorer.keep_going = true;
    if (have_list) restorer.expected_entries = &expected;
    // Extracting, the volumes are checked as they are read, and only a file
    // that replaces another is hashed itself; testing checks every entry.
    if (have_list && job_.kind == ReadJob::kExtract) restorer.expected_volumes = &volumes;
    restorer.on_entry = [&](EntryDecision& entry) {
      if (job_.kind == ReadJob::kTest) WarnAboutName(entry.stored_name);
      if (job_.kind == ReadJob::kList) {
        console_.Out(FormatDosTime(entry.date) + "  " + entry.target + "\n");
        entry.restore = false;
      }
    };
    restorer.on_entry_done = [&](const EntryResult& result) {
      last_entry_ = result.target;
      if (result.outcome != EntryOutcome::kFailed || !result.error) return;
      const RestoreError& e = *result.error;
      if (job_.kind == ReadJob::kExtract) {
        Say(result.target + ": " + e.reason);
      } else {
        Say("damaged: " + result.target + ": " + e.reason);
      }
      Worse(ExitFor(e.kind));
    };
    restorer.on_progress = [&](const Text& name, Percentage percent) {
      bar_.Show(name, percent);
      return true;
    };
    restorer.on_need_disk = [&](uint16_t disk) { return NeedDisk(disk); };

    const RestoreSummary summary =
        restorer.Restore(job_.archive, job_.kind == ReadJob::kExtract ? job_.dest : Text());
    bar_.Clear();
    if (summary.stop && summary.unreadable) {
      const RestoreError& s = *summary.stop;
      if (s.kind == ErrorKind::kUnreadableHeader) {
        Say(job_.archive + ": " + s.reason);
        return kExitCannotRead;
      }
      if (last_entry_.empty()) {
        Say(job_.archive + ": damaged before its first entry: " + s.reason);
      } else {
        Say(job_.archive + ": damaged after " + last_entry_ + ": " + s.reason + "; nothing after it can be read");
      }
      Worse(ExitFor(s.kind));
      return exit_;
    }
    if (summary.stop) {
      const RestoreError& s = *summary.stop;
      if (s.kind == ErrorKind::kMissingVolume) {
        Say("missing volume " + s.subject);
      } else if (summary.volume_not_as_listed) {
        Say(s.subject + ": does not match the checksum list " + ChecksumListName(job_.archive) +
            " (a volume of another archive, out of order, or damaged); only the files that match it were kept");
      } else if (s.subject == job_.archive) {
        Say(s.subject + ": " + s.reason);
      } else if (s.kind == ErrorKind::kDamagedData) {
        Say(job_.archive + ": damaged at " + s.subject + "; nothing after it can be read");
      }
      Worse(ExitFor(s.kind));
    }
    if (summary.failed > 0) {
      Say(std::to_string(summary.failed) + " of " + std::to_string(summary.entries) + " entries " +
          (job_.kind == ReadJob::kExtract ? "could not be restored" : "are damaged"));
    } else if (job_.kind == ReadJob::kTest && exit_ == kExitOk && have_list) {
      Say(std::to_string(summary.entries) + " entries OK (checksum list verified); " +
          (signer_.empty() ? Text("not signed") : "signed by " + signer_));
    } else if (job_.kind == ReadJob::kTest && exit_ == kExitOk) {
      // Stored blocks carry no check of their own, and LZRW1-KH's none either.
      Say(std::to_string(summary.entries) + " entries read, none found damaged; without a checksum list (" +
          ChecksumListName(job_.archive) + ") stored data cannot be checked");
    }
    return exit_;
  }

 private:
  void Say(const Text& text) {
    bar_.Clear();
    console_.Err("bck: " + text + "\n");
  }
  void Worse(int exit) {
    if (Rank(exit) > Rank(exit_)) exit_ = exit;
  }

  // A name the installation could not give the entry's file, or one that
  // Windows takes for an earlier entry's (the installation restores file
  // names only): a warning; the archive itself is sound.
  void WarnAboutName(const Text& stored) {
    if (stored == kFileListName) return;
    if (Text why = PathFault(stored, false); !why.empty()) {
      Say("warning: " + stored + ": " + why + "; the installation cannot restore it");
      return;
    }
    auto [at, fresh] = installed_.emplace(WindowsUpperCase(RestoredName(stored)), stored);
    if (!fresh) {
      Say("warning: " + at->second + " and " + stored + " are both installed as " + RestoredName(stored) +
          ", which Windows takes for one file; the installation keeps the last");
    }
  }

  // With a checksum list beside the archive, every volume at hand is checked
  // before anything is written: `test` and `extract --verify-first` read each
  // whole against its SHA-256; `extract` looks at its size only and reads it
  // once, in the restore, which checks every volume against the list as it
  // is read (and a file that replaces another as it is decoded) and leaves
  // in place only the files that match.
  int VerifyVolumes(std::vector<EntryDigest>* expected, std::vector<EntryDigest>* volumes, bool* have_list) {
    Text list_name = ChecksumListName(job_.archive);
    if (!fs_.FileExists(list_name)) return kExitOk;
    std::optional<ChecksumList> list;
    std::string text;
    const bool read = ReadSmallFile(fs_, list_name, int64_t{64} << 20, &text);
    if (read && !CheckSignature(list_name, text)) return kExitDamaged;
    if (read) list = ParseChecksumList(text);
    if (!list) {
      Say(list_name + ": not a checksum list of bck");
      return kExitDamaged;
    }
    for (size_t i = 0; i < list->volumes.size(); ++i) {
      Text name = i == 0 ? job_.archive : VolumeName(job_.archive, static_cast<int>(i + 1));
      const bool whole = job_.kind == ReadJob::kTest || job_.verify_first;
      const VolumeMatch match =
          MatchVolume(fs_, name, list->volumes[i].digest, whole ? VolumeRead::kWhole : VolumeRead::kSize);
      if (match == VolumeMatch::kMissing) continue;  // asked for when the restore gets there
      if (match != VolumeMatch::kMatches) {
        Say(name + ": does not match the checksum list " + list_name +
            " (a volume of another archive, out of order, or damaged); nothing was written");
        return kExitDamaged;
      }
    }
    *expected = list->EntryDigests();
    *volumes = list->VolumeDigests();
    *have_list = true;
    return kExitOk;
  }

  // Says whether the list `text` (of the file `list_name`) is signed, and by
  // whom; false, said, when its signature does not hold.
  bool CheckSignature(const Text& list_name, const std::string& text) {
    const Text signature = ChecksumSignatureName(job_.archive);
    if (!fs_.FileExists(signature)) {
      Say(list_name + " is not signed (no " + signature + ")");
      return true;
    }
    const Text nothing = job_.kind == ReadJob::kExtract ? "; nothing was written" : "";
    ListSignature s{ListSignature::State::kNotChecked, {}};
    if (verifier_ != nullptr) s = CheckListSignature(fs_, *verifier_, signature, text);
    switch (s.state) {
      case ListSignature::State::kHolds:
        signer_ = s.signer.subject.empty() ? Text("a certificate without a subject") : s.signer.subject;
        Say("the set is signed by " + signer_ + " (" + signature + " holds for " + list_name + ")");
        return true;
      case ListSignature::State::kBroken:
        Say(list_name + ": does not match its signature " + signature +
            " (the list was changed after signing, or the signature is damaged)" + nothing);
        return false;
      case ListSignature::State::kUnsigned:
      case ListSignature::State::kNotChecked: break;
    }
    Say(signature + ": the signature could not be checked on this system" + nothing);
    return false;
  }

  // The next volume: announced once, waited for on a terminal, else missing.
  bool NeedDisk(uint16_t disk) {
    Text name = VolumeName(job_.archive, disk);
    while (!fs_.FileExists(name)) {
      bar_.Clear();
      if (!console_.Interactive()) return false;
      console_.Err("bck: volume " + std::to_string(disk) + " (" + name +
                   ") not found; put it in place and press Enter, or q to stop: ");
      std::optional<std::string> line = console_.ReadLine();
      if (!line || (!line->empty() && ((*line)[0] == 'q' || (*line)[0] == 'Q'))) return false;
    }
    if (announced_.insert(disk).second) Say("volume " + std::to_string(disk) + ": " + name);
    return true;
  }

  FileSystem& fs_;
  Console& console_;
  const ReadJob& job_;
  SignatureVerifier* verifier_;
  DiscardFileSystem discard_;
  // The entries seen by `test`, by the name they are installed as, in Windows' upper case.
  std::map<Text, Text> installed_;
  ProgressBar bar_;
  int exit_ = kExitOk;
  Text last_entry_;
  std::set<unsigned> announced_;
  Text signer_;  // the subject of the list's signer; empty: not signed
};

RestoreMode ParseMode(const Text& text) {
  const std::pair<const char*, RestoreMode> modes[] = {{"all", RestoreMode::kAll},
                                                       {"no-overwrite", RestoreMode::kNoOverwrite},
                                                       {"newer", RestoreMode::kNewer},
                                                       {"existing", RestoreMode::kExisting},
                                                       {"existing-newer", RestoreMode::kExistingNewer}};
  for (const auto& [name, mode] : modes) {
    if (text == name) return mode;
  }
  throw UsageError("unknown mode: " + text);
}

}  // namespace

int Read(FileSystem& fs, Console& console, SignatureVerifier* verifier, ReadJob::Kind kind,
         const std::vector<Text>& args) {
  ReadJob job;
  job.kind = kind;
  std::vector<Text> plain;
  Text value;
  for (const Text& a : args) {
    if (kind == ReadJob::kExtract && a == "--full-path") {
      job.full_path = true;
    } else if (kind == ReadJob::kExtract && a == "--verify-first") {
      job.verify_first = true;
    } else if (kind == ReadJob::kExtract && TakeOption(a, "--mode", &value)) {
      job.mode = ParseMode(value);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw UsageError("unknown option: " + a);
    } else {
      plain.push_back(a);
    }
  }
  size_t want = kind == ReadJob::kExtract ? 2 : 1;
  if (plain.size() != want) throw UsageError("wrong number of arguments");
  job.archive = plain[0];
  if (kind == ReadJob::kExtract) {
    job.dest = plain[1];
    if (job.dest.empty()) throw UsageError("empty destination folder");
    if (!ForceDirectories(fs, job.dest)) {
      console.Err("bck: cannot create folder " + job.dest + "\n");
      return kExitWriteFailed;
    }
  }
  return ArchiveReader(fs, console, job, verifier).Run();
}

}  // namespace qs::bck
