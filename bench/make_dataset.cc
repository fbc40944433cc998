// Writes a deterministic data set for the restore benchmarks:
//   make_dataset DIR MEGABYTES
// Text-like and binary files from 4 KiB to 16 MiB, about MEGABYTES in all,
// in a few sub-folders. The same arguments always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/dataset.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_dataset DIR MEGABYTES\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  const uint64_t total = std::strtoull(argv[2], nullptr, 10) << 20;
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
    std::filesystem::path name = sub / file_name;
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "make_dataset: cannot write %s\n", name.c_str());
      return 1;
    }
    done += size;
  }
  return 0;
}
