/*
 * Builds sibling file names from the first volume's name alone, by replacing its extension.
 */
#include "backup/volume_name.h"

namespace qs::bck {

namespace {

Text WithExtension(const Text& name, const Text& ext) {
  size_t part = name.find_last_of("\\/:");
  part = part == Text::npos ? 0 : part + 1;
  size_t dot = name.rfind('.');
  // A dot before `part` belongs to a folder: "A.B\SIS" with "002" gives "A.B\SIS.002".
  Text stem = dot != Text::npos && dot >= part ? name.substr(0, dot) : name;
  return stem + "." + ext;
}

}  // namespace

Text VolumeName(const Text& first_volume, int number) {
  Text digits = std::to_string(number % 1000);
  // For a non-negative number, `% 1000` leaves at most three digits, so this count cannot wrap: 7
  // gives "007".
  digits.insert(0, 3 - digits.size(), '0');
  return WithExtension(first_volume, digits);
}

Text ChecksumListName(const Text& first_volume) { return WithExtension(first_volume, "SUM"); }

Text ChecksumSignatureName(const Text& first_volume) { return ChecksumListName(first_volume) + ".p7s"; }

}  // namespace qs::bck
