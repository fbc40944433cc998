// Every one-byte change of small archives (EC2, ECS and stored; one volume
// and two) run through `bck test` and `bck list` as the command line runs
// them, in-process, over volumes held in memory. Each run must end within its time limit with a
// documented exit status; an archive whose framing is damaged never makes the
// reading loop go round for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backup/volume_name.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "common/threads.h"
#include "tools/bck/archive_writer.h"
#include "tools/bck/bck_cli.h"

namespace qs::bck {
namespace {

class QuietConsole final : public Console {
 public:
  void Out(const Text&) override {}
  void Err(const Text& text) override { err += text; }
  Text err;
};

std::vector<Input> SmallFiles(size_t noise_size) {
  std::mt19937 rng(7);
  std::string noise(noise_size, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::vector<Input> files(3);
  files[0].contents = "Quentaro Setup: um arquivo de texto, texto, texto, texto.\r\n";
  files[0].stored_name = "C:\\SIS\\leiame.txt";
  files[1].contents = noise;
  files[1].stored_name = "C:\\SIS\\dados.bin";
  files[2].contents = "";
  files[2].stored_name = "C:\\SIS\\vazio";
  return files;
}

// One run: which archive, which byte changed, and how bck ended.
struct SweepRun {
  std::string what;
  bool unchanged = false;
  int rc = -1;
};

TEST(ByteFlipSweep, EveryChangedByteEndsWithADocumentedStatus) {
  const Text archive = "A:\\SIS.BCK";
  struct Case {
    const char* what;
    Coding coding;
    int64_t volume_size;
  } cases[] = {
      {"EC2", Coding::kEc2, 0},
      {"ECS", Coding::kEcs, 0},
      {"stored", Coding::kEc2Stored, 0},
      {"EC2 over two volumes", Coding::kEc2, 1024},
  };
  std::vector<std::vector<std::string>> originals;
  for (const auto& c : cases) {
    WriterOptions options;
    options.coding = c.coding;
    options.volume_size = c.volume_size;
    options.title = "T";
    originals.push_back(WriteArchiveToMemory(SmallFiles(c.volume_size > 0 ? 1100 : 300), options));
    ASSERT_EQ(originals.back().size() > 1, c.volume_size > 0) << c.what;
  }

  // The runs go one after the other on a worker thread; this thread watches
  // that each ends within its limit. A run that does not end cannot be
  // stopped from here: the test then reports it and ends the process.
  std::vector<SweepRun> runs;
  std::atomic<size_t> finished{0};
  std::atomic<bool> all_done{false};
  std::string current;
  qs::Mutex current_mu;
  auto work = [&] {
    for (size_t i = 0; i < originals.size(); ++i) {
      const std::vector<std::string>& volumes = originals[i];
      for (size_t v = 0; v < volumes.size(); ++v) {
        for (size_t at = 0; at <= volumes[v].size(); ++at) {
          // The unchanged archive first (at == size), then every byte flipped.
          std::vector<std::string> changed = volumes;
          if (at < changed[v].size()) changed[v][at] = static_cast<char>(~changed[v][at]);
          qs::MemoryFileSystem fs("A");
          for (size_t w = 0; w < changed.size(); ++w) {
            fs.AddFile(w == 0 ? archive : VolumeName(archive, static_cast<int>(w + 1)), changed[w]);
          }
          for (const char* cmd : {"test", "list"}) {
            SweepRun run;
            run.what = std::string(cases[i].what) + ", " + cmd + ", volume " + std::to_string(v + 1) +
                       (at < changed[v].size() ? ", byte " + std::to_string(at) + " changed" : " unchanged");
            run.unchanged = at == changed[v].size();
            {
              qs::MutexLock lock(current_mu);
              current = run.what;
            }
            QuietConsole console;
            run.rc = RunBck(fs, {cmd, archive}, console);
            runs.push_back(run);
            ++finished;
          }
        }
      }
    }
    all_done = true;
  };
  auto worker = std::make_unique<qs::Thread>([](void* w) { (*static_cast<decltype(work)*>(w))(); }, &work);
  size_t seen = 0;
  auto last_change = std::chrono::steady_clock::now();
  while (!all_done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (finished != seen) {
      seen = finished;
      last_change = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - last_change > std::chrono::seconds(20)) {
      qs::MutexLock lock(current_mu);
      ADD_FAILURE() << "does not end: " << current;
      std::fflush(stdout);
      std::_Exit(1);
    }
  }
  worker.reset();  // waits for it to end

  EXPECT_GT(runs.size(), 2000u);
  for (const SweepRun& run : runs) {
    if (run.unchanged) {
      EXPECT_EQ(run.rc, kExitOk) << run.what;
    } else {
      EXPECT_TRUE(run.rc == kExitOk || run.rc == kExitDamaged || run.rc == kExitCannotRead ||
                  run.rc == kExitMissingVolume)
          << run.what << ": exit " << run.rc;
    }
  }
}

}  // namespace
}  // namespace qs::bck
