// Decoding speed of the restore engine's block decoders, in decoded bytes per
// second on one core: LZRW1-KH blocks, and whole EC2 and ECS sections read
// from memory into a file of the in-memory file layer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "backup/restorer.h"
#include "backup/format.h"
#include "backup/lzrw1kh.h"
#include "backup/memory_file.h"
#include "backup/sections.h"
#include "bench/dataset.h"
#include "common/memory_fs.h"
#include "tools/bck/archive_writer.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace qs::bck {
namespace {

constexpr size_t kDataSize = 8 << 20;

// Kind 0 gives text and any other kind binary; the fixed seeds keep runs comparable.
std::string Sample(int kind) {
  return kind == 0 ? bench::TextLike(kDataSize, 1) : bench::BinaryLike(kDataSize, 2);
}

// All blocks are compressed before the timed loop, so only decompression is measured. Speed is
// based on the lengths the decoder returns.
void BM_Lzrw1KHDecompress(benchmark::State& state) {
  const std::string data = Sample(static_cast<int>(state.range(0)));
  std::vector<std::string> blocks;
  size_t coded = 0;
  for (size_t at = 0; at < data.size(); at += kLzrwBlockInput) {
    std::vector<uint8_t> out(kLzrwOutputRoom);
    // The last block may be shorter than kLzrwBlockInput.
    size_t n = std::min(kLzrwBlockInput, data.size() - at);
    size_t len = Lzrw1KHCompress(reinterpret_cast<const uint8_t*>(data.data() + at), n, out.data());
    blocks.emplace_back(reinterpret_cast<const char*>(out.data()), len);
    coded += len;
  }
  // The buffer is kLzrwSlack bytes larger than the limit passed to the decoder; keep that
  // difference when changing either.
  std::vector<uint8_t> dst(kEcsBlockMax + kLzrwSlack);
  size_t produced = 0;
  for (auto _ : state) {
    for (const std::string& b : blocks) {
      LzrwResult r = Lzrw1KHDecompress(reinterpret_cast<const uint8_t*>(b.data()), b.size(),
                                       dst.data(), kEcsBlockMax);
      produced += r.length;
    }
    // Nobody reads the output, so this keeps the compiler from dropping the work as unused.
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
  // Coded size over plain size: 0.5 means the blocks take half the room.
  state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(data.size());
}
BENCHMARK(BM_Lzrw1KHDecompress)->Arg(0)->Arg(1)->ArgNames({"binary"});

// One data section coded as `coding`, cut out of a one-entry archive.
std::string Section(const std::string& data, Coding coding) {
  Input in;
  in.stored_name = "C:\\x";
  in.contents = data;
  WriterOptions opt;
  opt.coding = coding;
  std::string a = WriteArchiveToMemory({in}, opt)[0];
  // The sum is 24 bytes. The third term is the length of stored_name, so a longer name there needs
  // a larger offset here.
  size_t start = 12 + 4 + 4 + 4;  // header, NameLength, "C:\x", FileDate
  // Also leaves off the archive's last 4 bytes: an archive of 1000 bytes yields a section of 972.
  return a.substr(start, a.size() - start - 4);
}

void SectionBench(benchmark::State& state, Coding coding) {
  const std::string data = Sample(static_cast<int>(state.range(0)));
  const std::string section = Section(data, coding);
  // Never asks the reader to stop and ignores progress, so the callbacks add next to nothing to
  // the measured time.
  struct : SectionListener {
    bool Continuing() override { return true; }
    void BlockDone(int64_t, bool) override {}
  } listener;
  // The reader and the disk outlive the iterations, so setting them up is not timed.
  SectionReader reader;
  MemoryFileSystem disk;
  for (auto _ : state) {
    // A new file and volume reader for each pass start again at the section's first byte.
    MemoryFile file(section);
    VolumeReader in(file);
    std::unique_ptr<File> target = disk.Create("C:\\target");  // emptied, its room kept
    if (reader.ReadDataSection(listener, in, target.get(), true) != SectionStatus::kComplete) {
      state.SkipWithError("decoding failed");
    }
  }
  // Counts decoded bytes, not coded ones, so codings with different ratios can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  state.counters["ratio"] = static_cast<double>(section.size()) / static_cast<double>(data.size());
}

void BM_Ec2Section(benchmark::State& state) { SectionBench(state, Coding::kEc2); }
void BM_EcsSection(benchmark::State& state) { SectionBench(state, Coding::kEcs); }
BENCHMARK(BM_Ec2Section)->Arg(0)->Arg(1)->ArgNames({"binary"});
BENCHMARK(BM_EcsSection)->Arg(0)->Arg(1)->ArgNames({"binary"});

}  // namespace
}  // namespace qs::bck

BENCHMARK_MAIN();
