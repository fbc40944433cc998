// The framing of an archive's entry list, described once for every walk of
// it: the restore's (restorer.cc) and the reading thread's ahead of it
// (read_ahead.h), which must meet the same records at the same bytes, and
// the names bck's writer may not store.
//
// The list is a run of records, each opened by an int32 NameLength: 0 ends
// the list, a negative one is passed over (nothing else follows it), one
// over kMaxNameLength marks a list that cannot be followed from there, and
// any other is followed by that many bytes of name. A name that begins with
// kVolumeMarker makes the record a volume marker: the list goes on in the
// next volume, with the data section that continues the last file entry.
// Any other name makes it a file entry: its int32 FileDate, then its data
// section. How a data section is framed is SectionFraming's (blocks.h).
//
// WalkEntryList follows the records and leaves the reading, and what a
// fault does, to the walk it is given: it throws only what the walk throws.
#ifndef QS_BACKUP_ENTRY_LIST_H_
#define QS_BACKUP_ENTRY_LIST_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/format.h"
#include "common/text.h"

namespace qs::bck {

// What the NameLength that opens a record makes of it.
enum class Record {
  kEnd,         // 0: the list ends
  kPassedOver,  // negative: the next record's NameLength follows
  kDamaged,     // over kMaxNameLength: the list cannot be followed from here
  kNamed,       // a name of that many bytes follows
};
inline constexpr Record RecordOf(int32_t name_length) {
  if (name_length == 0) return Record::kEnd;
  if (name_length < 0) return Record::kPassedOver;
  if (name_length > kMaxNameLength) return Record::kDamaged;
  return Record::kNamed;
}

// Whether a record's name makes it a volume marker.
inline constexpr bool IsVolumeMarker(std::string_view name) {
  return name.substr(0, kVolumeMarkerPrefix) == std::string_view(kVolumeMarker);
}

// Follows the records through `walk`, which reads and acts on them:
//   bool GoOn()                         whether another record is read
//   int32_t NameLength()                reads a record's NameLength
//   Text Name(size_t n)                 reads its name of n bytes
//   void Damaged()                      a NameLength over kMaxNameLength
//   bool VolumeMarker(const Text& name) reads the rest of a volume marker's record
//   bool FileEntry(const Text& name)    reads the rest of a file entry's record
// The last two return false to end the walk. True when the list ended with
// its closing record; false when the walk ended before it.
template <class Walk>
bool WalkEntryList(Walk& walk) {
  while (walk.GoOn()) {
    const int32_t name_length = walk.NameLength();
    switch (RecordOf(name_length)) {
      case Record::kEnd: return true;
      case Record::kPassedOver: continue;
      case Record::kDamaged: walk.Damaged(); return false;
      case Record::kNamed: break;
    }
    const Text name = walk.Name(static_cast<size_t>(name_length));
    if (!(IsVolumeMarker(name) ? walk.VolumeMarker(name) : walk.FileEntry(name))) return false;
  }
  return false;
}

}  // namespace qs::bck

#endif  // QS_BACKUP_ENTRY_LIST_H_
