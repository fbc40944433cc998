/*
 * Trims, pads, slices, fills in and upper-cases single-byte text, each routine building a new
 * string from its arguments. The loops work byte by byte, so lengths and positions are byte
 * counts. Trimming a text on both sides, and turning a number into padded digits, go through the
 * one-sided trims and share their 16-bit limit.
 */
#include "common/text.h"

#include <algorithm>

namespace qs {

namespace {
constexpr size_t kMaxCounted = 0xFFFF;  // the routines count in 16 bits
}

Text TrimLeftSpaces(const Text& text) {
  size_t remaining = std::min(text.size(), kMaxCounted);
  size_t pos = 0;
  while (remaining != 0 && text[pos] == ' ') {
    ++pos;
    --remaining;
  }
  return text.substr(pos);
}

Text TrimRightSpaces(const Text& text) {
  // The search starts at the limit, so whatever lies past 65,535 characters is left out of the
  // result even when no blank is removed.
  size_t end = std::min(text.size(), kMaxCounted);
  while (end >= 1 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

Text TrimSpaces(const Text& text) { return TrimRightSpaces(TrimLeftSpaces(text)); }

Text PadRight(const Text& text, int32_t length, const Text& fill) {
  // Sizes are compared as signed 64-bit values below, so a negative length adds nothing instead of
  // turning into a huge unsigned one.
  Text result = text;
  if (fill.empty()) return result;
  while (static_cast<int64_t>(result.size()) < length) result += fill;
  return result;
}

Text PadNumberLeft(int32_t number, int32_t width, const Text& fill) {
  Text digits = TrimSpaces(std::to_string(number));
  if (fill.empty()) return digits;
  // The fill gathers in front of the finished digits: -5 at width 4 with "0" gives "00-5".
  Text prefix;
  while (static_cast<int64_t>(prefix.size() + digits.size()) < width) prefix = fill + prefix;
  return prefix + digits;
}

Text RepeatText(const Text& text, int32_t count) {
  Text result;
  if (count <= 0) return result;
  result.reserve(text.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) result += text;
  return result;
}

Text Spaces(int32_t n) { return RepeatText(" ", n); }

Text Columns(const Text& text, size_t a, size_t b) {
  if (a < 1) a = 1;
  // Columns 2 to 4 of "abcdef" give "bcd"; columns 5 to 9 give "ef", as substr stops at the end.
  if (b < a || a > text.size()) return Text();
  return text.substr(a - 1, b - a + 1);
}

Text FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values) {
  Text out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // The zero stands in past the end, so a final "%" is copied as it is.
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<size_t>(next - '1') < values.size()) {
      out += values.begin()[next - '1'];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

Text WindowsUpperCase(const Text& text) {
  Text out = text;
  for (char& c : out) {
    // Unsigned, because bytes from 0x80 up would be negative where char is signed and miss the
    // ranges below. 0xF7 is the division sign and has no upper case; 0xFF goes to 0x9F because
    // subtracting 32 would give 0xDF, another letter.
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 32);
    else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) u = static_cast<unsigned char>(u - 32);
    else if (u == 0x9A || u == 0x9C || u == 0x9E) u = static_cast<unsigned char>(u - 16);
    else if (u == 0xFF) u = 0x9F;
    c = static_cast<char>(u);
  }
  return out;
}

}  // namespace qs
