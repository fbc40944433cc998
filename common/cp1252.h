// Windows-1252 conversions, done in one place.
//
// The core keeps every text as Windows-1252 bytes, as the installation set
// stores them. Only the platform boundary converts: to UTF-16 for the wide
// Windows APIs, to UTF-8 for POSIX file names and terminals.
#ifndef QS_COMMON_CP1252_H_
#define QS_COMMON_CP1252_H_

#include <string>

#include "common/text.h"

namespace qs {

// Each byte to its UTF-16 unit. The five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the same code points, as
// Windows' own conversion does, so the round trip is lossless.
std::u16string ToUtf16(const Text& text);
// Back from UTF-16; characters outside Windows-1252 become '?'.
Text FromUtf16(const std::u16string& text);

std::string ToUtf8(const Text& text);
// Invalid UTF-8 bytes, and characters outside Windows-1252, become '?'.
Text FromUtf8(const std::string& text);

#ifdef _WIN32
std::wstring ToWide(const Text& text);
Text FromWide(const std::wstring& text);
#endif

}  // namespace qs

#endif  // QS_COMMON_CP1252_H_
