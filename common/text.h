// Text helpers of the installer.
//
// A Text is a string of single-byte Windows-1252 characters; positions in the
// design are 1-based, here they are ordinary std::string offsets. A blank is the
// space character (32) only: tabs, line breaks and the non-breaking space (160)
// are ordinary characters. Every routine returns a new text and keeps no state.
#ifndef QS_COMMON_TEXT_H_
#define QS_COMMON_TEXT_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qs {

using Text = std::string;

// Removes leading blanks. Lengths are counted in 16 bits, as in the stored
// format: only the first 65,535 characters are looked at.
Text TrimLeftSpaces(const Text& text);
// Removes trailing blanks; the same 16-bit limit applies.
Text TrimRightSpaces(const Text& text);
// TrimRightSpaces(TrimLeftSpaces(text)).
Text TrimSpaces(const Text& text);
// Appends copies of `fill` until the text is at least `length` long. Never
// shortens; with a fill of several characters the result may pass `length`.
// An empty fill leaves the text unchanged (it could never reach the length).
Text PadRight(const Text& text, int32_t length, const Text& fill);
// The decimal form of `number` with copies of `fill` put in front until it is
// at least `width` long (the fill goes in front of a minus sign).
Text PadNumberLeft(int32_t number, int32_t width, const Text& fill);
// `text` repeated `count` times; empty for a count of 0 or less.
Text RepeatText(const Text& text, int32_t count);
// `n` blanks.
Text Spaces(int32_t n);

// Columns a..b (1-based, inclusive) of `text`: as many of them as the text has;
// a text shorter than `a` gives an empty one. Nothing is padded.
Text Columns(const Text& text, size_t a, size_t b);

// `pattern` with each "%1" to "%9" replaced by values[0] to values[8]: a
// message of the message table, whole, with the values it names. A
// placeholder without a value, and "%" followed by anything else, stay as
// written; the values are put in as they are (a "%1" in one stays). Views,
// so that a call builds no text but the result.
Text FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> values);

// The text's letters in upper case as Windows compares file names in
// Windows-1252 (a-z, the accented letters, š œ ž ÿ): two names with the same
// result name one file there.
Text WindowsUpperCase(const Text& text);

}  // namespace qs

#endif  // QS_COMMON_TEXT_H_
