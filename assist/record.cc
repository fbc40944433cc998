#include "assist/record.h"

#include <array>
#include <cstring>

#include "assist/texts.h"

namespace qs {

// The order is part of the stored format: changing it makes every existing
// SYSARQ.DB unreadable. The last place, the one character that does not come
// back from scrambling twice, belongs to a sign that company names and titles
// do not carry; the hyphen ("... Ltda - ME") is outside the alphabet and kept
// as it is.
const std::string_view ScrambleAlphabet =
    "3\xEAtG\xC9gZ\xCAw\xD4USRW\xE1\xD3(m50KjPv\xC7" "9ni\xFCJT,\xE3" "Bu1!\xE9\xCDL\xD5sb\xC0.#\xFAXr\xC1" "2/D\xDA" "A7y=MC6)\xDC?8\xF4ol\xC3O@\xF3\xC2" "a*YF\xE2%\xE7h+p&N\xE0$EVkzHdf\xED" "4qx;\xF5QcIe|";

namespace {

constexpr size_t kAlphabetSize = 105;

// byte -> scrambled byte, built once from the alphabet.
std::array<unsigned char, 256> BuildTable() {
  std::array<unsigned char, 256> table{};
  for (size_t c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (size_t p = 1; p <= kAlphabetSize; ++p) {
    size_t q = kAlphabetSize - p;
    if (q == 0) q = 1;
    table[static_cast<unsigned char>(ScrambleAlphabet[p - 1])] =
        static_cast<unsigned char>(ScrambleAlphabet[q - 1]);
  }
  return table;
}

}  // namespace

char UnrecordableCharacter() { return ScrambleAlphabet.back(); }

size_t FindUnrecordable(const Text& value) { return value.find(UnrecordableCharacter()); }

Text ScrambleText(const Text& text) {
  if (text.size() > kMaxRecordText) {
    throw RecordError(texts::kRecordTextTooLong);
  }
  static const std::array<unsigned char, 256> table = BuildTable();
  Text out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    out[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
  }
  return out;
}

Text ReadConfigRecord(FileSystem& fs, const Text& path, Status* why) {
  OpenResult file = fs.OpenRead(path, Share::kDenyWrite);
  if (!file) {
    if (why) *why = file.status();
    return Text();
  }
  Text line;
  char buf[4096];
  for (;;) {
    int64_t got = file->Read(buf, sizeof buf, why);
    if (got < 0) return Text();  // an unreadable file reads as an empty record
    if (got == 0) break;
    const char* end = buf + got;
    const char* stop = buf;
    while (stop != end && *stop != '\r' && *stop != '\n' && *stop != '\x1A') ++stop;
    line.append(buf, static_cast<size_t>(stop - buf));
    if (line.size() > kMaxRecordText) break;  // ScrambleText refuses it below
    if (stop != end) break;
  }
  return ScrambleText(line);
}

Text MergeConfigRecord(const Text& previous, const Text& source) {
  if (previous.empty()) return source;
  return Columns(previous, 1, kRecordLength - 1) + Columns(source, kRecordLength, kRecordLength);
}

Text RebuildConfigRecord(const Text& record, const Text& company_name) {
  Text rebuilt = Columns(record, RecordColumns::kSystemFirst, RecordColumns::kSystemLast) + Spaces(15) +
                 PadRight(company_name, 40, " ") +
                 Columns(record, RecordColumns::kTitleFirst, RecordColumns::kField141);
  return ScrambleText(rebuilt);
}

Status WriteConfigRecord(FileSystem& fs, const Text& path, const Text& scrambled,
                         const std::function<void(RecordWriteStep)>& on_step) {
  const Text fresh = path + ".~new";
  OpenResult file = CreateFresh(fs, fresh);
  if (!file) return file.status();
  if (on_step) on_step(RecordWriteStep::kCreated);
  Text line = scrambled + "\r\n";
  auto fail = [&](const Text& what) {
    file.reset();
    fs.RemoveFile(fresh);
    throw Error(FillPlaceholders(what, {path}));
  };
  if (!file->Write(line.data(), line.size())) fail(texts::kRecordWriteError);
  if (on_step) on_step(RecordWriteStep::kWritten);
  // On the disk before it takes the name: a power cut leaves the earlier
  // record or this one whole.
  if (!file->Flush()) fail(texts::kRecordWriteError);
  if (!file->Close()) fail(texts::kRecordCloseError);
  file.reset();
  if (Status moved = fs.ReplaceFile(fresh, path); !moved) {
    fs.RemoveFile(fresh);
    return moved;
  }
  return Status();
}

}  // namespace qs
