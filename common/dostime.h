// MS-DOS date and time: the 32-bit local date-time that archive entries carry
// and that copied and restored files receive.
#ifndef QS_COMMON_DOSTIME_H_
#define QS_COMMON_DOSTIME_H_

#include <cstdint>
#include <string>

#include "common/fs.h"

namespace qs {

struct DosFields {
  int year = 1980;  // 1980..2107
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
  int second = 0;   // 0..58, even
};

// Packs the fields; odd seconds go down to the even second below.
DosTime PackDosTime(const DosFields& f);
DosFields UnpackDosTime(DosTime t);
// "YYYY-MM-DD HH:MM:SS".
std::string FormatDosTime(DosTime t);

}  // namespace qs

#endif  // QS_COMMON_DOSTIME_H_
