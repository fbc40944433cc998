#include "common/signatures.h"

#include <cstdint>

namespace qs {

namespace {

uint32_t Load32(const uint8_t* b) {
  return b[0] | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

bool ReadAt(File& f, int64_t pos, void* buf, size_t n) {
  return f.Seek(pos) && f.Read(buf, n) == static_cast<int64_t>(n);
}

// Whether the program's PE header names a certificate table.
bool NamesCertificateTable(File& f) {
  uint8_t b[8];
  // "MZ", and at 0x3C where the PE header starts.
  if (!ReadAt(f, 0, b, 2) || b[0] != 'M' || b[1] != 'Z' || !ReadAt(f, 0x3C, b, 4)) return false;
  const int64_t pe = Load32(b);
  if (!ReadAt(f, pe, b, 4) || b[0] != 'P' || b[1] != 'E' || b[2] != 0 || b[3] != 0) return false;
  // The optional header follows the 4-byte signature and the 20-byte file
  // header; its magic tells where the data directories start (PE32, PE32+).
  const int64_t optional = pe + 24;
  if (!ReadAt(f, optional, b, 2)) return false;
  const int magic = b[0] | b[1] << 8;
  int64_t count_at = 0;
  if (magic == 0x10B) {
    count_at = optional + 92;
  } else if (magic == 0x20B) {
    count_at = optional + 108;
  } else {
    return false;
  }
  // The certificate table is data directory 4: its file offset and size.
  constexpr uint32_t kCertificateTable = 4;
  if (!ReadAt(f, count_at, b, 4) || Load32(b) <= kCertificateTable) return false;
  if (!ReadAt(f, count_at + 4 + 8 * kCertificateTable, b, 8)) return false;
  return Load32(b) != 0 && Load32(b + 4) != 0;
}

}  // namespace

ProgramSignature CarriesProgramSignature(FileSystem& fs, const Text& path) {
  if (path.empty()) return ProgramSignature::kUnreadable;
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kReadWrite);
  if (!f) return ProgramSignature::kUnreadable;
  return NamesCertificateTable(*f) ? ProgramSignature::kCarried : ProgramSignature::kNone;
}

}  // namespace qs
