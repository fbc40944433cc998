#include "tools/bck/bck_cli.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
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
#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fs.h"
#include "common/threads.h"
#include "tools/bck/archive_writer.h"

namespace qs::bck {
namespace {

constexpr char kUsage[] =
    "usage: bck list ARCHIVE\n"
    "       bck test ARCHIVE\n"
    "       bck extract ARCHIVE DEST [--full-path] [--verify-first]\n"
    "                   [--mode=all|no-overwrite|newer|existing|existing-newer]\n"
    "       bck create ARCHIVE [--coding=ec2|ecs|stored] [--volume-size=BYTES]\n"
    "                  [--first-volume-size=BYTES] [--title=TEXT] [--level=1..12] [--jobs=N]\n"
    "                  FILE...\n";

class UsageError : public std::exception {
 public:
  explicit UsageError(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The first part of `path` that the restore (NameFault) would refuse on
// Windows, as "<part>" and why; empty when there is none. A leading "X:" is
// the drive. An input's path (`as_given`) loses its empty parts, "." and
// ".." when it is stored, so those are not looked at.
Text PathFault(const Text& path, bool as_given) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && (path.size() == 2 || IsSeparator(path[2])) &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    start = 2;
  }
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const Text part = path.substr(start, end - start);
    const bool dropped = as_given ? part.empty() || part == "." || part == ".." : part.empty() && end < path.size();
    if (!dropped) {
      Text why = NameFault(part);
      if (!why.empty()) return "\"" + part + "\" " + why;
    }
    start = end + 1;
  }
  return Text();
}

// What a read of the archive (list, test, extract) is asked to do.
struct ReadJob {
  enum Kind { kList, kTest, kExtract } kind = kList;
  Text archive;
  Text dest;
  bool full_path = false;
  bool verify_first = false;  // extract: every volume checked whole before anything is written
  RestoreMode mode = RestoreMode::kAll;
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

// --- Argument handling.

bool TakeOption(const Text& arg, const char* name, Text* value) {
  size_t n = std::strlen(name);
  if (arg.compare(0, n, name) != 0 || arg.size() <= n || arg[n] != '=') return false;
  *value = arg.substr(n + 1);
  return true;
}

int64_t ParseSize(const Text& text) {
  if (text.empty()) throw UsageError("empty volume size");
  int64_t v = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > (int64_t{1} << 40)) throw UsageError("volume size too large: " + text);
  }
  if (i == 0) throw UsageError("bad volume size: " + text);
  Text suffix = text.substr(i);
  if (suffix == "k" || suffix == "K") return v * 1024;
  if (suffix == "m" || suffix == "M") return v * 1024 * 1024;
  if (!suffix.empty()) throw UsageError("bad volume size: " + text);
  return v;
}

// A whole number from `low` to `high` given to `option`.
int ParseCount(const Text& option, const Text& text, int low, int high) {
  int v = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v <= high; ++i) v = v * 10 + (text[i] - '0');
  if (i == 0 || i != text.size() || v < low || v > high) {
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
                     text);
  }
  return v;
}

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

// A path as the machine's file system spells it, made absolute with links
// and "." / ".." resolved as far as it exists, in lower case (names that
// differ in case only name the same file on Windows and in the posix file
// layer), with "/" separators.
std::filesystem::path NativePath(const Text& path) {
#ifdef _WIN32
  return std::filesystem::path(ToWide(path));
#else
  return std::filesystem::path(ToUtf8(path));
#endif
}

std::string CanonicalKey(const Text& path) {
  std::filesystem::path p = NativePath(path);
  std::error_code ec;
  std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
  if (ec) c = std::filesystem::absolute(p, ec).lexically_normal();
  std::u8string u8 = c.generic_u8string();
  std::string key(u8.begin(), u8.end());
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

bool Inside(const std::string& key, const std::string& folder_key) {
  return key.size() > folder_key.size() && key.compare(0, folder_key.size(), folder_key) == 0 &&
         (key[folder_key.size()] == '/' || folder_key.back() == '/');
}

struct CreateInputs {
  std::vector<Input> files;
  std::vector<Text> folders;  // the folders given, whose files were added
};

// Adds `path`, or every file below it when it is a folder. False, with the
// reason said, for a name that Windows-1252 cannot hold.
bool AddInput(FileSystem& fs, Console& console, const Text& path, CreateInputs* inputs) {
  if (fs.DirExists(path)) {
    inputs->folders.push_back(path);
    std::vector<DirEntry> entries = fs.List(path);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& e : entries) {
      if (!e.name_fits) {
        console.Err("bck: " + JoinPath(path, e.name) +
                    ": the name holds characters that Windows-1252 cannot; rename it to archive it\n");
        return false;
      }
      if (!AddInput(fs, console, JoinPath(path, e.name), inputs)) return false;
    }
    return true;
  }
  Input in;
  in.path = path;
  inputs->files.push_back(in);
  return true;
}

// What `bck create` is asked to do.
struct CreateJob {
  Text archive;
  std::vector<Text> given;  // the files and folders to archive, as named
  WriterOptions opt;
};

// Reads create's arguments; a UsageError for a wrong one.
CreateJob ReadCreateOptions(const std::vector<Text>& args) {
  CreateJob job;
  WriterOptions& opt = job.opt;
  opt.jobs = static_cast<int>(std::min(ProcessorCount(), 256u));
  Text value;
  for (const Text& a : args) {
    if (TakeOption(a, "--coding", &value)) {
      if (value == "ec2") opt.coding = Coding::kEc2;
      else if (value == "ecs") opt.coding = Coding::kEcs;
      else if (value == "stored") opt.coding = Coding::kEc2Stored;
      else throw UsageError("unknown coding: " + value);
    } else if (TakeOption(a, "--volume-size", &value)) {
      opt.volume_size = ParseSize(value);
      if (opt.volume_size < kMinVolumeSize) {
        throw UsageError("volume size must be at least " + std::to_string(kMinVolumeSize));
      }
    } else if (TakeOption(a, "--first-volume-size", &value)) {
      opt.first_volume_size = ParseSize(value);
      if (opt.first_volume_size < kMinVolumeSize) {
        throw UsageError("first volume size must be at least " + std::to_string(kMinVolumeSize));
      }
    } else if (TakeOption(a, "--title", &value)) {
      opt.title = value;
    } else if (TakeOption(a, "--jobs", &value)) {
      opt.jobs = ParseCount("--jobs", value, 1, 256);
    } else if (TakeOption(a, "--level", &value)) {
      opt.zlib_level = ParseCount("--level", value, 1, 12);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw UsageError("unknown option: " + a);
    } else if (job.archive.empty()) {
      job.archive = a;
    } else {
      job.given.push_back(a);
    }
  }
  if (job.archive.empty() || job.given.empty()) throw UsageError("create needs an archive and files");
  if (opt.first_volume_size > 0 && opt.volume_size == 0) {
    throw UsageError("--first-volume-size needs --volume-size");
  }
  return job;
}

// Whether create may write `archive` from `inputs`: none of what it writes
// (the volumes and the checksum list) may be an input or lie inside a folder
// being archived, and the installation must be able to give every file its
// name. Says what is wrong and returns false otherwise; warns of inputs that
// are stored under one name.
bool CheckOutputsAgainstInputs(FileSystem& fs, Console& console, const Text& archive, const CreateInputs& inputs) {
  std::map<std::string, Text> outputs;
  outputs[CanonicalKey(archive)] = archive;
  const Text list_name = ChecksumListName(archive);
  outputs[CanonicalKey(list_name)] = list_name;
  const Text signature = ChecksumSignatureName(archive);
  outputs[CanonicalKey(signature)] = signature;
  for (int n = 2; n <= 999; ++n) {
    Text name = VolumeName(archive, n);
    outputs[CanonicalKey(name)] = name;
  }
  for (const Text& folder : inputs.folders) {
    std::string key = CanonicalKey(folder);
    for (const auto& [out_key, out_name] : outputs) {
      if (out_key == key || Inside(out_key, key)) {
        console.Err("bck: " + out_name + " would be written inside " + folder +
                    ", which is being archived; write the archive elsewhere\n");
        return false;
      }
    }
  }
  // Outputs already there, which a hard link could make one of the inputs.
  std::vector<std::pair<std::filesystem::path, Text>> existing;
  for (const auto& [key, name] : outputs) {
    if (fs.FileExists(name)) existing.emplace_back(NativePath(name), name);
  }
  // Names the installation could not give the files: each is named, and
  // nothing is written. The installation restores file names only, so two
  // inputs whose names Windows takes for one (they differ in case, or in
  // their folders only) would leave one file.
  std::vector<Text> refused;
  std::map<Text, std::pair<Text, Text>> installed;  // the restored name in Windows' upper case -> stored name, input
  for (const Input& in : inputs.files) {
    if (Text why = PathFault(in.path, true); !why.empty()) {
      refused.push_back(in.path + ": " + why);
      continue;
    }
    const Text name = StoredNameFor(in.path);
    auto [at, fresh] = installed.emplace(WindowsUpperCase(RestoredName(name)), std::make_pair(name, in.path));
    if (!fresh && at->second.first != name) {
      refused.push_back(at->second.second + " and " + in.path + " would both be installed as " + RestoredName(name) +
                        ", which Windows takes for one file");
    }
  }
  if (!refused.empty()) {
    for (const Text& r : refused) console.Err("bck: " + r + "\n");
    console.Err("bck: nothing was written; rename the files above\n");
    return false;
  }

  std::map<std::string, Text> stored;
  for (const Input& in : inputs.files) {
    auto it = outputs.find(CanonicalKey(in.path));
    for (const auto& [native, name] : existing) {
      std::error_code ec;
      if (it == outputs.end() && std::filesystem::equivalent(NativePath(in.path), native, ec)) {
        it = outputs.find(CanonicalKey(name));
      }
    }
    if (it != outputs.end()) {
      console.Err("bck: " + in.path + " is an input and would be overwritten by " + it->second +
                  "; write the archive elsewhere\n");
      return false;
    }
    Text name = StoredNameFor(in.path);
    auto [at, fresh] = stored.emplace(WindowsUpperCase(name), in.path);
    if (!fresh) {
      console.Err("bck: warning: " + at->second + " and " + in.path + " are both stored as " + name +
                  "; a restore keeps only the last\n");
    }
  }
  return true;
}

// Writes the archive's volumes, takes away those an earlier archive of the
// same name left beyond them, then writes the checksum list. The exit status.
int WriteArchiveAndList(FileSystem& fs, Console& console, const CreateJob& job, const CreateInputs& inputs) {
  const Text& archive = job.archive;
  const Text list_name = ChecksumListName(archive);
  fs.RemoveFile(list_name);  // an earlier archive's list no longer holds
  // Nor its signature: the new list is signed again, or not at all.
  const Text signature = ChecksumSignatureName(archive);
  const bool was_signed = fs.FileExists(signature);
  if (was_signed && !fs.RemoveFile(signature)) {
    console.Err("bck: cannot remove " + signature + ", the signature of an earlier list; remove it by hand\n");
    return kExitDamaged;
  }
  WriteSummary s;
  try {
    s = WriteArchive(fs, archive, inputs.files, job.opt);
  } catch (const ArchiveWriteError& e) {
    console.Err(Text("bck: ") + e.what() + "\n");
    return kExitDamaged;
  }
  // Continuation volumes of an earlier archive of the same name would be
  // taken for this one's.
  for (int n = s.volumes + 1; n <= 999; ++n) {
    Text stale = VolumeName(archive, n);
    if (fs.FileExists(stale) && !fs.RemoveFile(stale)) {
      console.Err("bck: cannot remove " + stale + ", a volume of an earlier archive; remove it by hand\n");
      return kExitDamaged;
    }
  }

  ChecksumList list;
  for (int n = 1; n <= s.volumes; ++n) {
    Text name = n == 1 ? archive : VolumeName(archive, n);
    std::optional<EntryDigest> d = DigestOfFile(fs, name);
    if (!d) {
      console.Err("bck: cannot read back " + name + "\n");
      return kExitDamaged;
    }
    size_t cut = name.find_last_of("\\/:");
    list.volumes.push_back({cut == Text::npos ? name : name.substr(cut + 1), *d});
  }
  for (size_t i = 0; i < s.entries.size(); ++i) list.entries.push_back({s.stored_names[i], s.entries[i]});
  std::string text = FormatChecksumList(list);
  OpenResult f = fs.Create(list_name);
  if (!f || !f->Write(text.data(), text.size()) || !f->Close()) {
    console.Err("bck: cannot write the checksum list " + list_name + "\n");
    return kExitDamaged;
  }
  console.Err("bck: " + std::to_string(inputs.files.size()) + " files, " + std::to_string(s.total_size) +
              " bytes, " + std::to_string(s.volumes) + " volume" + (s.volumes == 1 ? "" : "s") + "\n");
  if (was_signed) {
    console.Err("bck: the earlier list's signature " + signature +
                " was removed; sign the set again (scripts/sign.sh FOLDER)\n");
  }
  return kExitOk;
}

int Create(FileSystem& fs, Console& console, const std::vector<Text>& args) {
  const CreateJob job = ReadCreateOptions(args);
  if (CanonicalKey(ChecksumListName(job.archive)) == CanonicalKey(job.archive)) {
    console.Err("bck: " + job.archive + ": the archive may not have the extension .SUM of its checksum list\n");
    return kExitDamaged;
  }
  CreateInputs inputs;
  for (const Text& a : job.given) {
    if (!fs.FileExists(a) && !fs.DirExists(a)) {
      console.Err("bck: cannot open " + a + ": no such file\n");
      return kExitDamaged;
    }
    if (!AddInput(fs, console, a, &inputs)) return kExitDamaged;
  }
  if (!CheckOutputsAgainstInputs(fs, console, job.archive, inputs)) return kExitDamaged;
  return WriteArchiveAndList(fs, console, job, inputs);
}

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

}  // namespace

int RunBck(FileSystem& fs, const std::vector<Text>& args, Console& console, SignatureVerifier* verifier) {
  try {
    if (args.empty()) throw UsageError("no command");
    const Text& cmd = args[0];
    std::vector<Text> rest(args.begin() + 1, args.end());
    if (cmd == "list") return Read(fs, console, verifier, ReadJob::kList, rest);
    if (cmd == "test") return Read(fs, console, verifier, ReadJob::kTest, rest);
    if (cmd == "extract") return Read(fs, console, verifier, ReadJob::kExtract, rest);
    if (cmd == "create") return Create(fs, console, rest);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      console.Out(kUsage);
      return kExitOk;
    }
    throw UsageError("unknown command: " + cmd);
  } catch (const UsageError& e) {
    console.Err(Text("bck: ") + e.what() + "\n" + kUsage);
    return kExitUsage;
  }
}

}  // namespace qs::bck
