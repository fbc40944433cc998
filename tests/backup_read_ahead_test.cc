// A restore reading ahead on a second thread against one on the calling thread
// alone, on hostile archives and file layers: every event with its arguments
// and thread, the summary and the files left must be the same,
// and no thread may stay behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "backup/format.h"
#include "backup/memory_file.h"
#include "backup/read_ahead.h"
#include "backup/restorer.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "common/threads.h"
#include "tools/bck/archive_writer.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace qs::bck {
namespace {

const DosTime kDate = 0x4E6452CF;

struct Scenario {
  std::vector<std::string> volumes;   // a.BCK, a.002, ...; an empty one is left out
  bool keep_going = false;
  bool full_path = false;
  int stop_at_progress = -1;          // the progress call (from 0) that answers false
  int disk_answers = 100;             // prompts answered OK before Cancel
  std::string short_write;            // files written short, as on a full disk
  bool stream = false;                // the first volume as archive_stream
  RestoreMode mode = RestoreMode::kAll;
  std::vector<std::pair<Text, std::string>> existing;  // files in the destination before
};

// Threads of this process (Linux); 0 where it cannot tell.
int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return 0;
}

// Each thread has its own: its address tells the threads apart.
thread_local char thread_tag;

// Everything a caller sees of one restore, as text.
std::string RunRestore(Threading threading, const Scenario& s) {
  MemoryFileSystem memory;
  FaultInjectingFileSystem fs(memory);
  fs.short_write = s.short_write;
  for (size_t i = 0; i < s.volumes.size(); ++i) {
    if (s.volumes[i].empty()) continue;
    char name[16];
    std::snprintf(name, sizeof name, i == 0 ? "C:\\a.BCK" : "C:\\a.%03d", static_cast<int>(i + 1));
    memory.AddFile(name, s.volumes[i]);
  }
  for (const auto& [name, bytes] : s.existing) memory.AddFile("C:\\out\\" + name, bytes, kDate);
  MemoryFile stream(s.volumes.empty() ? std::string() : "head" + s.volumes[0]);
  stream.Seek(4);

  std::string log;
  const char* caller = &thread_tag;
  auto note = [&](const std::string& line) {
    log += line;
    if (&thread_tag != caller) log += " (on another thread)";
    log += "\n";
  };
  ArchiveRestorer r(fs);
  r.threading = threading;
  r.mode = s.mode;
  r.keep_going = s.keep_going;
  r.full_path = s.full_path;
  if (s.stream) r.archive_stream = &stream;
  int progress_calls = 0, prompts = 0, messages = 0;
  r.on_progress = [&](const Text& file, Percentage percent) {
    note("progress " + file + " " + std::to_string(percent));
    return progress_calls++ != s.stop_at_progress;
  };
  r.on_need_disk = [&](uint16_t disk) {
    note("disk " + std::to_string(disk));
    return prompts++ < s.disk_answers;
  };
  r.on_entry = [&](EntryDecision& d) {
    note("entry " + std::to_string(d.index) + " " + d.stored_name + " -> " + d.target + (d.restore ? "" : " (no)"));
  };
  r.on_entry_done = [&](const EntryResult& e) {
    std::string line = "done " + std::to_string(e.index) + " " + e.target + " outcome " +
                       std::to_string(static_cast<int>(e.outcome)) + " size " + std::to_string(e.size);
    if (e.error) {
      line += " error " + std::to_string(static_cast<int>(e.error->kind)) + " " + e.error->subject + ": " +
              e.error->reason;
    }
    note(line);
  };
  r.process_messages = [&] {
    ++messages;
    if (&thread_tag != caller) note("messages (on another thread)");
  };
  RestoreSummary sum = r.Restore(s.stream ? Text(kStreamArchiveName) : Text("C:\\a.BCK"), "C:\\out");
  std::string line = "summary " + std::to_string(sum.succeeded) + " entries " + std::to_string(sum.entries) +
                     " written " + std::to_string(sum.written) + " passed " + std::to_string(sum.passed_over) +
                     " failed " + std::to_string(sum.failed) + " volumes " + std::to_string(sum.volumes) +
                     " decoded " + std::to_string(sum.decoded);
  if (sum.stop) {
    line += " stop " + std::to_string(static_cast<int>(sum.stop->kind)) + " " + sum.stop->subject + ": " +
            sum.stop->reason + (sum.unreadable ? " (unreadable)" : "");
  }
  note(line);
  note("blocks " + std::to_string(messages) + ", done size " + std::to_string(r.done_size()));
  if (s.stream) note("stream at " + std::to_string(stream.Position()));
  for (const DirEntry& e : memory.List("C:\\out")) {
    Text path = "C:\\out\\" + e.name;
    std::string bytes = memory.Contents(path).value_or("(folder)");
    note("file " + e.name + " " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes)) +
         " " + std::to_string(memory.FileAge(path)));
  }
  return log;
}

// Restores both ways and compares.
void ExpectSameBothWays(const Scenario& s, const std::string& what) {
  SCOPED_TRACE(what);
  std::string single = RunRestore(Threading::kSingle, s);
  std::string ahead = RunRestore(Threading::kReadAhead, s);
  EXPECT_EQ(ahead, single);
  EXPECT_EQ(single.find("another thread"), std::string::npos) << single;
}

// Every test ends with as many threads as it began with.
class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override { threads_ = ThreadCount(); }
  void TearDown() override {
    // A thread that was joined may still be listed for a moment.
    for (int i = 0; i < 200 && ThreadCount() != threads_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ThreadCount(), threads_);
  }
  int threads_ = 0;
};

std::string Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);
  return s;
}

std::vector<std::string> Archive(Coding coding, int64_t volume_size, const std::vector<size_t>& sizes) {
  std::vector<Input> inputs;
  for (size_t i = 0; i < sizes.size(); ++i) {
    Input in;
    in.contents = Noise(sizes[i], static_cast<unsigned>(i + 1));
    in.stored_name = "C:\\sys\\f" + std::to_string(i) + ".dat";
    in.date = kDate;
    inputs.push_back(in);
  }
  WriterOptions options;
  options.coding = coding;
  options.volume_size = volume_size;
  return WriteArchiveToMemory(inputs, options);
}

struct Coded {
  const char* name;
  Coding coding;
};
const Coded kCodings[] = {{"ec2", Coding::kEc2}, {"stored", Coding::kEc2Stored}, {"ecs", Coding::kEcs}};

TEST_F(ReadAheadTest, StopAtEveryProgressCallAcrossVolumes) {
  for (const Coded& c : kCodings) {
    Scenario s;
    s.volumes = Archive(c.coding, 12000, {70000, 10, 0, 50000});
    ASSERT_GE(s.volumes.size(), 3u);
    // Enough calls to pass the last block.
    for (int stop = 0; stop < 40; ++stop) {
      s.stop_at_progress = stop;
      ExpectSameBothWays(s, std::string(c.name) + ", stop at progress call " + std::to_string(stop));
    }
  }
}

TEST_F(ReadAheadTest, VolumesMissingOrRefusedAtThePrompt) {
  for (const Coded& c : kCodings) {
    std::vector<std::string> volumes = Archive(c.coding, 9000, {45000, 20000, 30000});
    ASSERT_GE(volumes.size(), 3u);
    for (int answers : {0, 1, 3}) {
      for (size_t missing = 1; missing < volumes.size(); ++missing) {
        Scenario s;
        s.volumes = volumes;
        s.volumes[missing].clear();
        s.disk_answers = answers;
        ExpectSameBothWays(s, std::string(c.name) + ", volume " + std::to_string(missing + 1) + " missing, " +
                                  std::to_string(answers) + " prompts answered");
      }
      Scenario s;
      s.volumes = volumes;
      s.disk_answers = answers;
      ExpectSameBothWays(s, std::string(c.name) + ", every volume there, " + std::to_string(answers) +
                                " prompts answered");
    }
  }
}

TEST_F(ReadAheadTest, FullDiskAndPassedOverEntries) {
  for (const Coded& c : kCodings) {
    for (bool keep_going : {false, true}) {
      Scenario s;
      s.volumes = Archive(c.coding, 0, {40000, 3000, 60000, 100});
      s.keep_going = keep_going;
      s.short_write = "\\f0.dat";
      ExpectSameBothWays(s, std::string(c.name) + ", the first file written short");
      s.short_write = "\\f2.dat";
      ExpectSameBothWays(s, std::string(c.name) + ", the third file written short");
      // The mode passes over the files that stand; their sections are skipped.
      s.short_write.clear();
      s.mode = RestoreMode::kNoOverwrite;
      s.existing = {{"f0.dat", "old"}, {"f2.dat", "old"}};
      ExpectSameBothWays(s, std::string(c.name) + ", two files passed over");
    }
  }
}

// Sections framed by hand, one coding or fault of a block each, between two
// sound entries: a block that decodes ahead, one that only the restore's
// zlib fallback decodes (more than a zlib block's buffer), damaged blocks of
// every coding and lengths beyond each coding's limit.
std::string I32(int32_t v) {
  std::string s(4, '\0');
  StoreInt32(reinterpret_cast<uint8_t*>(s.data()), v);
  return s;
}
std::string Zlib(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()),
                      data.size(), 6),
            Z_OK);
  out.resize(n);
  return out;
}
std::string Lzrw(const std::string& data) {
  std::string out(kLzrwOutputRoom, '\0');
  out.resize(Lzrw1KHCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                             reinterpret_cast<uint8_t*>(out.data())));
  return out;
}
std::string Ec2(const std::vector<std::string>& blocks) {  // each block with its length field
  std::string s(kSignatureEc2, kSignatureSize);
  for (const std::string& b : blocks) s += b;
  return s + I32(0);
}
std::string Ec2Zlib(const std::string& zlib) { return I32(static_cast<int32_t>(zlib.size())) + zlib; }
std::string Ec2Stored(const std::string& raw) { return I32(-static_cast<int32_t>(raw.size())) + raw; }
std::string Ecs(const std::vector<std::string>& blocks) {  // each block with its length field
  std::string body;
  for (const std::string& b : blocks) body += b;
  return std::string(kSignatureEcs, kSignatureSize) + I32(static_cast<int32_t>(body.size())) + body;
}
std::string EcsBlock(const std::string& lzrw) { return I32(static_cast<int32_t>(lzrw.size())) + lzrw; }

TEST_F(ReadAheadTest, EveryCodingAndBlockFaultFramedByHand) {
  const std::string text = Noise(20000, 9);
  std::string bad_check = Zlib(text.substr(0, 9000));
  bad_check.back() = static_cast<char>(bad_check.back() ^ 1);
  std::string bad_lzrw = Lzrw(text.substr(0, 9000));
  bad_lzrw.resize(bad_lzrw.size() / 2);
  const struct {
    const char* what;
    std::string section;
  } cases[] = {
      {"stored", Ec2({Ec2Stored(text.substr(0, 9000)), Ec2Stored("")})},
      {"zlib", Ec2({Ec2Zlib(Zlib(text.substr(0, 9000))), Ec2Zlib(Zlib(""))})},
      {"lzrw", Ecs({EcsBlock(Lzrw(text.substr(0, 9000))), EcsBlock("\x80" + text.substr(0, 10))})},
      {"zlib block of more than its buffer", Ec2({Ec2Zlib(Zlib(text)), Ec2Stored("after")})},
      {"zlib with a wrong check", Ec2({Ec2Zlib(bad_check), Ec2Stored("after")})},
      {"zlib cut short", Ec2({Ec2Zlib(Zlib(text).substr(0, 3000)), Ec2Stored("after")})},
      {"not zlib", Ec2({Ec2Zlib("garbage!"), Ec2Stored("after")})},
      {"lzrw cut short", Ecs({EcsBlock(bad_lzrw), EcsBlock("\x80" "after")})},
      {"zlib length over the limit", Ec2({I32(static_cast<int32_t>(kEc2BlockMax) + 1) + text})},
      {"stored length over the limit", Ec2({I32(-static_cast<int32_t>(kEc2BlockMax) - 1) + text})},
      {"lzrw length over the limit", Ecs({I32(static_cast<int32_t>(kEcsBlockMax) + 1) + text})},
      {"unknown signature", "EC3" + std::string(1, '\0') + I32(0)},
  };
  for (const auto& c : cases) {
    auto entry = [](const std::string& name, const std::string& section) {
      return I32(static_cast<int32_t>(name.size())) + name + I32(kDate) + section;
    };
    const std::string archive = I32(1) + "t" + I32(0) + I32(0) + entry("C:\\first.txt", Ec2({Ec2Stored("one")})) +
                                entry("C:\\coded.dat", c.section) + entry("C:\\last.txt", Ec2({Ec2Stored("two")})) +
                                I32(0);
    for (bool keep_going : {false, true}) {
      for (bool stream : {false, true}) {
        Scenario s;
        s.volumes = {archive};
        s.keep_going = keep_going;
        s.stream = stream;
        ExpectSameBothWays(s, std::string(c.what) + (keep_going ? ", going on" : "") + (stream ? ", in memory" : ""));
      }
    }
  }
}

// Every cut of a two-volume archive, and every byte of it damaged: the same
// events, results and stops, whatever the archive breaks. Under Wine a
// thread starts some hundred times slower: there every 13th byte.
#ifdef _WIN32
constexpr size_t kSweepStep = 13;
#else
constexpr size_t kSweepStep = 1;
#endif
TEST_F(ReadAheadTest, CutShortOrDamagedAnywhere) {
  for (const Coded& c : kCodings) {
    std::vector<std::string> volumes = Archive(c.coding, 1024, {1400, 5, 700});
    ASSERT_GE(volumes.size(), 2u);
    for (size_t v = 0; v < volumes.size(); ++v) {
      for (size_t at = 0; at < volumes[v].size(); at += kSweepStep) {
        for (bool keep_going : {false, true}) {
          Scenario s;
          s.volumes = volumes;
          s.keep_going = keep_going;
          s.volumes[v].resize(at);
          if (at == 0) s.volumes[v] = std::string(1, '\0');
          ExpectSameBothWays(s, std::string(c.name) + ", volume " + std::to_string(v + 1) + " cut at " +
                                    std::to_string(at));
          s.volumes = volumes;
          s.volumes[v][at] = static_cast<char>(s.volumes[v][at] ^ 0x5A);
          ExpectSameBothWays(s, std::string(c.name) + ", volume " + std::to_string(v + 1) + " damaged at " +
                                    std::to_string(at));
        }
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(ReadAheadTest, StreamArchiveIsLeftWhereTheRestoreStopped) {
  for (const Coded& c : kCodings) {
    std::string archive = Archive(c.coding, 0, {30000, 700, 20000})[0];
    for (int stop : {-1, 0, 1, 3}) {
      for (size_t cut : {archive.size(), archive.size() / 2, size_t{40}}) {
        Scenario s;
        s.volumes = {archive.substr(0, cut)};
        s.stream = true;
        s.stop_at_progress = stop;
        ExpectSameBothWays(s, std::string(c.name) + ", stream cut at " + std::to_string(cut) + ", stop at " +
                                  std::to_string(stop));
      }
    }
  }
}

// Left to itself, a restore reads ahead only where the first volume holds
// more than kReadAheadFrom bytes: for a smaller archive the second thread
// costs more than it saves. Both archives are larger than the queue holds,
// so a reading thread, had one started, would still run at the first
// progress call (the small one's waits at the volume marker).
TEST_F(ReadAheadTest, ReadsAheadByItselfOnlyForALargeFirstVolume) {
#ifdef _WIN32
  GTEST_SKIP() << "threads are counted through Linux's /proc; the choice is the same code on every platform";
#endif
  if (threads_ == 0 || qs::ProcessorCount() < 2) {
    GTEST_SKIP() << "the threads cannot be counted here, or one core only";
  }
  const struct {
    int64_t volume_size;  // 0: one volume
    bool ahead;
  } cases[] = {{kReadAheadFrom / 2, false}, {0, true}};
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    const std::vector<std::string> volumes = Archive(Coding::kEc2Stored, c.volume_size, {4 * ReadAhead::kQueueBytes});
    for (size_t i = 0; i < volumes.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, i == 0 ? "C:\\a.BCK" : "C:\\a.%03d", static_cast<int>(i + 1));
      memory.AddFile(name, volumes[i]);
    }
    ArchiveRestorer r(memory);
    r.threading = Threading::kAuto;
    r.on_need_disk = [](uint16_t) { return true; };
    int most = 0;
    r.on_progress = [&](const Text&, Percentage) {
      most = std::max(most, ThreadCount());
      return true;
    };
    RestoreSummary sum = r.Restore("C:\\a.BCK", "C:\\out");
    EXPECT_EQ(sum.succeeded, 1);
    EXPECT_EQ(most, threads_ + (c.ahead ? 1 : 0)) << volumes.size() << " volumes";
  }
}

}  // namespace
}  // namespace qs::bck
