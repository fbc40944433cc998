// bck: creates, lists, tests and extracts backup archives from the command line.
//
//   bck list ARCHIVE
//   bck test ARCHIVE
//   bck extract ARCHIVE DEST [--full-path] [--mode=all|no-overwrite|newer|existing|existing-newer]
//   bck create ARCHIVE [--coding=ec2|ecs|stored] [--volume-size=BYTES] [--title=TEXT] FILE...
//
// Exit status: 0 success; 1 a damaged archive, an entry that could not be
// written (the other entries are still handled) or an archive that could not be
// created; 2 bad usage; 3 the archive cannot be opened or read; 4 a
// continuation volume is missing. Messages go to standard error.
//
// Reading goes through the installer's own restore component, so what bck
// accepts is what the installer accepts. Continuation volumes are looked up
// beside the first one; on a terminal bck waits for a missing one to be put in
// place, otherwise it stops.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "backup/backup_file.h"
#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fs.h"
#include "tools/bck/archive_writer.h"

namespace qs::bck {
namespace {

enum Exit : int {
  kExitOk = 0,
  kExitDamaged = 1,
  kExitUsage = 2,
  kExitCannotRead = 3,
  kExitMissingVolume = 4,
};

constexpr char kUsage[] =
    "usage: bck list ARCHIVE\n"
    "       bck test ARCHIVE\n"
    "       bck extract ARCHIVE DEST [--full-path]\n"
    "                   [--mode=all|no-overwrite|newer|existing|existing-newer]\n"
    "       bck create ARCHIVE [--coding=ec2|ecs|stored] [--volume-size=BYTES]\n"
    "                  [--title=TEXT] FILE...\n";

// Text to the terminal's encoding.
std::string Out(const Text& text) { return ToUtf8(text); }

bool StdinIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

class UsageError : public std::exception {
 public:
  explicit UsageError(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// A file that takes every byte and keeps none: `test` decodes into these.
class DiscardFile final : public File {
 public:
  int64_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t n) override {
    pos_ += static_cast<int64_t>(n);
    return n;
  }
  bool Seek(int64_t pos) override {
    pos_ = pos;
    return true;
  }
  bool SeekEnd() override { return true; }
  int64_t Position() override { return pos_; }
  int64_t Size() override { return pos_; }
  bool SetDosTime(DosTime) override { return true; }
  bool Close() override { return true; }

 private:
  int64_t pos_ = 0;
};

// Reads from the machine's file system; every file written and every folder
// made vanishes.
class DiscardFileSystem final : public FileSystem {
 public:
  explicit DiscardFileSystem(FileSystem& real) : real_(real) {}
  std::unique_ptr<File> OpenRead(const Text& path, Share share) override {
    return real_.OpenRead(path, share);
  }
  std::unique_ptr<File> Create(const Text&) override { return std::make_unique<DiscardFile>(); }
  std::unique_ptr<File> OpenWrite(const Text&) override { return std::make_unique<DiscardFile>(); }
  bool FileExists(const Text& path) override { return real_.FileExists(path); }
  bool DirExists(const Text&) override { return true; }
  DosTime FileAge(const Text& path) override { return real_.FileAge(path); }
  bool CreateDir(const Text&) override { return true; }
  bool RemoveFile(const Text&) override { return false; }
  bool ReplaceFile(const Text&, const Text&) override { return false; }
  std::vector<DirEntry> List(const Text& dir) override { return real_.List(dir); }
  bool SetCurrentDir(const Text& path) override { return real_.SetCurrentDir(path); }
  Text CurrentDir() override { return real_.CurrentDir(); }

 private:
  FileSystem& real_;
};

// A one-line progress bar on standard error, redrawn when it changes.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ~ProgressBar() { Clear(); }

  void Show(const Text& file, int percent) {
    if (!enabled_ || (percent == percent_ && file == file_)) return;
    percent_ = percent;
    file_ = file;
    constexpr int kWidth = 30;
    int filled = percent * kWidth / 100;
    std::string name = Out(file);
    if (name.size() > 38) name = "..." + name.substr(name.size() - 35);
    std::fprintf(stderr, "\r[%s%s] %3d%%  %-38s", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), percent, name.c_str());
    std::fflush(stderr);
    shown_ = true;
  }
  // Removes the bar so that a message can take the line.
  void Clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%80s\r", "");
    std::fflush(stderr);
    shown_ = false;
    percent_ = -1;
  }

 private:
  bool enabled_;
  bool shown_ = false;
  int percent_ = -1;
  Text file_;
};

// What a read of the archive (list, test, extract) is asked to do.
struct ReadJob {
  enum Kind { kList, kTest, kExtract } kind = kList;
  Text archive;
  Text dest;
  bool full_path = false;
  TRestoreMode mode = rmAll;
};

// Runs the restore component over the archive, once more after every entry
// that fails, each time passing over the entries already handled, so that one
// damaged entry does not hide the rest.
class ArchiveReader {
 public:
  explicit ArchiveReader(const ReadJob& job)
      : job_(job), discard_(RealFileSystem()), bar_(job.kind != ReadJob::kList && StderrIsTerminal()) {}

  int Run() {
    FileSystem& real = RealFileSystem();
    if (!real.FileExists(job_.archive)) {
      std::fprintf(stderr, "bck: cannot open %s: no such file\n", Out(job_.archive).c_str());
      return kExitCannotRead;
    }
    for (;;) {
      bool ok = false;
      reported_ = false;
      try {
        ok = Pass();
      } catch (const EBackupError& e) {
        bar_.Clear();
        if (std::strcmp(e.what(), kCannotReadArchive) == 0) {
          std::fprintf(stderr, "bck: %s: %s\n", Out(job_.archive).c_str(), e.what());
          return kExitCannotRead;
        }
        return Broken(e.what());
      } catch (const std::exception& e) {
        bar_.Clear();
        return Broken(e.what());
      }
      bar_.Clear();
      if (missing_volume_) {
        std::fprintf(stderr, "bck: missing volume %s\n", Out(*missing_volume_).c_str());
        return kExitMissingVolume;
      }
      if (ok || refused_) break;
      if (!reported_) {
        std::fprintf(stderr, "bck: %s: the restore stopped\n", Out(job_.archive).c_str());
        return kExitDamaged;
      }
    }
    if (refused_ && failed_.empty()) return kExitDamaged;
    if (!failed_.empty()) {
      std::fprintf(stderr, "bck: %zu of %d entries %s\n", failed_.size(), entries_,
                   job_.kind == ReadJob::kExtract ? "could not be restored" : "are damaged");
      return kExitDamaged;
    }
    if (job_.kind == ReadJob::kTest) std::fprintf(stderr, "bck: %d entries OK\n", entries_);
    return kExitOk;
  }

 private:
  // One run of Restore. Entries before resume_from_ are passed over.
  bool Pass() {
    FileSystem& fs = job_.kind == ReadJob::kExtract ? RealFileSystem() : discard_;
    TBackupFile bf(fs);
    bf.RestoreMode = job_.kind == ReadJob::kExtract ? job_.mode : rmAll;
    bf.RestoreFullPath = job_.full_path;
    int index = -1;
    current_ = -1;
    bf.OnRestoreFile = [&](TBackupFile&, Text& name, int32_t date, bool& restore) {
      ++index;
      if (index >= entries_) entries_ = index + 1;
      current_ = index;
      current_name_ = name;
      if (index < resume_from_) {
        restore = false;
      } else if (job_.kind == ReadJob::kList) {
        std::printf("%s  %s\n", FormatDosTime(date).c_str(), Out(name).c_str());
        restore = false;
      }
    };
    bf.OnProgress = [&](TBackupFile&, const Text& name, TPercentage percent, bool&) {
      bar_.Show(name, percent);
    };
    bf.OnNeedDisk = [&](TBackupFile&, uint16_t disk, bool& go_on) { NeedDisk(disk, go_on); };
    bf.OnError = [&](TBackupFile& sender, int32_t, const Text& text) {
      bar_.Clear();
      reported_ = true;
      if (sender.ContinueFlag) {
        // The restore went on to the end: the component refused an entry
        // whose path would leave the destination folder, and wrote the rest.
        std::fprintf(stderr, "bck: %s: an entry whose path leaves the destination was not written\n",
                     Out(job_.archive).c_str());
        refused_ = true;
        resume_from_ = entries_;
        return;
      }
      if (current_ < 0) {
        std::fprintf(stderr, "bck: %s: %s\n", Out(job_.archive).c_str(), Out(text).c_str());
        return;
      }
      failed_.insert(current_);
      if (job_.kind == ReadJob::kExtract) {
        std::fprintf(stderr, "bck: %s: %s (damaged entry, or the file cannot be written)\n",
                     Out(current_name_).c_str(), Out(text).c_str());
      } else {
        std::fprintf(stderr, "bck: damaged: %s: %s\n", Out(current_name_).c_str(), Out(text).c_str());
      }
      resume_from_ = current_ + 1;
    };
    // `test` restores nothing; `list` only walks. Both name the stored paths.
    Text dest = job_.kind == ReadJob::kExtract ? job_.dest : Text();
    bool ok = bf.Restore(job_.archive, dest);
    if (ok) resume_from_ = entries_;
    return ok;
  }

  // The next volume: announced once, waited for on a terminal, else missing.
  void NeedDisk(uint16_t disk, bool& go_on) {
    Text name = VolumeName(job_.archive, disk);
    FileSystem& real = RealFileSystem();
    while (!real.FileExists(name)) {
      bar_.Clear();
      if (!StdinIsTerminal()) {
        missing_volume_ = name;
        go_on = false;
        return;
      }
      std::fprintf(stderr, "bck: volume %u (%s) not found; put it in place and press Enter, or q to stop: ",
                   static_cast<unsigned>(disk), Out(name).c_str());
      std::fflush(stderr);
      char line[64];
      if (!std::fgets(line, sizeof line, stdin) || line[0] == 'q' || line[0] == 'Q') {
        missing_volume_ = name;
        go_on = false;
        return;
      }
    }
    if (announced_.insert(disk).second) {
      bar_.Clear();
      std::fprintf(stderr, "bck: volume %u: %s\n", static_cast<unsigned>(disk), Out(name).c_str());
    }
  }

  // The archive's framing is broken: nothing after this point can be read.
  int Broken(const char* what) {
    if (current_ >= 0) {
      std::fprintf(stderr, "bck: damaged: %s: %s\n", Out(current_name_).c_str(), what);
    } else {
      std::fprintf(stderr, "bck: %s: damaged before its first entry: %s\n",
                   Out(job_.archive).c_str(), what);
    }
    return kExitDamaged;
  }

  const ReadJob& job_;
  DiscardFileSystem discard_;
  ProgressBar bar_;
  int resume_from_ = 0;   // first entry this pass handles
  int entries_ = 0;       // entries seen so far
  int current_ = -1;      // last entry met in this pass, -1 before any
  bool reported_ = false;  // an error was reported in this pass
  bool refused_ = false;   // an entry was refused and the pass went on
  Text current_name_;
  std::set<int> failed_;
  std::set<unsigned> announced_;
  std::optional<Text> missing_volume_;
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

TRestoreMode ParseMode(const Text& text) {
  const std::pair<const char*, TRestoreMode> modes[] = {
      {"all", rmAll},           {"no-overwrite", rmNoOverwrite},
      {"newer", rmNewer},       {"existing", rmExisting},
      {"existing-newer", rmExistingNewer}};
  for (const auto& [name, mode] : modes) {
    if (text == name) return mode;
  }
  throw UsageError("unknown mode: " + text);
}

// Adds `path`, or every file below it when it is a folder.
void AddInput(FileSystem& fs, const Text& path, std::vector<Input>* inputs) {
  if (fs.DirExists(path)) {
    std::vector<DirEntry> entries = fs.List(path);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& e : entries) AddInput(fs, JoinPath(path, e.name), inputs);
    return;
  }
  Input in;
  in.path = path;
  inputs->push_back(in);
}

int Create(const std::vector<Text>& args) {
  WriterOptions opt;
  std::vector<Input> inputs;
  Text archive;
  Text value;
  FileSystem& fs = RealFileSystem();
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
    } else if (TakeOption(a, "--title", &value)) {
      opt.title = value;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw UsageError("unknown option: " + a);
    } else if (archive.empty()) {
      archive = a;
    } else {
      if (!fs.FileExists(a) && !fs.DirExists(a)) {
        std::fprintf(stderr, "bck: cannot open %s: no such file\n", Out(a).c_str());
        return kExitDamaged;
      }
      AddInput(fs, a, &inputs);
    }
  }
  if (archive.empty() || inputs.empty()) throw UsageError("create needs an archive and files");
  try {
    WriteSummary s = WriteArchive(fs, archive, inputs, opt);
    std::fprintf(stderr, "bck: %zu files, %lld bytes, %d volume%s\n", inputs.size(),
                 static_cast<long long>(s.total_size), s.volumes, s.volumes == 1 ? "" : "s");
  } catch (const ArchiveWriteError& e) {
    std::fprintf(stderr, "bck: %s\n", Out(e.what()).c_str());
    return kExitDamaged;
  }
  return kExitOk;
}

int Read(ReadJob::Kind kind, const std::vector<Text>& args) {
  ReadJob job;
  job.kind = kind;
  std::vector<Text> plain;
  Text value;
  for (const Text& a : args) {
    if (kind == ReadJob::kExtract && a == "--full-path") {
      job.full_path = true;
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
    if (!ForceDirectories(RealFileSystem(), job.dest)) {
      std::fprintf(stderr, "bck: cannot create folder %s\n", Out(job.dest).c_str());
      return kExitDamaged;
    }
  }
  return ArchiveReader(job).Run();
}

int Main(const std::vector<Text>& argv) {
  try {
    if (argv.size() < 2) throw UsageError("no command");
    const Text& cmd = argv[1];
    std::vector<Text> rest(argv.begin() + 2, argv.end());
    if (cmd == "list") return Read(ReadJob::kList, rest);
    if (cmd == "test") return Read(ReadJob::kTest, rest);
    if (cmd == "extract") return Read(ReadJob::kExtract, rest);
    if (cmd == "create") return Create(rest);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    throw UsageError("unknown command: " + cmd);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "bck: %s\n%s", Out(e.what()).c_str(), kUsage);
    return kExitUsage;
  }
}

}  // namespace
}  // namespace qs::bck

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<qs::Text> args;
  for (int i = 0; i < argc; ++i) args.push_back(qs::FromWide(argv[i]));
  return qs::bck::Main(args);
}
#else
int main(int argc, char** argv) {
  std::vector<qs::Text> args;
  for (int i = 0; i < argc; ++i) args.push_back(qs::FromUtf8(argv[i]));
  return qs::bck::Main(args);
}
#endif
