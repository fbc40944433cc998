#include "tools/sysarq/sysarq.h"

#include <algorithm>
#include <map>

#include "assist/record.h"
#include "assist/wizard.h"

namespace qs::sysarq {

namespace {

const char kUsageText[] =
    "usage: sysarq show FILE\n"
    "       sysarq make FILE --system NAME --company NAME --title TEXT --serial NUMBER [--field141 C]\n"
    "       sysarq scramble   < plain > scrambled\n"
    "       sysarq unscramble < scrambled > plain\n";

struct Field {
  const char* option;
  size_t width;  // the column's width; a longer value does not fit the record
};
// Make uses this table to recognise options, to limit their widths and to find missing ones. The
// order decides which missing option is named first: with none given, it is --system.
constexpr Field kFields[] = {
    {"--system", 10}, {"--company", 40}, {"--title", 40}, {"--serial", 11}, {"--field141", 1}};

// Returns the exit code so that callers can report and leave in one statement. An empty `why`
// prints the usage text alone.
int Usage(Io& io, const Text& why) {
  if (!why.empty()) io.err += "sysarq: " + why + "\n";
  io.err += kUsageText;
  return kUsage;
}

int Show(FileSystem& fs, const Text& path, Io& io) {
  if (!fs.FileExists(path)) {
    io.err += "sysarq: cannot open " + path + "\n";
    return kBadInput;
  }
  Text plain;
  Status read;
  try {
    plain = ReadConfigRecord(fs, path, &read);
  } catch (const RecordError& e) {
    io.err += "sysarq: " + path + ": " + e.what() + "\n";
    return kBadInput;
  }
  if (!read) {
    io.err += "sysarq: cannot read " + path + (read.text().empty() ? Text() : ": " + read.text()) + "\n";
    return kBadInput;
  }
  using C = RecordColumns;
  io.out += "system name:   [" + TrimSpaces(Columns(plain, C::kSystemFirst, C::kSystemLast)) + "]\n";
  io.out += "company name:  [" + TrimRightSpaces(Columns(plain, C::kCompanyFirst, C::kCompanyLast)) + "]\n";
  io.out += "title:         [" + Columns(plain, C::kTitleFirst, C::kTitleLast) + "]\n";
  io.out += "serial number: [" + Columns(plain, C::kSerialFirst, C::kSerialLast) + "]\n";
  io.out += "column 141:    [" + Columns(plain, C::kField141, C::kField141) + "]\n";
  io.out += "length:        " + std::to_string(plain.size()) + "\n";
  if (plain.empty()) {
    io.err += "sysarq: " + path + ": the record is empty\n";
    return kBadInput;
  }
  return kOk;
}

int Make(FileSystem& fs, const std::vector<Text>& args, Io& io) {
  std::map<Text, Text> values = {{"--field141", "0"}};
  for (size_t i = 2; i < args.size(); i += 2) {
    const Field* field = nullptr;
    for (const Field& f : kFields) {
      if (args[i] == f.option) field = &f;
    }
    if (field == nullptr) return Usage(io, "unknown option " + args[i]);
    if (i + 1 >= args.size()) return Usage(io, args[i] + " needs a value");
    const Text& value = args[i + 1];
    if (std::find(io.unfit_args.begin(), io.unfit_args.end(), i + 1) != io.unfit_args.end()) {
      io.err += "sysarq: " + args[i] + " holds characters that Windows-1252 cannot\n";
      return kBadInput;
    }
    for (char c : value) {
      auto u = static_cast<unsigned char>(c);
      if (u < 32 || u == 127) {
        io.err += "sysarq: " + args[i] + " holds a control character (a line break, a tab, ...)\n";
        return kBadInput;
      }
    }
    // Scrambled twice, this character comes back as another: refused, not changed.
    if (FindUnrecordable(value) != Text::npos) {
      io.err += "sysarq: " + args[i] + " \"" + value + "\" holds \"" + Text(1, UnrecordableCharacter()) +
                "\", which the record cannot hold\n";
      return kBadInput;
    }
    if (value.size() > field->width) {
      io.err += "sysarq: " + args[i] + " \"" + value + "\" has " + std::to_string(value.size()) +
                " characters; the column holds " + std::to_string(field->width) + "\n";
      return kBadInput;
    }
    values[args[i]] = value;
  }
  for (const Field& f : kFields) {
    if (!values.count(f.option)) return Usage(io, Text("missing ") + f.option);
  }
  if (TrimSpaces(values["--system"]).empty()) {
    io.err += "sysarq: --system must not be blank\n";
    return kBadInput;
  }
  // The wizard takes the name without blanks around it and makes a folder of it.
  if (!IsUsableSystemName(TrimSpaces(values["--system"]))) {
    io.err += "sysarq: --system \"" + values["--system"] +
              "\" cannot name a folder: no \\ / : * ? \" < > |, no \"..\", not a device name such as CON\n";
    return kBadInput;
  }
  if (values["--serial"].size() != 11) {
    io.err += "sysarq: --serial \"" + values["--serial"] + "\" has " + std::to_string(values["--serial"].size()) +
              " characters; the serial number has 11\n";
    return kBadInput;
  }
  if (values["--field141"].size() != 1) {
    io.err += "sysarq: --field141 takes exactly one character\n";
    return kBadInput;
  }
  Text plain = PadRight(values["--system"], 10, " ") + Spaces(15) + PadRight(values["--company"], 40, " ") +
               PadRight(values["--title"], 40, " ") + Spaces(20) + PadRight(values["--serial"], 11, " ") +
               Spaces(4) + values["--field141"];
  const Text& path = args[1];
  Status created;
  try {
    created = WriteConfigRecord(fs, path, ScrambleText(plain));
  } catch (const std::exception& e) {
    io.err += Text("sysarq: ") + e.what() + "\n";
    return kBadInput;
  }
  if (!created) {
    io.err += "sysarq: cannot create " + path + "\n";
    return kBadInput;
  }
  return kOk;
}

// Scrambles (or unscrambles: the same) standard input byte by byte as it
// comes. A line (up to CR or LF) longer than the record's limit is refused.
int Filter(std::FILE* in, Io& io) {
  char buf[1 << 15];  // below the record's limit, so ScrambleText takes any chunk
  static_assert(sizeof buf <= kMaxRecordText);
  // Kept across chunks, so a line spread over several reads is still measured whole.
  size_t line = 0;
  int64_t line_number = 1;
  for (;;) {
    size_t got = std::fread(buf, 1, sizeof buf, in);
    for (size_t i = 0; i < got; ++i) {
      // CR and LF both restart the length, but only LF counts a line, so a CR LF pair counts once.
      if (buf[i] == '\r' || buf[i] == '\n') {
        if (buf[i] == '\n') ++line_number;
        line = 0;
      } else if (++line > kMaxRecordText) {
        io.err += "sysarq: line " + std::to_string(line_number) + " is longer than 65,535 characters\n";
        return kBadInput;
      }
    }
    if (got > 0) {
      Text scrambled = ScrambleText(Text(buf, got));  // byte by byte: chunking changes nothing
      if (io.out_stream != nullptr) {
        if (std::fwrite(scrambled.data(), 1, scrambled.size(), io.out_stream) != scrambled.size()) {
          io.err += "sysarq: cannot write standard output\n";
          return kBadInput;
        }
      } else {
        io.out += scrambled;
      }
    }
    // fread returns less than asked only at the end of input or on an error; ferror below tells
    // which.
    if (got < sizeof buf) break;
  }
  if (std::ferror(in)) {
    io.err += "sysarq: cannot read standard input\n";
    return kBadInput;
  }
  return kOk;
}

}  // namespace

int Run(FileSystem& fs, const std::vector<Text>& args, std::FILE* in, Io& io) {
  if (args.empty()) return Usage(io, "");
  const Text& cmd = args[0];
  // Checked before the file is touched, because the converted name has '?' in place of the lost
  // characters and would mean another file.
  if ((cmd == "show" || cmd == "make") && args.size() > 1 &&
      std::find(io.unfit_args.begin(), io.unfit_args.end(), size_t{1}) != io.unfit_args.end()) {
    io.err += "sysarq: the file name holds characters that Windows-1252 cannot\n";
    return kBadInput;
  }
  if (cmd == "show") {
    if (args.size() != 2) return Usage(io, "show takes one FILE");
    return Show(fs, args[1], io);
  }
  if (cmd == "make") {
    // A leading "--" means FILE was left out, as in "make --system X"; otherwise the option would
    // become the file name.
    if (args.size() < 2 || args[1].starts_with("--")) return Usage(io, "make needs a FILE");
    return Make(fs, args, io);
  }
  if (cmd == "scramble" || cmd == "unscramble") {
    if (args.size() != 1) return Usage(io, cmd + " takes no arguments");
    return Filter(in, io);
  }
  // Requested help goes to standard output and succeeds, while Usage writes to the error text and
  // returns kUsage.
  if (cmd == "-h" || cmd == "--help" || cmd == "help") {
    io.out += kUsageText;
    return kOk;
  }
  return Usage(io, "unknown command " + cmd);
}

}  // namespace qs::sysarq
