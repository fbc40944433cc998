/*
 * Finds a program's file version by searching its raw bytes for the version key and signature; for
 * a file, the whole content is read into memory first.
 */
#include "assist/file_version.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qs {

namespace {

// Little-endian on any host; the caller must make sure that four bytes lie at `at`.
uint32_t ReadU32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return v;
}

}  // namespace

Text FileVersionOf(std::string_view bytes) {
  // The key in UTF-16LE with its terminating zero, then up to three bytes of
  // padding to the fixed part's 32-bit boundary.
  static constexpr char kKey[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0";
  const std::string_view key(kKey, sizeof kKey);
  constexpr uint32_t kSignature = 0xFEEF04BD;
  for (size_t at = bytes.find(key); at != std::string_view::npos; at = bytes.find(key, at + 1)) {
    for (size_t pad = 0; pad < 4; ++pad) {
      const size_t fixed = at + key.size() + pad;
      // The 16 bytes reach the end of both version words, so this test covers every read below.
      if (fixed + 16 > bytes.size() || ReadU32(bytes, fixed) != kSignature) continue;
      const uint32_t ms = ReadU32(bytes, fixed + 8), ls = ReadU32(bytes, fixed + 12);
      if (ms == 0 && ls == 0) return {};
      Text version;
      for (uint32_t part : {ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF}) {
        version += (version.empty() ? "" : ".") + std::to_string(part);
      }
      return version;
    }
  }
  return {};
}

Text ProgramFileVersion(FileSystem& fs, const Text& path) {
  std::unique_ptr<File> file = fs.OpenRead(path, Share::kReadWrite);
  if (!file) return {};
  const int64_t size = file->Size();
  if (size <= 0 || size > kMaxProgramSize) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  // A short read counts as a failure, so no partial content is searched.
  if (file->Read(bytes.data(), bytes.size()) != size) return {};
  return FileVersionOf(bytes);
}

}  // namespace qs
