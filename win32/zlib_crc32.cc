// zlib's crc32 for setup.exe, from a table of 16 entries.
//
// zlib's decoder checks gzip streams with crc32, and its own crc32 carries
// about 8 KB of tables. setup.exe uses gzip only for its pictures, a few tens
// of kilobytes unpacked once at start, where four table steps a byte cost
// nothing. Defined here, it is the one the linker gives zlib, which then has
// no reason to take its own (should it ever take it, the two definitions stop
// the link).
#include <zlib.h>

#include <cstdint>

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  // The reflected CRC-32 polynomial, 0xEDB88320, four bits at a time.
  static const uint32_t kTable[16] = {
      0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
      0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};
  if (buf == Z_NULL) return 0;  // zlib's: the value to start from
  uint32_t c = ~static_cast<uint32_t>(crc);
  for (uInt i = 0; i < len; ++i) {
    c ^= buf[i];
    c = (c >> 4) ^ kTable[c & 15];
    c = (c >> 4) ^ kTable[c & 15];
  }
  return ~c;
}
