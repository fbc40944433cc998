// Writes a deterministic data set for the restore benchmarks:
//   make_dataset DIR MEGABYTES
//     text-like and binary files from 4 KiB to 16 MiB, about MEGABYTES in
//     all, in a few sub-folders;
//   make_dataset --files=COUNT DIR
//     COUNT text-like files of 1 KiB, all in DIR itself (as the wizard
//     restores them: file names only, into one folder).
// The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/dataset.h"

namespace {

bool WriteFile(const std::filesystem::path& name, const std::string& data) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  bool ok = f != nullptr && std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "make_dataset: cannot write %s\n", name.c_str());
  return ok;
}

int MixedSizes(const std::filesystem::path& dir, uint64_t total) {
  qs::bench::Rng rng(42);
  uint64_t done = 0;
  for (int i = 0; done < total; ++i) {
    // Sizes spread over 4 KiB .. 16 MiB, most of the bytes in the larger files.
    size_t size = size_t{4096} << (rng.Next() % 13);
    size = std::min<uint64_t>(size + rng.Next() % 4096, total - done);
    bool text = rng.Next() % 5 < 3;
    std::string data = text ? qs::bench::TextLike(size, static_cast<uint64_t>(i))
                            : qs::bench::BinaryLike(size, static_cast<uint64_t>(i));
    // Names are appended piece by piece: gcc 12 warns falsely on "x" + std::string here.
    std::string sub_name = "d";
    sub_name += std::to_string(i % 8);
    std::filesystem::path sub = dir / sub_name;
    std::filesystem::create_directories(sub);
    std::string file_name = text ? "t" : "b";
    file_name += std::to_string(i);
    file_name += text ? ".txt" : ".dat";
    if (!WriteFile(sub / file_name, data)) return 1;
    done += size;
  }
  return 0;
}

int SmallFiles(const std::filesystem::path& dir, unsigned long count) {
  std::filesystem::create_directories(dir);
  for (unsigned long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%06lu.txt", i);
    if (!WriteFile(dir / name, qs::bench::TextLike(1024, i))) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--files=", 8) == 0) {
    return SmallFiles(argv[2], std::strtoul(argv[1] + 8, nullptr, 10));
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dataset DIR MEGABYTES | make_dataset --files=COUNT DIR\n");
    return 2;
  }
  return MixedSizes(argv[1], std::strtoull(argv[2], nullptr, 10) << 20);
}
