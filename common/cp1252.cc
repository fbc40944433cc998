/*
 * Converts between code page bytes and Unicode through two single-character helpers that share one
 * table. Toward Unicode, Unit widens a byte and AppendUtf8 codes the result; on the way back, Byte
 * searches the table. FromUtf8 moves on by a single byte after a bad sequence, so damage does not
 * swallow the valid text behind it.
 */
#include "common/cp1252.h"

#include <cstdint>

namespace qs {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t Unit(unsigned char c) {
  return (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : static_cast<char16_t>(c);
}

char Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  // U+0081 is in the table and returns as 0x81; U+0080 is not, and ends here.
  return '?';
}

// Three bytes are enough because the table's largest value is 0x2122. The euro sign, 0x20AC,
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string ToUtf16(const Text& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += Unit(static_cast<unsigned char>(c));
  return out;
}

Text FromUtf16(const std::u16string& text) {
  Text out;
  out.reserve(text.size());
  // Units are taken singly, so a surrogate pair becomes two '?'.
  for (char16_t u : text) out += Byte(u);
  return out;
}

std::string ToUtf8(const Text& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Unit(static_cast<unsigned char>(c)));
  return out;
}

Text FromUtf8(const std::string& text) {
  Text out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many bytes follow: C3 gives 1, E2 gives 2, F0 gives 3. A
    // stray continuation byte gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, before the loop below could read
    // past it.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
      out += '?';
      ++i;
      continue;
    }
    // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 following bytes.
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += Byte(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

#ifdef _WIN32
std::wstring ToWide(const Text& text) {
  std::u16string u = ToUtf16(text);
  // wchar_t has 16 bits on Windows, so units copy one to one.
  return std::wstring(u.begin(), u.end());
}

Text FromWide(const std::wstring& text) {
  return FromUtf16(std::u16string(text.begin(), text.end()));
}
#endif

}  // namespace qs
