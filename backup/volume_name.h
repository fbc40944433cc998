// The names of an archive's volume files.
#ifndef QS_BACKUP_VOLUME_NAME_H_
#define QS_BACKUP_VOLUME_NAME_H_

#include "common/text.h"

namespace qs::bck {

// The name of volume `number` (0..999) of the archive whose first volume is
// `first_volume`: its extension (after the last dot of the last path part)
// replaced by "." and the number in three digits, or those appended when there
// is none. "C:\S\SIS.BCK", 2 -> "C:\S\SIS.002". Volume 1 is the first volume
// itself; this gives "SIS.001" for it, which no reader asks for.
Text VolumeName(const Text& first_volume, int number);

// The checksum list beside the archive: its extension replaced by ".SUM".
Text ChecksumListName(const Text& first_volume);
// The vendor's signature of that list, beside it: <name>.SUM.p7s.
Text ChecksumSignatureName(const Text& first_volume);

}  // namespace qs::bck

#endif  // QS_BACKUP_VOLUME_NAME_H_
