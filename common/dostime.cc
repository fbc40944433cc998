/*
 * Packs date and time fields into 32 bits and back with shifts and masks, and formats them from
 * the unpacked fields.
 */
#include "common/dostime.h"

#include "common/text.h"

namespace qs {

DosTime PackDosTime(const DosFields& f) {
  // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 0x5865. From 2044 on the top bit is set and the
  // DosTime is negative.
  auto date = static_cast<uint32_t>(((f.year - 1980) & 0x7F) << 9 | (f.month & 0x0F) << 5 | (f.day & 0x1F));
  auto time = static_cast<uint32_t>((f.hour & 0x1F) << 11 | (f.minute & 0x3F) << 5 | ((f.second / 2) & 0x1F));
  return static_cast<DosTime>(date << 16 | time);
}

// Nothing is range-checked: kNoDosTime unpacks to month 15, hour 31.
DosFields UnpackDosTime(DosTime t) {
  auto u = static_cast<uint32_t>(t);
  DosFields f;
  f.year = static_cast<int>((u >> 25) & 0x7F) + 1980;
  f.month = static_cast<int>((u >> 21) & 0x0F);
  f.day = static_cast<int>((u >> 16) & 0x1F);
  f.hour = static_cast<int>((u >> 11) & 0x1F);
  f.minute = static_cast<int>((u >> 5) & 0x3F);
  f.second = static_cast<int>(u & 0x1F) * 2;
  return f;
}

std::string FormatDosTime(DosTime t) {
  DosFields f = UnpackDosTime(t);
  auto two = [](int n) { return PadNumberLeft(n, 2, "0"); };
  return PadNumberLeft(f.year, 4, "0") + "-" + two(f.month) + "-" + two(f.day) + " " + two(f.hour) + ":" +
         two(f.minute) + ":" + two(f.second);
}

}  // namespace qs
