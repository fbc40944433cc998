// The configuration record of SYSARQ.DB.
//
// One line of fixed-width columns, scrambled character by character with a
// fixed alphabet. Columns (1-based): 1-10 system name, 11-25 unused, 26-65
// company name, 66-105 system title, 106-125 unused, 126-136 serial number,
// 137-140 unused, 141 a one-character field carried through. Every program that
// reads or writes the file uses ScrambleAlphabet below.
#ifndef QS_ASSIST_RECORD_H_
#define QS_ASSIST_RECORD_H_

#include <functional>
#include <string_view>

#include "common/error.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// The record's file, in the installation set and in the installed system's folder.
inline constexpr char kRecordFileName[] = "SYSARQ.DB";

// 105 distinct Windows-1252 characters: the 52 unaccented letters, the ten
// digits, 26 accented Latin letters and 17 punctuation signs; no blank and no
// control character. Positions count from 1. A constant of the stored format.
extern const std::string_view ScrambleAlphabet;

// The alphabet's last character: scrambled twice it comes back as the 104th,
// so a record cannot hold it. Every value meant for a record is checked with
// FindUnrecordable and refused when it holds it, never changed.
char UnrecordableCharacter();
// The position of the first UnrecordableCharacter() in `value`, or npos.
size_t FindUnrecordable(const Text& value);

// Column positions of the record.
inline constexpr size_t kRecordLength = 141;
struct RecordColumns {
  static constexpr size_t kSystemFirst = 1, kSystemLast = 10;
  static constexpr size_t kCompanyFirst = 26, kCompanyLast = 65;
  static constexpr size_t kTitleFirst = 66, kTitleLast = 105;
  static constexpr size_t kSerialFirst = 126, kSerialLast = 136;
  static constexpr size_t kField141 = 141;
};

// The longest text the scrambler is defined for (its counters are 16-bit).
inline constexpr size_t kMaxRecordText = 65535;

// A record outside the format (a first line over 65,535 characters).
class RecordError : public Error {
 public:
  using Error::Error;
};

// Maps every character through the alphabet: position p goes to 105 - p, the
// last character (105) to the first. Characters outside the alphabet, the
// blank among them, stay. Scrambling and unscrambling are the same operation.
// Throws RecordError for a text over kMaxRecordText characters.
Text ScrambleText(const Text& text);

// The file's first line (up to the first CR, LF or Ctrl-Z, or the end),
// unscrambled. A file that cannot be opened or read gives an empty record,
// and its failure in `why` when given. Throws RecordError when the first
// line is longer than kMaxRecordText.
Text ReadConfigRecord(FileSystem& fs, const Text& path, Status* why = nullptr);

// Columns 1-140 of `previous` followed by column 141 of `source`. When
// `previous` is empty (no readable earlier record) the source record is
// returned unchanged: merging nothing would leave a one-character record.
Text MergeConfigRecord(const Text& previous, const Text& source);

// Columns 1-10 of `record`, 15 blanks, the company name padded to 40 with
// blanks, columns 66-141 of `record`; scrambled.
Text RebuildConfigRecord(const Text& record, const Text& company_name);

// Writing SYSARQ.DB: the scrambled record and CR LF, written whole beside its
// place and moved over it (a link under the name is replaced, never written
// through; a failure leaves an earlier file as it was).
enum class RecordWriteStep { kCreated, kWritten };
// Returns the failure when the file cannot be created or moved into place
// (nothing written). Throws Error with the program's text when writing or
// closing fails. `on_step` (may be empty) is called after the file is created and
// after the line is written, for the status line.
Status WriteConfigRecord(FileSystem& fs, const Text& path, const Text& scrambled,
                       const std::function<void(RecordWriteStep)>& on_step = {});

}  // namespace qs

#endif  // QS_ASSIST_RECORD_H_
