// Writes the seed corpora of the fuzz targets, made by the bck writer:
//   make_corpus RESTORE_DIR LZRW_DIR
// Small archives in every coding (split first volumes, a "FILE:LIST" entry,
// empty files, names with folders), and single LZRW1-KH blocks.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bck/archive_writer.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace {

using qs::bck::Coding;
using qs::bck::Input;

// Builds exactly `n` bytes that depend only on `n` and `seed`, so each run gives the same corpus.
// The generator wraps in 32 bits, and its remainder by 3 picks a repeated phrase, a run of one
// letter or a single byte, which mixes matches with literals. Seed 1 first gives 1103527590,
// divisible by 3, so the text opens with the phrase. A run has 21 to 48 letters, since x % 30 is
// then 1 to 28.
std::string Pattern(size_t n, unsigned seed) {
  std::string s;
  unsigned x = seed;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    if (x % 3 == 0) s += "valor total ";
    else if (x % 3 == 1) s.append(20 + x % 30, static_cast<char>('a' + x % 26));
    else s += static_cast<char>(x >> 16);
  }
  // The last piece may pass `n`; the surplus is cut off here.
  s.resize(n);
  return s;
}

Input Mem(const std::string& name, std::string data) {
  Input in;
  in.stored_name = name;
  in.contents = std::move(data);
  // One fixed date for each entry keeps the clock out of the archives.
  in.date = 0x3C214000;
  return in;
}

bool Save(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Must match fuzz/bck_test_fuzz.cc.
constexpr char kVolumeSeparator[] = "\xF0\x0D<VOL>";

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: make_corpus RESTORE_DIR LZRW_DIR [BCK_TEST_DIR [RECORD_DIR]]\n");
    return 2;
  }
  std::filesystem::path restore_dir = argv[1], lzrw_dir = argv[2];
  std::filesystem::create_directories(restore_dir);
  std::filesystem::create_directories(lzrw_dir);
  int count = 0;
  const std::vector<Input> files = {
      Mem("C:\\SIS\\leiame.txt", Pattern(3000, 1)), Mem("C:\\SIS\\vazio", ""),
      Mem("FILE:LIST", "C:\\SIS\\leiame.txt\r\n"), Mem("D:\\a\\b\\c.bin", Pattern(6000, 2))};
  // Three codings by two volume sizes give archive-0 to archive-5; archive-3, for example, is
  // kEc2Stored with volumes of 2000.
  for (Coding coding : {Coding::kEc2, Coding::kEc2Stored, Coding::kEcs}) {
    for (int64_t volume : {int64_t{0}, int64_t{2000}}) {
      qs::bck::WriterOptions opt;
      opt.coding = coding;
      opt.volume_size = volume;
      opt.title = "Semente";
      // Only the first volume: an in-memory archive cannot follow markers.
      std::vector<std::string> volumes = qs::bck::WriteArchiveToMemory(files, opt);
      if (!Save(restore_dir / ("archive-" + std::to_string(count)), volumes[0])) return 1;
      if (argc >= 4) {
        // bck_test_fuzz: the volumes joined by its separator.
        std::filesystem::create_directories(argv[3]);
        std::string joined;
        // The target cuts its input at two separators at most, so a fourth volume would only
        // become trailing bytes of the third. The separator goes between volumes: one in front
        // would make the first volume empty.
        for (size_t v = 0; v < volumes.size() && v < 3; ++v) {
          if (v > 0) joined += kVolumeSeparator;
          joined += volumes[v];
        }
        if (!Save(std::filesystem::path(argv[3]) / ("archive-" + std::to_string(count)), joined)) return 1;
      }
      ++count;
    }
  }
  // Inputs of 3000, 6000, 9000 and 12000 bytes, each from its own seed.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::string data = Pattern(seed * 3000, seed);
    std::string out(qs::bck::kLzrwOutputRoom, '\0');
    size_t n = qs::bck::Lzrw1KHCompress(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                        reinterpret_cast<uint8_t*>(out.data()));
    // Only the first `n` bytes are the block; the rest of `out` is still zero fill.
    if (!Save(lzrw_dir / ("block-" + std::to_string(seed)), out.substr(0, n))) return 1;
  }
  if (argc == 5) {
    // record_fuzz: records of an installation under way, as the installer
    // writes them (must match assist/journal.h's names).
    const std::string header = "Quentaro Setup: instalacao em andamento 2\r\n";
    // Each record is the header line, then one step per CRLF line with a tab before its value.
    const std::string records[] = {
        header + "pasta reservada\t~instalacao anterior\r\nreservado\tSIS.exe\r\nreservado do cliente\tdados.dat\r\n"
                 "gravado\tSIS.exe\r\ngravado\tintl\\fbintl.dll\r\ncampos reservado\tC:\\campos.txt.~setup\r\n"
                 "campos nosso\tsim\r\nrecolocado\tSIS.exe\r\nremovido\tintl\\fbintl.dll\r\n",
        header + "pasta criada\tC:\\Quentaro\r\npasta criada\tC:\\Quentaro\\SIS\r\nintl criada\tsim\r\n"
                 "gravado\tSIS.exe\r\nentrada nova\tsim\r\n",
        header + "pasta reservada\t~instalacao anterior (2)\r\nreservado\tSIS.exe\r\ngravado\tSIS.exe\r\n"
                 "pasta guardada\tArquivos anteriores 2026-12-16 08.22\r\nconfirmada\tsim\r\n"};
    std::filesystem::create_directories(argv[4]);
    for (size_t i = 0; i < std::size(records); ++i) {
      if (!Save(std::filesystem::path(argv[4]) / ("record-" + std::to_string(i)), records[i])) return 1;
    }
  }
  return 0;
}
