// Layout constants of the backup archive, shared by the reader (restore), the
// archive writer of the bck tool and the tests.
//
// An archive: header (int32 TitleLength, Title bytes, int32 TotalSize, int32
// HeaderExtra), then an entry list of records that each open with an int32
// NameLength (0 ends the list, a negative value is passed over). A record is a
// file entry (name, int32 FileDate, data section) or a volume marker
// "NEXT:DISK" + three digits. All integers are 32-bit little-endian.
#ifndef QS_BACKUP_FORMAT_H_
#define QS_BACKUP_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace qs::bck {

// Data-section signatures: the text up to the first zero byte of 4 bytes.
inline constexpr char kSignatureEcs[4] = {'E', 'C', 'S', 0};
inline constexpr char kSignatureEc2[4] = {'E', 'C', '2', 0};
inline constexpr size_t kSignatureSize = 4;

// A volume marker's name: this prefix then three decimal digits.
inline constexpr char kVolumeMarker[] = "NEXT:DISK";
inline constexpr size_t kVolumeMarkerPrefix = 9;
inline constexpr int32_t kVolumeMarkerLength = 12;

// An entry with exactly this name is the writer's own list; never restored.
inline constexpr char kFileListName[] = "FILE:LIST";

// EC2 blocks: |BlockLength| and a zlib block's decoded size are at most this.
inline constexpr size_t kEc2BlockMax = 16384;
// ECS (LZRW1-KH) blocks: coded and decoded sizes are at most this.
inline constexpr size_t kEcsBlockMax = 32783;
// Stored LZRW1-KH block: flag byte, then the data.
inline constexpr uint8_t kLzrwStoredFlag = 0x80;

// The header's TotalSize is an int32: the sizes of a set over 2 GiB add up to
// more than it holds, and it keeps their sum modulo 2^32. Read as stored, it
// is that sum's low 32 bits (0 to 4 GiB - 1).
inline constexpr int64_t TotalSizeAsStored(int32_t field) { return static_cast<uint32_t>(field); }
inline constexpr int32_t TotalSizeField(int64_t sum) { return static_cast<int32_t>(static_cast<uint32_t>(sum)); }
// Whether `decoded` bytes are what a header's TotalSize promises.
inline constexpr bool MatchesTotalSize(int64_t decoded, int32_t field) {
  return static_cast<uint32_t>(decoded) == static_cast<uint32_t>(field);
}

// The int32 stored little-endian in b[0..3], and storing one there.
inline constexpr int32_t LoadInt32(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}
inline constexpr void StoreInt32(uint8_t* b, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Names and titles longer than this mark a damaged archive.
inline constexpr int32_t kMaxNameLength = 32 * 1024;

// The in-memory archive's name for Restore.
inline constexpr char kStreamArchiveName[] = ":STREAM";

}  // namespace qs::bck

#endif  // QS_BACKUP_FORMAT_H_
