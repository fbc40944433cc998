// ArchiveRestorer::Restore over the in-memory file layer (links in the way
// over real files in a temporary folder): restore modes, target paths,
// volumes and disk prompts, events, per-entry results, error reports, and
// damaged or hostile archives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backup/entry_writer.h"
#include "backup/restorer.h"
#include "backup/volume_name.h"
#include "backup/format.h"
#include "backup/memory_file.h"
#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "tools/bck/archive_writer.h"

namespace qs::bck {
namespace {

const DosTime kDate = PackDosTime({2019, 3, 4, 10, 20, 30});
const DosTime kEarlier = PackDosTime({2018, 1, 1, 8, 0, 0});
const DosTime kLater = PackDosTime({2021, 6, 7, 12, 0, 0});

// ---- Archive bytes ----

std::string I32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

// An EC2 section of stored blocks.
std::string Stored(const std::string& data) {
  std::string s(kSignatureEc2, 4);
  for (size_t at = 0; at < data.size(); at += kEc2BlockMax) {
    std::string part = data.substr(at, kEc2BlockMax);
    s += I32(-static_cast<int32_t>(part.size())) + part;
  }
  return s + I32(0);
}

// An EC2 section of one zlib block.
std::string Zlibbed(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  z.resize(n);
  return std::string(kSignatureEc2, 4) + I32(static_cast<int32_t>(z.size())) + z + I32(0);
}

// An ECS section of stored LZRW1-KH blocks.
std::string EcsStored(const std::string& data) {
  std::string blocks;
  for (size_t at = 0; at < data.size(); at += 32000) {
    std::string part(1, '\x80');
    part += data.substr(at, 32000);
    blocks += I32(static_cast<int32_t>(part.size())) + part;
  }
  return std::string(kSignatureEcs, 4) + I32(static_cast<int32_t>(blocks.size())) + blocks;
}

struct Archive {
  std::string bytes;
  Archive& Raw(const std::string& s) {
    bytes += s;
    return *this;
  }
  Archive& Int(int32_t v) { return Raw(I32(v)); }
  Archive& Name(const std::string& name) { return Int(static_cast<int32_t>(name.size())).Raw(name); }
  // A total of 0 gives no total: no 100 % mark, nothing to check the decoded bytes against.
  Archive& Header(int32_t total = 0, const std::string& title = "Title") {
    return Name(title).Int(total).Int(77);
  }
  Archive& Entry(const std::string& name, const std::string& section, DosTime date = kDate) {
    return Name(name).Int(date).Raw(section);
  }
  Archive& Marker(const std::string& digits) { return Name(kVolumeMarker + digits); }
  Archive& End() { return Int(0); }
};

// A folder of an in-memory disk per test, seen through a layer that counts
// calls and injects faults, with the archive written into it and a
// component that records its events in `log_`.
class RestoreTest : public ::testing::Test {
 protected:
  RestoreTest() = default;
  // The same over another layer, in its folder `dir`.
  RestoreTest(FileSystem& base, const Text& dir) : fs_(base), dir_(dir), out_(JoinPath(dir, "out")) {}

  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(fs_, dir_));
    bf_.on_entry_done = [this](const EntryResult& r) { results_.push_back(r); };
  }
  // Empties the output folder (or the whole work folder) between cases.
  void ClearOut() { disk_.RemoveTree(out_); }
  void ClearAll() {
    disk_.RemoveTree(dir_);
    ASSERT_TRUE(ForceDirectories(disk_, dir_));
  }

  Text P(const Text& rel) const { return JoinPath(dir_, rel); }
  Text Out(const Text& rel) const { return JoinPath(out_, rel); }

  void Put(const Text& path, const std::string& bytes, DosTime date = kNoDosTime) {
    ForceDirectories(fs_, DirPart(path));
    auto f = fs_.Create(path);
    ASSERT_TRUE(f) << path;
    ASSERT_TRUE(f->Write(bytes.data(), bytes.size()));
    if (date != kNoDosTime) f->SetDosTime(date);
    f->Close();
  }
  std::optional<std::string> Get(const Text& path) {
    auto f = fs_.OpenRead(path, Share::kReadWrite);
    if (!f) return std::nullopt;
    std::string s(static_cast<size_t>(f->Size()), '\0');
    f->Read(s.data(), s.size());
    return s;
  }

  // Logs every event; `stop_at_progress` stops the restore in that progress call.
  void Record(int stop_at_progress = 0) {
    bf_.on_progress = [this, stop_at_progress](const Text& name, Percentage pct) {
      ++progress_calls_;
      log_.push_back("progress " + name + " " + std::to_string(pct));
      return progress_calls_ != stop_at_progress;
    };
  }
  void AnswerDisks(bool answer = true) {
    bf_.on_need_disk = [this, answer](uint16_t disk) {
      log_.push_back("disk " + std::to_string(disk));
      return answer;
    };
  }
  // The result of the entry whose target or stored name ends with `name`.
  const EntryResult* Result(const Text& name) const {
    for (const EntryResult& r : results_) {
      if (r.target.ends_with(name) || r.stored_name.ends_with(name)) return &r;
    }
    return nullptr;
  }
  // What is in the output folder, temporary files included.
  std::vector<Text> OutNames() {
    std::vector<Text> names;
    for (const DirEntry& e : fs_.List(out_)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes the archive's volumes as a.BCK, a.002, ... and restores into out.
  bool Restore(const std::vector<std::string>& volumes, const Text& dest) {
    for (size_t i = 0; i < volumes.size(); ++i) {
      char ext[8];
      std::snprintf(ext, sizeof ext, ".%03d", static_cast<int>(i + 1));
      Put(P(i == 0 ? Text("a.BCK") : Text("a").append(ext)), volumes[i]);
    }
    return Run(P("a.BCK"), dest);
  }
  bool Restore(const Archive& a) { return Restore({a.bytes}, out_); }
  bool Run(const Text& archive, const Text& dest) {
    results_.clear();
    summary_ = bf_.Restore(archive, dest);
    return summary_.succeeded;
  }

  // The reason of a restore stopped where its archive could no longer be
  // read, and its subject, the archive; "(read on)" for any other end.
  std::string UnreadableReason(const std::function<void()>& run, const Text& archive = Text()) {
    run();
    if (!summary_.unreadable || !summary_.stop) return "(read on)";
    EXPECT_FALSE(summary_.succeeded);
    EXPECT_EQ(summary_.stop->subject, archive.empty() ? P("a.BCK") : archive);
    return summary_.stop->reason;
  }

  MemoryFileSystem disk_;
  FaultInjectingFileSystem fs_{disk_};
  const Text dir_ = "C:\\work";
  const Text out_ = JoinPath(dir_, "out");
  ArchiveRestorer bf_{fs_};
  RestoreSummary summary_;
  std::vector<EntryResult> results_;
  std::vector<std::string> log_;
  int progress_calls_ = 0;
};

// ---- Round trips through the bck archive writer ----

TEST_F(RestoreTest, RoundTripsAcrossCodingsAndVolumes) {
  std::mt19937 rng(3);
  std::string noise(50000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string text;
  while (text.size() < 90000) text += "line " + std::to_string(text.size() % 977) + " of the system's files\r\n";
  const std::vector<std::pair<Text, std::string>> files = {
      {"C:\\sys\\text.txt", text}, {"C:\\sys\\noise.bin", noise}, {"C:\\sys\\empty.dat", ""},
      {"C:\\sys\\sub\\runs.db", std::string(70000, '\0') + "end"}};
  struct Case {
    Coding coding;
    int64_t volume_size;
  } cases[] = {{Coding::kEc2, 0},         {Coding::kEc2Stored, 0},  {Coding::kEcs, 0},
               {Coding::kEc2, 20000},     {Coding::kEc2Stored, 30000}, {Coding::kEcs, 25000}};
  for (const auto& c : cases) {
    for (bool full_path : {false, true}) {
      SCOPED_TRACE("coding " + std::to_string(static_cast<int>(c.coding)) + ", volume size " +
                   std::to_string(c.volume_size) + (full_path ? ", full paths" : ""));
      std::vector<Input> inputs;
      for (const auto& [name, bytes] : files) {
        Input in;
        in.contents = bytes;
        in.stored_name = name;
        in.date = kDate;
        inputs.push_back(in);
      }
      WriterOptions options;
      options.coding = c.coding;
      options.volume_size = c.volume_size;
      std::vector<std::string> volumes = WriteArchiveToMemory(inputs, options);
      ClearOut();
      log_.clear();
      AnswerDisks();
      bf_.full_path = full_path;
      ASSERT_TRUE(Restore(volumes, out_));
      EXPECT_EQ(summary_.written, 4);
      EXPECT_EQ(bf_.done_size(), int64_t(text.size() + noise.size() + 70003));
      // One prompt per further volume, each naming the next disk.
      std::vector<std::string> disks;
      for (size_t v = 2; v <= volumes.size(); ++v) disks.push_back("disk " + std::to_string(v));
      EXPECT_EQ(log_, disks);
      if (c.volume_size > 0) {
        EXPECT_GE(volumes.size(), 3u);
      }
      for (const auto& [name, bytes] : files) {
        Text target = full_path ? Out(name.substr(3)) : Out(name.substr(name.rfind('\\') + 1));
        EXPECT_EQ(Get(target), bytes) << target;
        EXPECT_EQ(fs_.FileAge(target), kDate) << target;
      }
    }
  }
}

// ---- Restore modes ----

TEST_F(RestoreTest, RestoreModes) {
  enum State { kMissing, kOlder, kSame, kNewer };
  struct Case {
    RestoreMode mode;
    bool written[4];  // by State
  } cases[] = {
      {RestoreMode::kAll, {true, true, true, true}},
      {RestoreMode::kNoOverwrite, {true, false, false, false}},
      {RestoreMode::kNewer, {true, true, false, false}},
      {RestoreMode::kExisting, {false, true, true, true}},
      {RestoreMode::kExistingNewer, {false, true, false, false}},
  };
  const DosTime dates[] = {kNoDosTime, kEarlier, kDate, kLater};
  Archive a;
  a.Header().Entry("C:\\x\\f.txt", Zlibbed("NEW")).Entry("C:\\x\\g.txt", Stored("G")).End();
  for (const auto& c : cases) {
    for (int s = kMissing; s <= kNewer; ++s) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + ", state " + std::to_string(s));
      ClearOut();
      if (s != kMissing) Put(Out("f.txt"), "OLD", dates[s]);
      bf_.mode = c.mode;
      // The entry list is read to its end whatever was decided.
      EXPECT_TRUE(Restore(a));
      EXPECT_EQ(Get(Out("f.txt")), c.written[s] ? std::optional<std::string>("NEW")
                                   : s == kMissing ? std::nullopt
                                                   : std::optional<std::string>("OLD"));
      if (c.written[s]) {
        EXPECT_EQ(fs_.FileAge(Out("f.txt")), kDate);
      }
    }
  }
}

TEST_F(RestoreTest, OlderComparesDosDateTimesAsSignedNumbers) {
  // From 2044 on a DOS date-time has its top bit set and, taken as a signed
  // number, is less than any date before 2044.
  const DosTime k2050 = PackDosTime({2050, 1, 1, 12, 0, 0});
  ASSERT_LT(k2050, 0);
  struct Case {
    DosTime existing;
    DosTime stored;
    bool written;
  } cases[] = {
      {kEarlier, kDate, true},
      {kLater, kDate, false},
      {kDate, k2050, false},
      {k2050, kDate, true},
  };
  for (RestoreMode mode : {RestoreMode::kNewer, RestoreMode::kExistingNewer}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ": " + FormatDosTime(c.existing) + " against " +
                   FormatDosTime(c.stored));
      ClearOut();
      Put(Out("f.txt"), "OLD", c.existing);
      ASSERT_EQ(fs_.FileAge(Out("f.txt")), c.existing);
      bf_.mode = mode;
      EXPECT_TRUE(Restore(Archive().Header().Entry("C:\\f.txt", Stored("NEW"), c.stored).End()));
      EXPECT_EQ(Get(Out("f.txt")), c.written ? "NEW" : "OLD");
    }
  }
}

TEST_F(RestoreTest, FileListAndTheRestoreFileEvent) {
  Archive a;
  a.Header()
      .Entry("FILE:LIST", Stored("the writer's list"))
      .Entry("FILE:LISTX", Stored("an ordinary file"))
      .Entry("C:\\d\\a.txt", Stored("renamed"))
      .Entry("C:\\d\\b.txt", Stored("refused by the handler"))
      .Entry("C:\\d\\c.txt", Stored("forced by the handler"))
      .End();
  Record();
  std::vector<std::string> seen;
  bf_.mode = RestoreMode::kNoOverwrite;
  Put(Out("c.txt"), "existing");
  bf_.on_entry = [&](EntryDecision& e) {
    seen.push_back(e.target + (e.restore ? " yes" : " no"));
    EXPECT_EQ(e.date, kDate);
    if (e.target == Out("a.txt")) e.target = Out("new\\dir\\z.txt");
    if (e.target == Out("b.txt")) e.restore = false;
    if (e.target == Out("c.txt")) e.restore = true;
  };
  EXPECT_TRUE(Restore(a));
  EXPECT_EQ(seen, (std::vector<std::string>{Out("LISTX") + " yes", Out("a.txt") + " yes", Out("b.txt") + " yes",
                                            Out("c.txt") + " no"}));
  EXPECT_EQ(Get(Out("LIST")), std::nullopt);
  EXPECT_EQ(Get(Out("LISTX")), "an ordinary file");
  EXPECT_EQ(Get(Out("a.txt")), std::nullopt);
  EXPECT_EQ(Get(Out("new\\dir\\z.txt")), "renamed");
  EXPECT_EQ(fs_.FileAge(Out("new\\dir\\z.txt")), kDate);
  EXPECT_EQ(Get(Out("b.txt")), std::nullopt);
  EXPECT_EQ(Get(Out("c.txt")), "forced by the handler");
  EXPECT_EQ(summary_.written, 3);
  // Progress names the changed path.
  EXPECT_NE(std::find_if(log_.begin(), log_.end(),
                         [&](const std::string& e) { return e.rfind("progress " + Out("new\\dir\\z.txt"), 0) == 0; }),
            log_.end());
}

TEST_F(RestoreTest, FileListIsPassedOverWhateverThePathSettings) {
  // The writer's list is never written, so its name is no target to check:
  // with full paths it would otherwise read as a path with a drive inside.
  struct Case {
    bool full_path;
    bool empty_dest;
    std::string section;
  } cases[] = {
      {false, false, Stored("list")}, {true, false, Stored("list")},   {true, false, EcsStored("list")},
      {false, true, EcsStored("list")}, {true, true, EcsStored("list")},
  };
  const Text g = P("g.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.full_path ? "full paths" : "names") + (c.empty_dest ? ", no target folder" : ""));
    ClearOut();
    log_.clear();
    Record();
    int handler_calls = 0;
    bf_.on_entry = [&](EntryDecision&) { ++handler_calls; };
    bf_.full_path = c.full_path;
    Archive a;
    a.Header().Entry("FILE:LIST", c.section).Entry(c.empty_dest ? g : Text("C:\\g.txt"), Stored("g")).End();
    EXPECT_TRUE(Restore({a.bytes}, c.empty_dest ? Text() : out_));
    EXPECT_EQ(summary_.written, 1);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(Get(c.empty_dest ? g : Out("g.txt")), "g");
    EXPECT_EQ(log_.back(), "progress  100");
    bf_.on_entry = nullptr;
  }
}

// ---- Target paths ----

TEST_F(RestoreTest, TargetPaths) {
  Text full = P("full\\f.txt");  // a stored path that is a real path here
  struct Case {
    const char* what;
    Text dest;
    bool full_path;
    Text stored;
    Text target;
  } cases[] = {
      {"name part", out_, false, "C:\\a\\b\\f.txt", Out("f.txt")},
      {"trailing backslash", out_ + "\\", false, "C:\\a\\b\\f.txt", Out("f.txt")},
      {"name after a colon", out_, false, "C:f.txt", Out("f.txt")},
      {"full path below the target", out_, true, "C:\\a\\b\\f.txt", Out("a\\b\\f.txt")},
      {"full path, trailing backslash", out_ + "\\", true, "D:\\a\\f.txt", Out("a\\f.txt")},
      {"drive without a backslash, full path", out_, true, "C:a\\f.txt", Out("a\\f.txt")},
      // Relative stored paths (bck create of relative inputs) keep every part.
      {"relative path, name part", out_, false, "a\\b\\f.txt", Out("f.txt")},
      {"relative path, full path", out_, true, "a\\b\\f.txt", Out("a\\b\\f.txt")},
      {"relative name, full path", out_, true, "f.txt", Out("f.txt")},
      {"empty target: the stored path", "", false, full, full},
      {"empty target ignores full paths", "", true, full, full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOut();
    disk_.RemoveTree(P("full"));
    Archive a;
    a.Header().Entry(c.stored, Stored("data")).End();
    bf_.full_path = c.full_path;
    EXPECT_TRUE(Restore({a.bytes}, c.dest));
    ASSERT_EQ(results_.size(), 1u);
    EXPECT_EQ(results_[0].target, c.target);
    EXPECT_EQ(results_[0].outcome, EntryOutcome::kWritten);
    EXPECT_EQ(Get(c.target), "data");
  }
}

TEST_F(RestoreTest, EntriesLeadingOutsideTheTargetAreRefused) {
  struct Case {
    Text stored;
    bool full_path;
  } cases[] = {
      {"C:\\a\\..", false},
      {"C:\\a\\.", false},
      {"C:\\a\\", false},
      {"C:\\a/..", false},
      {"..", false},
      {"C:\\..\\evil.txt", true},
      {"C:\\a/../../evil.txt", true},
      {"C:\\a\\..\\..\\evil.txt", true},
      {"C:\\a\\D:\\evil.txt", true},
      {"C:\\D:evil.txt", true},
      {"C:\\\\\\srv\\share\\evil.txt", true},
      {"C:\\//srv/share/evil.txt", true},
      {"C:\\a\\b\\", true},
      {"C:\\a\\..", true},
      {"C:", true},
      // Relative stored paths (bck create of relative inputs).
      {"..\\evil.txt", true},
      {"a\\..\\..\\evil.txt", true},
      {"\\evil.txt", true},
      {"a\\D:evil.txt", true},
      {"a\\", false},
  };
  const Text dest = JoinPath(out_, "in");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ClearOut();
    log_.clear();
    Record();
    // The refused entry's section is consumed: the entry after it is written.
    Archive a;
    a.Header().Entry(c.stored, Stored("evil")).Entry("C:\\ok.txt", Stored("ok")).End();
    bf_.full_path = c.full_path;
    EXPECT_FALSE(Restore({a.bytes}, dest));
    EXPECT_EQ(Get(JoinPath(dest, "ok.txt")), "ok");
    EXPECT_EQ(log_.back(), "progress  100");
    EXPECT_EQ(summary_.failed, 1);
    EXPECT_FALSE(summary_.stop);
    // Nothing else was written anywhere around the target folder.
    auto top = fs_.List(dir_);
    EXPECT_EQ(top.size(), 2u);  // a.BCK and out
    auto out = fs_.List(out_);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "in");
    EXPECT_EQ(fs_.List(dest).size(), 1u);
  }
}

TEST_F(RestoreTest, HarmlessDotsStay) {
  // A name part that only looks like a path reduces to a plain file name.
  Archive a;
  a.Header().Entry("C:\\a/../../evil.txt", Stored("x")).Entry("C:\\a\\.\\b.txt", Stored("y")).End();
  EXPECT_TRUE(Restore(a));
  EXPECT_EQ(Get(Out("evil.txt")), "x");
  bf_.full_path = true;
  EXPECT_TRUE(Restore(Archive().Header().Entry("C:\\a\\.\\b.txt", Stored("y")).End()));
  EXPECT_EQ(Get(Out("a\\b.txt")), "y");
}

TEST_F(RestoreTest, FolderThatCannotBeMadeFailsTheEntry) {
  Put(Out("blocker"), "a file where a folder should be");
  bf_.full_path = true;
  Record();
  Archive a;
  a.Header().Entry("C:\\blocker\\f.txt", Stored("f")).Entry("C:\\g.txt", Stored("g")).End();
  EXPECT_FALSE(Restore(a));
  EXPECT_EQ(Get(Out("g.txt")), "g");
  EXPECT_EQ(summary_.written, 1);
  EXPECT_EQ(summary_.failed, 1);
  const EntryResult* r = Result("f.txt");
  ASSERT_TRUE(r && r->error);
  EXPECT_EQ(r->outcome, EntryOutcome::kFailed);
  EXPECT_EQ(r->error->kind, ErrorKind::kWriteFailed);
  EXPECT_NE(r->error->reason.find("folder could not be made"), Text::npos) << r->error->reason;
  // The restore went on to its end.
  EXPECT_EQ(log_.back(), "progress  100");
}

// With flush_files every file written is on the disk when the restore
// ends: each flushed before it is closed, or, where the destination's volume
// can be flushed, all by one flush of it at the end; when that one fails,
// each is opened again and flushed. A file that cannot be flushed then
// stops the restore.
TEST_F(RestoreTest, FilesWrittenAreFlushedOneByOneOrByTheirVolume) {
  using Change = FaultInjectingFileSystem::Change;
  const Text volume = out_ + "\\";
  struct Case {
    const char* name;
    std::vector<bool> volume_flushes;  // the answers, in turn (none: no volume to flush)
    std::vector<Text> flushed;
    bool succeeded = true;
  };
  const Case cases[] = {
      {"no volume", {}, {Out("A.txt"), Out("B.txt")}},
      {"the volume", {true, true}, {volume, volume}},
      {"the volume's last flush fails", {true, false}, {volume, volume, Out("A.txt"), Out("B.txt")}},
      {"then a file cannot be opened", {true, false}, {volume, volume}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearOut();
    bf_.flush_files = true;
    size_t answer = 0;
    fs_.flush_volume = [&](const Text&) { return answer < c.volume_flushes.size() && c.volume_flushes[answer++]; };
    if (c.volume_flushes.empty()) fs_.flush_volume = nullptr;
    std::vector<Text> flushed;
    fs_.before_change = [&](Change change, const Text& path) {
      if (change == Change::kFlushed) flushed.push_back(path);
    };
    // Opening a file again for its flush fails: it was removed meanwhile.
    if (!c.succeeded) {
      bf_.on_entry_done = [this](const EntryResult& r) {
        results_.push_back(r);
        if (r.target.ends_with("A.txt")) disk_.RemoveFile(r.target);
      };
    }
    Archive a;
    a.Header().Entry("C:\\s\\A.txt", Stored("aaaa")).Entry("C:\\s\\B.txt", Stored("bb")).End();
    EXPECT_EQ(Restore(a), c.succeeded);
    EXPECT_EQ(flushed, c.flushed);
    if (!c.succeeded) {
      ASSERT_TRUE(summary_.stop);
      EXPECT_EQ(summary_.stop->kind, ErrorKind::kWriteFailed);
      EXPECT_EQ(summary_.stop->subject, Out("A.txt"));
    }
    fs_.before_change = nullptr;
  }
  fs_.flush_volume = nullptr;
}

// Reading ahead, the files written are flushed and closed on threads of
// their own while the restore goes on: when it ends every one is whole and
// closed, and one that could not be flushed stops it, named.
TEST_F(RestoreTest, FilesFlushedBesideTheRestoreAreAllInPlaceWhenItEnds) {
  bf_.threading = Threading::kReadAhead;
  bf_.flush_files = true;
  for (const char* failing : {"", "f7.txt"}) {
    SCOPED_TRACE(failing);
    ClearOut();
    fs_.fail_flush = failing;
    // More files than are held at a time: some are flushed while the
    // restore goes on, the rest at its end.
    const int count = static_cast<int>(EntryWriter::kFilesHeld) + 50;
    // Appended piece by piece: gcc 12 warns falsely on "f" + std::string here.
    auto name = [](int i) {
      Text n = "f";
      n += std::to_string(i);
      n += ".txt";
      return n;
    };
    auto bytes = [](int i) { return std::string(i % 200 * 7 + 1, static_cast<char>('a' + i % 26)); };
    Archive a;
    a.Header();
    for (int i = 0; i < count; ++i) a.Entry("C:\\s\\" + name(i), Stored(bytes(i)));
    a.End();
    EXPECT_EQ(Restore(a), *failing == '\0');
    for (int i = 0; i < count; ++i) EXPECT_EQ(Get(Out(name(i))), bytes(i));
    if (*failing != '\0') {
      ASSERT_TRUE(summary_.stop);
      EXPECT_EQ(summary_.stop->kind, ErrorKind::kWriteFailed);
      EXPECT_EQ(summary_.stop->subject, Out(failing));
    }
  }
  fs_.fail_flush.clear();
}

// ---- Volumes ----

// A.txt whole, B.txt split over three volumes, C.txt in the last.
std::vector<std::string> ThreeVolumes(const std::string& middle_section = Stored("b2")) {
  Archive v1, v2, v3;
  v1.Header().Entry("C:\\s\\A.txt", Stored("aaaa")).Entry("C:\\s\\B.txt", Zlibbed("b1")).Marker("002");
  v2.Raw(middle_section).Marker("003");
  v3.Raw(EcsStored("b3")).Entry("C:\\s\\C.txt", Stored("c")).End();
  return {v1.bytes, v2.bytes, v3.bytes};
}

TEST_F(RestoreTest, SplitFileIsJoinedDatedAndCountedOnce) {
  Record();
  AnswerDisks();
  ASSERT_TRUE(Restore(ThreeVolumes(), out_));
  EXPECT_EQ(Get(Out("B.txt")), "b1b2b3");
  EXPECT_EQ(fs_.FileAge(Out("B.txt")), kDate);
  EXPECT_EQ(Get(Out("C.txt")), "c");
  EXPECT_EQ(summary_.written, 3);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "disk 2"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "disk 3"), 1);
}

TEST_F(RestoreTest, EmptyContinuationSections) {
  const std::string empties[] = {std::string(kSignatureEc2, 4) + I32(0), std::string(kSignatureEcs, 4) + I32(0)};
  for (const std::string& empty : empties) {
    AnswerDisks();
    ASSERT_TRUE(Restore(ThreeVolumes(empty), out_));
    EXPECT_EQ(Get(Out("B.txt")), "b1b3");
  }
}

TEST_F(RestoreTest, SplitFileNotWrittenIsConsumedWithoutOpeningIt) {
  Put(Out("B.txt"), "keep", kLater);
  bf_.mode = RestoreMode::kNewer;
  AnswerDisks();
  ASSERT_TRUE(Restore(ThreeVolumes(), out_));
  EXPECT_EQ(Get(Out("B.txt")), "keep");
  EXPECT_EQ(fs_.calls.open_write, 0);
  EXPECT_EQ(Get(Out("C.txt")), "c");
}

TEST_F(RestoreTest, NeedDiskAsksUntilTheVolumeIsThere) {
  std::vector<std::string> volumes = ThreeVolumes();
  std::vector<int> asked;
  bf_.on_need_disk = [&](uint16_t disk) {
    asked.push_back(disk);
    // The third volume turns up at the second request for it.
    if (disk == 3 && std::count(asked.begin(), asked.end(), 3) == 2) Put(P("a.003"), volumes[2]);
    return true;
  };
  Put(P("a.BCK"), volumes[0]);
  Put(P("a.002"), volumes[1]);
  EXPECT_TRUE(Run(P("a.BCK"), out_));
  EXPECT_EQ(asked, (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(Get(Out("B.txt")), "b1b2b3");
}

TEST_F(RestoreTest, NextDiskWithoutHandlerIsCancelled) {
  Record();
  EXPECT_FALSE(Restore(ThreeVolumes(), out_));
  // A cancelled prompt ends quietly: the closing progress call, no error.
  EXPECT_EQ(log_.back(), "progress  100");
  ASSERT_TRUE(summary_.stop);
  EXPECT_EQ(summary_.stop->kind, ErrorKind::kCancelled);
  EXPECT_FALSE(summary_.unreadable);
}

TEST_F(RestoreTest, VolumeNumbersAndNames) {
  // The next volume's name: the extension of the last path part replaced by
  // the marker's digits, or appended when that part has none. "010" is disk
  // 10.
  struct Case {
    Text first;
    std::string digits;
    Text next;
    int disk;
  } cases[] = {
      {"a.BCK", "002", "a.002", 2},
      {"vol", "010", "vol.010", 10},
      {"two.dots.BCK", "003", "two.dots.003", 3},
      {"set.1\\vol", "002", "set.1\\vol.002", 2},
      {"set.1\\vol.x", "002", "set.1\\vol.002", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ClearAll();
    Archive v1, v2;
    v1.Header().Entry("C:\\f.txt", Stored("one")).Marker(c.digits);
    v2.Raw(Stored("+next")).End();
    Put(P(c.first), v1.bytes);
    Put(P(c.next), v2.bytes);
    std::vector<int> asked;
    bf_.on_need_disk = [&](uint16_t disk) {
      asked.push_back(disk);
      return asked.size() < 3;  // a wrong name is never found: give up
    };
    EXPECT_TRUE(Run(P(c.first), out_));
    EXPECT_EQ(asked, std::vector<int>{c.disk});
    EXPECT_EQ(Get(Out("f.txt")), "one+next");
  }
}

TEST_F(RestoreTest, VolumeMarkersMustGoForward) {
  // A marker back to the volume being read, or to an earlier one, would read
  // the same volumes for ever.
  AnswerDisks();
  struct Case {
    const char* what;
    std::vector<std::string> volumes;
  } cases[] = {
      {"second volume names itself", {Archive().Header().Entry("C:\\a.txt", Stored("a")).Marker("002").bytes,
                                      Archive().Raw(Stored("+")).Marker("002").bytes}},
      {"third volume names the second", {Archive().Header().Entry("C:\\a.txt", Stored("a")).Marker("002").bytes,
                                         Archive().Raw(Stored("+")).Marker("003").bytes,
                                         Archive().Raw(Stored("+")).Marker("002").bytes}},
      {"first volume names volume 1", {Archive().Header().Entry("C:\\a.txt", Stored("a")).Marker("001").bytes}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UnreadableReason([&] { Restore(c.volumes, out_); }), "Stream read error");
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kDamagedData);
  }
}

TEST_F(RestoreTest, FirstRecordAVolumeMarker) {
  // Nothing to continue: the continuation is consumed and nothing written.
  Archive v1, v2;
  v1.Header().Marker("002");
  v2.Raw(Stored("orphan")).Entry("C:\\b.txt", Stored("b")).End();
  AnswerDisks();
  EXPECT_TRUE(Restore({v1.bytes, v2.bytes}, out_));
  EXPECT_EQ(summary_.written, 1);
  EXPECT_EQ(fs_.calls.create, 3);  // the two volumes written by the test, then b.txt
  EXPECT_EQ(fs_.calls.open_write, 0);
  EXPECT_EQ(fs_.List(out_).size(), 1u);
}

// ---- Progress, stop, end of restore ----

TEST_F(RestoreTest, EmptyEntryListSucceeds) {
  Record();
  Archive a;
  a.Header(0, "").End().Raw("never read");
  EXPECT_TRUE(Restore(a));
  EXPECT_EQ(log_, std::vector<std::string>{"progress  100"});

  // Stopping in the closing call changes nothing.
  bf_.on_progress = [](const Text&, Percentage) { return false; };
  EXPECT_TRUE(Restore(a));
}

TEST_F(RestoreTest, NegativeNameLengthsArePassedOver) {
  Archive a;
  a.Header().Int(-5).Entry("C:\\f.txt", Stored("f")).Int(-1).Int(INT32_MIN).End();
  EXPECT_TRUE(Restore(a));
  EXPECT_EQ(Get(Out("f.txt")), "f");
}

TEST_F(RestoreTest, StopFromProgress) {
  Record(/*stop_at_progress=*/1);
  Archive a;
  a.Header(8).Entry("C:\\f.txt", Stored(std::string(kEc2BlockMax, 'x') + "tail")).Entry("C:\\g.txt", Stored("g")).End();
  Put(Out("f.txt"), "before", kEarlier);
  EXPECT_FALSE(Restore(a));
  // No partly written file: what was there stays.
  EXPECT_EQ(Get(Out("f.txt")), "before");
  EXPECT_EQ(fs_.FileAge(Out("f.txt")), kEarlier);
  EXPECT_EQ(OutNames(), std::vector<Text>{"f.txt"});
  EXPECT_EQ(summary_.written, 0);
  ASSERT_TRUE(Result("f.txt") && Result("f.txt")->error);
  EXPECT_EQ(Result("f.txt")->error->kind, ErrorKind::kCancelled);
  EXPECT_EQ(Get(Out("g.txt")), std::nullopt);
  EXPECT_EQ(log_, (std::vector<std::string>{"progress " + Out("f.txt") + " 100", "progress  100"}));
}

TEST_F(RestoreTest, FailedEntriesEndWithTheClosingProgressCall) {
  std::string corrupt = Zlibbed("some data");
  corrupt[corrupt.size() - 6] ^= 0x55;  // inside the Adler-32 check
  struct Case {
    const char* what;
    std::string section;
    std::string reason;
  } cases[] = {
      {"invalid signature", "ECSX" + I32(0), "Invalid archive type"},
      {"cut short", std::string(kSignatureEc2, 4) + I32(-100) + "short", "Stream read error"},
      {"corrupt zlib", corrupt, "Compression error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    Record();
    Archive a;
    a.Header().Entry("C:\\f.txt", c.section).Entry("C:\\g.txt", Stored("g")).End();
    // The closing call's answer does not change the result.
    bf_.on_progress = [this](const Text& name, Percentage pct) {
      log_.push_back("progress " + name + " " + std::to_string(pct));
      return name.empty();
    };
    EXPECT_FALSE(Restore(a));
    ASSERT_GE(log_.size(), 1u);
    EXPECT_EQ(log_.back(), "progress  100");
    const EntryResult* f = Result("f.txt");
    ASSERT_TRUE(f && f->error);
    EXPECT_EQ(f->error->kind, ErrorKind::kDamagedData);
    EXPECT_EQ(f->error->reason, c.reason);
    ASSERT_TRUE(summary_.stop);
    EXPECT_EQ(summary_.stop->subject, Out("f.txt"));
    EXPECT_EQ(Get(Out("g.txt")), std::nullopt);
  }
}

TEST_F(RestoreTest, CorruptZlibLeavesNoPartialFile) {
  Archive a;
  std::string z = Zlibbed("decoded before the fault");
  z[z.size() - 5] ^= 1;  // the check
  a.Header().Entry("C:\\f.txt", Stored("first block ").substr(0, 4 + 4 + 12) + z.substr(4)).End();
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an existing file" : "no file before");
    ClearOut();
    if (existing) Put(Out("f.txt"), "precious", kEarlier);
    log_.clear();
    Record();
    EXPECT_FALSE(Restore(a));
    EXPECT_EQ(Get(Out("f.txt")), existing ? std::optional<std::string>("precious") : std::nullopt);
    EXPECT_EQ(OutNames(), existing ? std::vector<Text>{"f.txt"} : std::vector<Text>{});
    EXPECT_EQ(summary_.written, 0);
    ASSERT_TRUE(summary_.stop);
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kDamagedData);
    EXPECT_EQ(summary_.stop->subject, Out("f.txt"));
    EXPECT_EQ(summary_.stop->reason, kCompressionError);
  }
}

TEST_F(RestoreTest, WriteFailuresOfAnEntry) {
  struct Case {
    const char* what;
    std::string section;
  } cases[] = {
      {"stored EC2 block", Stored("abcdef")},
      {"zlib EC2 block", Zlibbed("abcdef")},
      {"ECS block", EcsStored("abcdef")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    Record();
    Put(P("a.BCK"), Archive().Header().Entry("C:\\f.txt", c.section).End().bytes);
    Put(Out("f.txt"), "precious", kEarlier);
    // Every write to the entry's temporary file falls short: a full disk.
    fs_.short_write = ".tmp";
    fs_.error_text = "No space left on device";
    EXPECT_FALSE(Run(P("a.BCK"), out_));
    fs_.short_write.clear();
    fs_.error_text.clear();
    EXPECT_EQ(summary_.written, 0);
    EXPECT_EQ(summary_.failed, 1);
    // A full disk: the entry names the system's reason, and the file that
    // was there is neither emptied nor joined by a partial one.
    ASSERT_TRUE(Result("f.txt") && Result("f.txt")->error);
    EXPECT_EQ(Result("f.txt")->error->kind, ErrorKind::kWriteFailed);
    EXPECT_EQ(Result("f.txt")->error->reason, "cannot write the file: No space left on device");
    EXPECT_EQ(Get(Out("f.txt")), "precious");
    EXPECT_EQ(OutNames(), std::vector<Text>{"f.txt"});
  }
}

TEST_F(RestoreTest, TargetThatCannotBeCreated) {
  ASSERT_TRUE(ForceDirectories(fs_, Out("f.txt")));  // a folder in the file's place
  Record();
  EXPECT_FALSE(Restore(Archive().Header().Entry("C:\\f.txt", Stored("f")).End()));
  const EntryResult* f = Result("f.txt");
  ASSERT_TRUE(f && f->error);
  EXPECT_EQ(f->error->kind, ErrorKind::kWriteFailed);
  EXPECT_EQ(summary_.failed, 1);
}

TEST_F(RestoreTest, ExistingFileSurvivesAnUnreadableSection) {
  const std::string sections[] = {"ECSX" + I32(0), "EC", ""};
  for (const std::string& s : sections) {
    Put(Out("f.txt"), "precious", kEarlier);
    log_.clear();
    Record();
    EXPECT_FALSE(Restore(Archive().Header().Entry("C:\\f.txt", s)));
    EXPECT_EQ(Get(Out("f.txt")), "precious");
    ASSERT_TRUE(summary_.stop);
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kDamagedData);
    EXPECT_EQ(summary_.stop->subject, Out("f.txt"));
  }
}

// ---- Faults that reach the caller ----

TEST_F(RestoreTest, MissingFirstVolume) {
  Record();
  EXPECT_FALSE(Run(P("none.BCK"), out_));
  ASSERT_TRUE(summary_.stop);
  EXPECT_EQ(summary_.stop->kind, ErrorKind::kMissingVolume);
  EXPECT_FALSE(Run(":stream", out_));  // only ":STREAM" is the stream
  EXPECT_TRUE(log_.empty());
}

TEST_F(RestoreTest, UnreadableHeaders) {
  const std::string headers[] = {
      "",
      I32(0) + I32(100),
      I32(10) + "short",
      I32(-1) + I32(100) + I32(0) + I32(0),
      I32(kMaxNameLength + 1) + std::string(kMaxNameLength + 1, 't') + I32(100) + I32(0) + I32(0),
  };
  for (const std::string& h : headers) {
    EXPECT_EQ(UnreadableReason([&] { Restore({h}, out_); }), "Cannot read archive");
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kUnreadableHeader);
  }
  // No stream.
  EXPECT_EQ(UnreadableReason([&] { Run(":STREAM", out_); }, ":STREAM"), "Cannot read archive");
  EXPECT_EQ(summary_.stop->kind, ErrorKind::kUnreadableHeader);
}

TEST_F(RestoreTest, DamagedEntryListsReachTheCaller) {
  struct Case {
    const char* what;
    Archive archive;
    const char* message;
  } cases[] = {
      {"name cut short", Archive().Header().Int(20).Raw("C:\\short"), "Stream read error"},
      {"no closing zero", Archive().Header().Entry("C:\\a.txt", Stored("a")), "Stream read error"},
      {"date cut short", Archive().Header().Name("C:\\b.txt").Raw("\x01"), "Stream read error"},
      {"name over 32 KiB", Archive().Header().Entry("C:\\a.txt", Stored("a")).Int(kMaxNameLength + 1),
       "Stream read error"},
      {"bad signature of an entry passed over", Archive().Header().Entry("C:\\a.txt", Stored("a"))
                                                     .Entry("FILE:LIST", "EC2X").End(),
       "Invalid archive type"},
      {"cut short inside an entry passed over", Archive().Header().Entry("C:\\a.txt", Stored("a"))
                                                     .Entry("FILE:LIST", Stored("abc").substr(0, 9)),
       "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOut();
    EXPECT_EQ(UnreadableReason([&] { Restore(c.archive); }), c.message);
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kDamagedData);
    if (c.archive.bytes.find("a.txt") != std::string::npos) {
      EXPECT_EQ(Get(Out("a.txt")), "a");  // whole before the fault, and kept
    }
  }
  // A marker that cannot be followed: the file it would continue is not
  // whole, and is not put in place.
  ClearOut();
  EXPECT_EQ(UnreadableReason([&] { Restore(Archive().Header().Entry("C:\\a.txt", Stored("a")).Marker("0x2")); }),
            "Stream read error");
  EXPECT_EQ(Get(Out("a.txt")), std::nullopt);
  EXPECT_EQ(OutNames(), std::vector<Text>{});
}

TEST_F(RestoreTest, ContinuationFaultsReachTheCaller) {
  AnswerDisks();
  // The next volume cut short inside the continued section.
  std::vector<std::string> volumes = ThreeVolumes();
  volumes[1].resize(6);
  EXPECT_EQ(UnreadableReason([&] { Restore(volumes, out_); }), "Stream read error");
  EXPECT_EQ(Get(Out("B.txt")), std::nullopt);
  EXPECT_EQ(OutNames(), std::vector<Text>{"A.txt"});
}

// ---- Hostile targets ----

TEST_F(RestoreTest, DeviceNamesAreRefusedOnEveryPlatform) {
  const Text names[] = {"CON", "nul", "AUX.txt", "com1", "LPT9.log", "con .txt", "CONIN$", "prn."};
  for (const Text& name : names) {
    for (bool full_path : {false, true}) {
      SCOPED_TRACE(name + (full_path ? ", full paths" : ""));
      ClearOut();
      bf_.full_path = full_path;
      Record();
      Archive a;
      a.Header().Entry("C:\\d\\" + name, Stored("device")).Entry("C:\\ok.txt", Stored("ok")).End();
      EXPECT_FALSE(Restore(a));
      const EntryResult* r = Result(name);
      ASSERT_TRUE(r && r->error);
      EXPECT_EQ(r->error->kind, ErrorKind::kRefusedPath);
      EXPECT_EQ(r->error->reason, "name refused: a device name");
      EXPECT_EQ(Get(full_path ? Out("ok.txt") : Out("ok.txt")), "ok");
    }
  }
  // A device name as a folder of a full path, and names that only begin like one.
  bf_.full_path = true;
  EXPECT_FALSE(Restore(Archive().Header().Entry("C:\\aux\\f.txt", Stored("x")).End()));
  EXPECT_EQ(Result("f.txt")->error->kind, ErrorKind::kRefusedPath);
  EXPECT_TRUE(Restore(Archive().Header().Entry("C:\\console\\com10.txt", Stored("x")).Entry("C:\\nul1", Stored("y")).End()));
  EXPECT_EQ(Get(Out("console\\com10.txt")), "x");
}

// The machine's own file layer in a fresh temporary folder, for what the
// in-memory one does not have: links, and files that stay open.
class RestoreOnDiskTest : public RestoreTest {
 protected:
  RestoreOnDiskTest() : RestoreTest(RealFileSystem(), FromUtf8(Fresh().string())) {}
  ~RestoreOnDiskTest() override {
    std::error_code ec;
    std::filesystem::remove_all(native_, ec);
  }
  static std::filesystem::path Fresh() {
    return std::filesystem::temp_directory_path() / ("qs_backup_test_" + std::to_string(std::random_device{}()));
  }
  static Text ToText(const std::filesystem::path& p) { return FromUtf8(p.string()); }

  const std::filesystem::path native_{ToUtf8(dir_)};
};

#ifndef _WIN32
// Links are made natively; Wine cannot make them.
TEST_F(RestoreOnDiskTest, LinksInTheDestinationAreReplacedOrRefusedNeverWrittenThrough) {
  const std::filesystem::path out = native_ / "out";
  const std::filesystem::path outside = native_ / "outside";
  struct Case {
    const char* what;
    std::function<void()> plant;  // puts something in the way below out/
    Text stored;
    bool full_path;
    bool refused;  // else written, the link replaced by the file
  } cases[] = {
      {"symbolic link to a file outside", [&] {
         std::filesystem::create_symlink(outside / "victim.txt", out / "f.txt");
       }, "C:\\f.txt", false, false},
      {"dangling symbolic link", [&] {
         std::filesystem::create_symlink(outside / "new.txt", out / "f.txt");
       }, "C:\\f.txt", false, false},
      {"hard link to a file outside", [&] {
         std::filesystem::create_hard_link(outside / "victim.txt", out / "f.txt");
       }, "C:\\f.txt", true, false},
      {"symbolic link to a folder outside, with full paths", [&] {
         std::filesystem::create_directory_symlink(outside, out / "d");
       }, "C:\\d\\victim.txt", true, true},
      {"dangling folder link, with full paths", [&] {
         std::filesystem::create_directory_symlink(outside / "none", out / "d");
       }, "C:\\d\\e\\new.txt", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out);
    std::filesystem::remove_all(outside);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(outside);
    Put(ToText(outside / "victim.txt"), "victim");
    c.plant();
    bf_.full_path = c.full_path;
    bool ok = Restore(Archive().Header().Entry(c.stored, Stored("archive")).End());
    EXPECT_EQ(ok, !c.refused);
    // Nothing outside changed, nothing new appeared there.
    EXPECT_EQ(Get(ToText(outside / "victim.txt")), "victim");
    size_t outside_files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(outside); it != std::filesystem::end(it); ++it) {
      ++outside_files;
    }
    EXPECT_EQ(outside_files, 1u);
    if (c.refused) {
      ASSERT_TRUE(results_.size() == 1 && results_[0].error);
      EXPECT_EQ(results_[0].error->kind, ErrorKind::kRefusedPath);
    } else {
      EXPECT_FALSE(std::filesystem::is_symlink(out / "f.txt"));
      EXPECT_EQ(Get(Out("f.txt")), "archive");
    }
  }
}
#endif

// A name that comes twice in one restore: the first file, held open for
// its flush, is flushed and closed before the second replaces it (Windows
// does not replace a file open without sharing).
TEST_F(RestoreOnDiskTest, AFileHeldForItsFlushIsReplacedByTheSameNameLater) {
  bf_.threading = Threading::kReadAhead;
  bf_.flush_files = true;
  Archive a;
  a.Header().Entry("C:\\s\\A.txt", Stored("first")).Entry("C:\\s\\B.txt", Stored("b"));
  a.Entry("C:\\s\\A.txt", Stored("second")).End();
  EXPECT_TRUE(Restore(a));
  EXPECT_EQ(Get(Out("A.txt")), "second");
  EXPECT_EQ(Get(Out("B.txt")), "b");
}

TEST_F(RestoreTest, FolderCreationIsLinearInTheDepth) {
  // Each folder of a deep full path is looked at a bounded number of times,
  // however deep the path (the Windows build keeps within MAX_PATH).
#ifdef _WIN32
  const int kDepth = 60;
#else
  const int kDepth = 1000;
#endif
  Text stored = "C:";
  for (int i = 0; i < kDepth; ++i) stored += "\\d";
  bf_.full_path = true;
  Archive a;
  a.Header().Entry(stored + "\\f.txt", Stored("deep")).Entry(stored + "\\g.txt", Stored("too")).End();
  Put(P("a.BCK"), a.bytes);
  fs_.calls = {};
  ASSERT_TRUE(Run(P("a.BCK"), out_));
  EXPECT_LE(fs_.calls.dir_exists + fs_.calls.is_link + fs_.calls.create_dir, 3 * kDepth + 10);
  EXPECT_EQ(Get(Out(stored.substr(3) + "\\g.txt")), "too");
}

// ---- Going on after a damaged entry ----

TEST_F(RestoreTest, KeepGoingRestoresTheEntriesAfterADamagedOne) {
  std::string corrupt = Zlibbed("some data");
  corrupt[corrupt.size() - 6] ^= 0x55;  // inside the Adler-32 check
  struct Case {
    const char* what;
    std::string section;
    bool framing_holds;  // the entries after it can still be read
  } cases[] = {
      {"corrupt zlib block", corrupt, true},
      {"corrupt zlib block among good ones", Stored("ab").substr(0, 10) + corrupt.substr(4), true},
      {"block length beyond the limit", std::string(kSignatureEc2, 4) + I32(20000) + std::string(20000, 'z') + I32(0),
       false},
      {"invalid signature", "EC2X" + I32(0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOut();
    Put(Out("f.txt"), "precious", kEarlier);
    bf_.keep_going = true;
    Archive a;
    a.Header().Entry("C:\\e.txt", Stored("e")).Entry("C:\\f.txt", c.section).Entry("C:\\g.txt", Stored("g")).End();
    EXPECT_FALSE(Restore(a));
    EXPECT_EQ(Get(Out("e.txt")), "e");
    EXPECT_EQ(Get(Out("f.txt")), "precious");
    EXPECT_EQ(Result("f.txt")->error->kind, ErrorKind::kDamagedData);
    EXPECT_EQ(summary_.failed, 1);
    if (c.framing_holds) {
      EXPECT_EQ(Get(Out("g.txt")), "g");
      EXPECT_EQ(summary_.written, 2);
      EXPECT_FALSE(summary_.stop);
    } else {
      EXPECT_EQ(Get(Out("g.txt")), std::nullopt);
      ASSERT_TRUE(summary_.stop);
      EXPECT_EQ(summary_.stop->subject, Out("f.txt"));
    }
    EXPECT_EQ(OutNames(), (c.framing_holds ? std::vector<Text>{"e.txt", "f.txt", "g.txt"}
                                            : std::vector<Text>{"e.txt", "f.txt"}));
  }
}

// ---- What the archive as a whole must add up to ----

TEST_F(RestoreTest, DecodedTotalAgainstTheHeader) {
  struct Case {
    const char* what;
    int32_t total;
    RestoreMode mode;
    std::optional<ErrorKind> found;
  } cases[] = {
      {"as the header says", 5, RestoreMode::kAll, std::nullopt},
      {"fewer bytes than the header says", 6, RestoreMode::kAll, ErrorKind::kDamagedData},
      {"more bytes than the header says", 4, RestoreMode::kAll, ErrorKind::kDamagedData},
      {"no total in the header", 0, RestoreMode::kAll, std::nullopt},
      // A total over 2 GiB reads negative; one the files do not make is found.
      {"a negative total", -5, RestoreMode::kAll, ErrorKind::kDamagedData},
      // Entries passed over are not decoded: nothing to add up.
      {"an entry passed over", 6, RestoreMode::kExisting, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOut();
    bf_.mode = c.mode;
    Put(Out("a.txt"), "old");
    bool ok = Restore(Archive().Header(c.total).Entry("C:\\a.txt", Stored("ab")).Entry("C:\\b.txt", Stored("cde")).End());
    EXPECT_EQ(ok, !c.found);
    if (c.found) {
      ASSERT_TRUE(summary_.stop);
      EXPECT_EQ(summary_.stop->kind, *c.found);
      EXPECT_EQ(summary_.stop->subject, P("a.BCK"));
    } else {
      EXPECT_FALSE(summary_.stop) << summary_.stop->subject << ": " << summary_.stop->reason;
    }
  }
}

TEST_F(RestoreTest, SwappedOrForeignVolumesAreFound) {
  // Two archives of three volumes each, same layout, other contents.
  auto three = [](const std::string& tag) {
    Archive v1, v2, v3;
    v1.Header(4 + 9 + 2).Entry("C:\\s\\A.txt", Stored("aaaa")).Entry("C:\\s\\B.txt", Stored("b1")).Marker("002");
    v2.Raw(Stored(tag + "22")).Marker("003");
    v3.Raw(Stored(tag + "333")).Entry("C:\\s\\C.txt", Stored("cc")).End();
    return std::vector<std::string>{v1.bytes, v2.bytes, v3.bytes};
  };
  std::vector<std::string> mine = three("x"), other = three("long");
  struct Case {
    const char* what;
    std::vector<std::string> volumes;
  } cases[] = {
      {"second volume of another archive", {mine[0], other[1], mine[2]}},
      {"third volume of another archive", {mine[0], mine[1], other[2]}},
  };
  AnswerDisks();
  ASSERT_TRUE(Restore(mine, out_));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Restore(c.volumes, out_));
    ASSERT_TRUE(summary_.stop);
    EXPECT_EQ(summary_.stop->kind, ErrorKind::kForeignVolume);
    EXPECT_EQ(summary_.stop->subject, P("a.BCK"));
  }
}

TEST_F(RestoreTest, EntriesAreCheckedAgainstTheirDigests) {
  std::vector<EntryDigest> digests = {{1, Sha256Of("e")}, {5, Sha256Of("right")}, {1, Sha256Of("g")}};
  bf_.expected_entries = &digests;
  Put(Out("f.txt"), "precious", kEarlier);
  Archive a;
  a.Header().Entry("C:\\e.txt", Stored("e")).Entry("C:\\f.txt", Stored("wrong")).Entry("C:\\g.txt", Stored("g"));
  EXPECT_FALSE(Restore(Archive(a).Entry("C:\\h.txt", Stored("h")).End()));
  EXPECT_EQ(Get(Out("e.txt")), "e");
  EXPECT_EQ(Get(Out("f.txt")), "precious");
  EXPECT_EQ(Get(Out("g.txt")), "g");
  EXPECT_EQ(Result("f.txt")->error->reason, "does not match the checksum list");
  // An entry the list does not know is of another archive.
  EXPECT_EQ(Result("h.txt")->error->kind, ErrorKind::kForeignVolume);
  EXPECT_EQ(Get(Out("h.txt")), std::nullopt);
  EXPECT_EQ(OutNames(), (std::vector<Text>{"e.txt", "f.txt", "g.txt"}));
}

// An entry checked against the list bears the name the list gives it at its
// place, and the archive holds every entry the list holds: a damaged name
// writes nothing, and an archive that ends early fails as a whole.
TEST_F(RestoreTest, EntriesAreCheckedAgainstTheirNamesAndCount) {
  auto named = [](const char* name, const std::string& bytes) {
    EntryDigest d{static_cast<int64_t>(bytes.size()), Sha256Of(bytes)};
    d.stored_name = name;
    return d;
  };
  std::vector<EntryDigest> digests = {named("C:\\e.txt", "e"), named("C:\\f.txt", "f"), named("C:\\g.txt", "g")};
  bf_.expected_entries = &digests;
  // One letter of f.txt's name damaged.
  EXPECT_FALSE(Restore(
      Archive().Header().Entry("C:\\e.txt", Stored("e")).Entry("C:\\f.tyt", Stored("f")).Entry("C:\\g.txt", Stored("g")).End()));
  EXPECT_EQ(OutNames(), (std::vector<Text>{"e.txt", "g.txt"}));
  ASSERT_TRUE(Result("f.tyt") && Result("f.tyt")->error);
  EXPECT_EQ(Result("f.tyt")->outcome, EntryOutcome::kFailed);
  EXPECT_EQ(Result("f.tyt")->error->reason, kNotAsListed);
  ClearOut();
  // The archive ends after two of the three entries.
  EXPECT_FALSE(Restore(Archive().Header().Entry("C:\\e.txt", Stored("e")).Entry("C:\\f.txt", Stored("f")).End()));
  ASSERT_TRUE(summary_.stop);
  EXPECT_EQ(summary_.stop->kind, ErrorKind::kDamagedData);
  EXPECT_EQ(summary_.stop->subject, P("a.BCK"));
  ClearOut();
  EXPECT_TRUE(Restore(
      Archive().Header().Entry("C:\\e.txt", Stored("e")).Entry("C:\\f.txt", Stored("f")).Entry("C:\\g.txt", Stored("g")).End()));
}

// A file whose name is free is written under it, not moved there (a failing
// move shows it), and removed when anything fails before it is whole and
// checked; a file that replaces another goes through a temporary name.
TEST_F(RestoreTest, AFreeNameIsWrittenInPlaceAndRemovedWhenItFails) {
  const std::string big(3 * kEc2BlockMax, 'b');  // three blocks: a stop can fall between them
  std::vector<EntryDigest> digests = {{static_cast<int64_t>(big.size()), Sha256Of(big)}};
  struct Case {
    const char* what;
    bool existing;
    std::function<void()> arrange;
    bool written;
  } cases[] = {
      {"free name", false, [] {}, true},
      {"free name, a full disk", false, [this] { fs_.short_write = "f.txt"; }, false},
      {"free name, the close fails", false, [this] { fs_.fail_close = "f.txt"; }, false},
      {"free name, stopped after a block", false, [this] { Record(1); }, false},
      {"free name, not what the list holds", false,
       [this, &digests] {
         digests[0].digest[0] ^= 1;
         bf_.expected_entries = &digests;
       },
       false},
      {"existing file", true, [] {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearOut();
    digests[0].digest = Sha256Of(big);
    bf_.expected_entries = nullptr;
    bf_.on_progress = nullptr;
    progress_calls_ = 0;
    if (c.existing) Put(Out("f.txt"), "precious", kEarlier);
    Put(P("a.BCK"), Archive().Header().Entry("C:\\f.txt", Stored(big)).End().bytes);
    fs_.fail_replace = "f.txt";  // a move onto the name fails
    c.arrange();
    EXPECT_EQ(Run(P("a.BCK"), out_), c.written);
    fs_.fail_replace.clear();
    fs_.short_write.clear();
    fs_.fail_close.clear();
    EXPECT_EQ(Get(Out("f.txt")), c.written    ? std::optional<std::string>(big)
                                 : c.existing ? std::optional<std::string>("precious")
                                              : std::nullopt);
    EXPECT_EQ(OutNames(), c.written || c.existing ? std::vector<Text>{"f.txt"} : std::vector<Text>{});
  }
}

// With the volumes' digests, each volume is checked as it is read and a file
// written under a free name is kept once its volumes checked out; when one
// does not, or the restore stops first, each such file is read back against
// its own digest. Either way a file left in place is what the list holds,
// the results come in archive order, and a damaged volume is named.
TEST_F(RestoreTest, VolumesAreCheckedAsTheyAreRead) {
  Archive v1, v2;
  v1.Header().Entry("C:\\A.txt", Stored("aaaa")).Entry("C:\\B.txt", Stored("b1")).Marker("002");
  v2.Raw(Stored("22")).Entry("C:\\C.txt", Stored("cc")).End();
  const std::vector<std::string> good = {v1.bytes, v2.bytes};
  const std::vector<EntryDigest> entries = {{4, Sha256Of("aaaa")}, {4, Sha256Of("b122")}, {2, Sha256Of("cc")}};
  const std::vector<EntryDigest> volumes = {{static_cast<int64_t>(v1.bytes.size()), Sha256Of(v1.bytes)},
                                            {static_cast<int64_t>(v2.bytes.size()), Sha256Of(v2.bytes)}};
  auto changed = [&good](size_t volume, const std::string& from, const std::string& to) {
    std::vector<std::string> v = good;
    size_t at = v[volume].find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) v[volume].replace(at, from.size(), to);
    return v;
  };
  std::vector<std::string> date_changed = good;
  date_changed[0][good[0].find("C:\\A.txt") + 8] ^= 1;
  std::vector<std::string> longer = good;
  longer[1] += "x";
  struct Case {
    const char* what;
    std::vector<std::string> volumes;
    std::function<void()> arrange;
    std::vector<Text> written;  // the others fail, or are not reached
    std::optional<ErrorKind> stop;
    Text stop_subject;
  } cases[] = {
      {"as listed", good, [] {}, {"A.txt", "B.txt", "C.txt"}, std::nullopt, ""},
      {"a date changed", date_changed, [] {}, {"A.txt", "B.txt", "C.txt"}, ErrorKind::kDamagedData, "a.BCK"},
      {"a file's bytes changed", changed(0, "aaaa", "abaa"), [] {}, {"B.txt", "C.txt"}, ErrorKind::kDamagedData,
       "a.BCK"},
      {"the first part of a split file changed", changed(0, "b1", "c1"), [] {}, {"A.txt", "C.txt"},
       ErrorKind::kDamagedData, "a.BCK"},
      {"the second volume changed", changed(1, "cc", "cd"), [] {}, {"A.txt", "B.txt"}, ErrorKind::kDamagedData,
       "a.002"},
      {"the second volume of another size", longer, [] {}, {"A.txt", "B.txt", "C.txt"}, ErrorKind::kForeignVolume,
       "a.002"},
      // Stopped in the split file (A.txt takes two progress calls): the file
      // before it is read back and kept.
      {"stopped in the second file", good, [this] { Record(3); }, {"A.txt"}, std::nullopt, ""},
      // A file that replaces another is checked as it is decoded.
      {"a replacing file's bytes changed", changed(0, "aaaa", "abaa"), [this] { Put(Out("A.txt"), "precious"); },
       {"B.txt", "C.txt"}, ErrorKind::kDamagedData, "a.BCK"},
  };
  AnswerDisks();
  for (Threading threading : {Threading::kSingle, Threading::kReadAhead}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (threading == Threading::kSingle ? ", one thread" : ", read ahead"));
      ClearOut();
      bf_.threading = threading;
      bf_.expected_entries = &entries;
      bf_.expected_volumes = &volumes;
      bf_.on_progress = nullptr;
      progress_calls_ = 0;
      c.arrange();
      EXPECT_EQ(Restore(c.volumes, out_), c.written.size() == 3 && !c.stop);
      const std::map<Text, std::string> contents = {{"A.txt", "aaaa"}, {"B.txt", "b122"}, {"C.txt", "cc"}};
      std::vector<Text> reported;
      for (const EntryResult& r : results_) {
        reported.push_back(r.stored_name);
        const bool written = std::find(c.written.begin(), c.written.end(), RestoredName(r.stored_name)) !=
                             c.written.end();
        EXPECT_EQ(r.outcome == EntryOutcome::kWritten, written) << r.stored_name;
        // A result that waited for its volume's check comes whole.
        if (written) {
          EXPECT_EQ(r.target, Out(RestoredName(r.stored_name)));
          EXPECT_EQ(r.size, static_cast<int64_t>(contents.at(RestoredName(r.stored_name)).size())) << r.stored_name;
          EXPECT_TRUE(r.dated) << r.stored_name;
          EXPECT_FALSE(r.error) << r.stored_name;
        }
      }
      const std::vector<Text> in_order = {"C:\\A.txt", "C:\\B.txt", "C:\\C.txt"};
      EXPECT_EQ(reported, std::vector<Text>(in_order.begin(), in_order.begin() + static_cast<long>(reported.size())));
      for (const auto& [name, bytes] : contents) {
        const bool written = std::find(c.written.begin(), c.written.end(), name) != c.written.end();
        const bool kept = name == "A.txt" && std::string(c.what).starts_with("a replacing");
        EXPECT_EQ(Get(Out(name)), written ? std::optional<std::string>(bytes)
                                  : kept  ? std::optional<std::string>("precious")
                                          : std::nullopt)
            << name;
      }
      ASSERT_EQ(summary_.stop.has_value(), c.stop.has_value());
      if (c.stop) {
        EXPECT_EQ(summary_.stop->kind, *c.stop);
        EXPECT_TRUE(summary_.stop->subject.ends_with(c.stop_subject)) << summary_.stop->subject;
        EXPECT_TRUE(summary_.volume_not_as_listed);
      }
    }
  }
  bf_.expected_entries = nullptr;
  bf_.expected_volumes = nullptr;
}

// ---- In-memory archives ----

TEST_F(RestoreTest, StreamArchiveIsReadFromItsPositionAndLeftOpen) {
  Archive a;
  a.Header().Entry("C:\\f.txt", Stored("from memory")).End();
  MemoryFile stream("prefix" + a.bytes + "after");
  stream.Seek(6);
  bf_.archive_stream = &stream;
  EXPECT_TRUE(Run(":STREAM", out_));
  EXPECT_EQ(Get(Out("f.txt")), "from memory");
  EXPECT_FALSE(stream.closed());
  EXPECT_EQ(stream.Position(), int64_t(6 + a.bytes.size()));
}

TEST_F(RestoreTest, VolumeMarkerInAStreamArchive) {
  Archive a;
  a.Header().Entry("C:\\f.txt", Stored("part")).Marker("002");
  MemoryFile stream(a.bytes);
  bf_.archive_stream = &stream;
  AnswerDisks();
  EXPECT_EQ(UnreadableReason([&] { Run(":STREAM", out_); }, ":STREAM"), "Cannot read archive");
  EXPECT_TRUE(log_.empty());  // no disk is asked for
  EXPECT_FALSE(stream.closed());
  EXPECT_EQ(stream.Position(), int64_t(a.bytes.size()));
  EXPECT_EQ(Get(Out("f.txt")), std::nullopt);  // not whole
}

}  // namespace
}  // namespace qs::bck
