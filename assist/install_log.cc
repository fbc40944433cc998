#include "assist/install_log.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "assist/texts.h"
#include "common/cp1252.h"
#include "common/text.h"

namespace qs {

namespace {

// A UTF-8 byte order mark opens the file, so that older Windows editors read
// the accents right.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// "2026-12-16 08:22:16", with `separator` between the time's numbers.
Text FormatLocalTime(const LocalTime& t, const char* separator) {
  auto two = [](int n) { return PadNumberLeft(n, 2, "0"); };
  return PadNumberLeft(t.year, 4, "0") + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) + separator +
         two(t.minute) + separator + two(t.second);
}

// The file's name without its folder.
Text FilePart(const Text& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == Text::npos ? path : path.substr(cut + 1);
}

// `folder`\`name`, or `name` with " (2)", " (3)", ... before ".log" while a
// file of that name exists.
Text FreeLogPath(FileSystem& fs, const Text& folder, const Text& name) {
  // `name` must end in a four-character extension, as the names from DefaultLogName do.
  const Text stem = name.substr(0, name.size() - 4);  // without ".log"
  Text path = JoinPath(folder, name);
  // A folder of that name counts as taken too, since no file can be created in its place. With
  // "Setup x.log" taken, the next try is "Setup x (2).log".
  for (int n = 2; (fs.FileExists(path) || fs.DirExists(path)) && n < 1000; ++n) {
    path = JoinPath(folder, stem + " (" + std::to_string(n) + ").log");
  }
  return path;
}

class DroppedLog final : public StepLog {
 public:
  void Line(const Text&) override {}
  void Failure(const StepFailure&) override {}
};

}  // namespace

void LogLine(StepLog& log, std::string_view pattern, std::initializer_list<std::string_view> values) {
  log.Line(FillPlaceholders(pattern, values));
}

StepLog& NoStepLog() {
  static DroppedLog log;
  return log;
}

LocalTime LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
#ifdef _WIN32
  localtime_s(&parts, &now);
#else
  localtime_r(&now, &parts);
#endif
  // std::tm counts years from 1900 and months from 0: December 2026 arrives as 126 and 11.
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

Text FormatTimestamp(const LocalTime& t) {
  return FormatLocalTime(t, ":");
}

Text DefaultLogName(const Text& system_name, const LocalTime& t) {
  const Text when = FormatLocalTime(t, ".");
  Text system;
  for (char c : system_name) {
    auto u = static_cast<unsigned char>(c);
    bool refused = u < 0x20 || Text("<>:\"/\\|?*").find(c) != Text::npos;
    system += refused ? '_' : c;
  }
  // Trimmed after the replacement, so a name of blanks alone counts as no name and adds no extra
  // blank before the date.
  system = TrimSpaces(system);
  return "Setup " + (system.empty() ? Text() : system + " ") + when + ".log";
}

bool IsLogCopyName(const Text& file_name) {
  const Text name = WindowsUpperCase(file_name);
  // Only the two ends are compared, so the numbered names from FreeLogPath match as well.
  return name.starts_with("SETUP ") && name.ends_with(".LOG");
}

InstallLog::InstallLog(FileSystem& fs, Clock clock) : fs_(fs), clock_(std::move(clock)) {}

bool InstallLog::Start(const Text& file) { return Open(file, clock_()); }

bool InstallLog::StartInFolder(const Text& folder) {
  // One reading of the clock serves both the name and started_at_, so a later rename keeps the
  // same time.
  LocalTime now = clock_();
  if (!Open(FreeLogPath(fs_, folder, DefaultLogName("", now)), now)) return false;
  // Must follow Open, which clears the flag.
  default_name_ = true;
  return true;
}

bool InstallLog::Open(const Text& file, const LocalTime& now) {
  held_.reset();
  started_at_ = now;
  started_ = false;
  complete_ = true;
  default_name_ = false;
  path_ = file;
  OpenResult out = fs_.Create(file);
  if (!out) return false;
  bool ok = out->Write(kByteOrderMark, 3).ok();
  ok = out->Close() && ok;
  started_ = true;
  complete_ = ok;
  return true;
}

void InstallLog::NameAfterSystem(const Text& system_name) {
  if (!started_ || !default_name_) return;
  Text wanted = DefaultLogName(system_name, started_at_);
  // With nothing to change the flag stays set, so a later call with another name can still rename.
  if (wanted == FilePart(path_)) return;
  Text renamed = FreeLogPath(fs_, DirPart(path_), wanted);
  if (fs_.ReplaceFile(path_, renamed)) path_ = renamed;
  default_name_ = false;
}

void InstallLog::HoldOpen(bool held) {
  if (held_ && !held_->Close()) complete_ = false;
  held_ = held && started_ ? fs_.OpenAppend(path_).Take() : nullptr;
}

bool InstallLog::Append(const std::string& bytes) {
  if (!started_) return false;
  if (held_) {
    const int64_t before = held_->Position();
    if (held_->Write(bytes.data(), bytes.size())) return true;
    // Part of it written: the line is broken in the log.
    if (held_->Position() != before) complete_ = false;
    // Written as any other line: the file opened again, or started again.
    held_.reset();
  }
  OpenResult out = fs_.OpenWrite(path_);
  std::string text = bytes;
  if (!out && !fs_.FileExists(path_)) {
    // Removed while the run goes on (a reinstallation empties the target
    // folder, where /LOG may point): started again, what it held is lost.
    out = fs_.Create(path_);
    text = kByteOrderMark + bytes;
    complete_ = false;
  }
  bool ok = out && out->SeekEnd() && out->Write(text.data(), text.size());
  if (out) ok = out->Close() && ok;
  if (!ok) complete_ = false;
  return ok;
}

void InstallLog::Line(const Text& text) {
  Text clean = text;
  for (char& c : clean) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  Append(ToUtf8(FormatTimestamp(clock_()) + " " + clean) + "\r\n");
}

void InstallLog::Failure(const StepFailure& failure) {
  Text text = "ERRO " + StepName(failure.step) + ": ";
  if (!failure.subject.empty()) text += failure.subject + ": ";
  Line(text + failure.error);
}

void LogRunEnd(StepLog& log, const Text& result, ExitCode code) {
  LogLine(log, texts::kLogResult, {result});
  LogExitCode(log, code);
}

void LogExitCode(StepLog& log, ExitCode code) {
  LogLine(log, texts::kLogExitCode, {std::to_string(static_cast<int>(code))});
}

void InstallLog::Finish(const InstallOutcome& outcome) {
  LogRunEnd(*this, outcome.ResultMeaning(), outcome.exit_code());
}

bool InstallLog::CopyInto(const Text& folder) {
  if (!started_) return false;
  // The copy is made beside its place and moved there when complete: an
  // earlier copy survives a failure, and a log that already is in `folder`
  // is replaced by its own contents instead of being emptied by the copy.
  const Text copy_path = JoinPath(folder, FilePart(path_));
  const Text fresh = copy_path + ".new";
  bool ok = false;
  if (OpenResult in = fs_.OpenRead(path_, Share::kReadWrite)) {
    if (OpenResult out = CreateFresh(fs_, fresh)) {
      ok = true;
      char buf[16384];
      for (int64_t got; ok && (got = in->Read(buf, sizeof buf)) != 0;) {
        ok = got > 0 && out->Write(buf, static_cast<size_t>(got));
      }
      ok = out->Close() && ok;
      in.reset();
      ok = ok && fs_.ReplaceFile(fresh, copy_path);
      if (!ok) fs_.RemoveFile(fresh);
    }
  }
  if (!ok) Line(FillPlaceholders(texts::kLogNotCopied, {copy_path}));
  return ok;
}

}  // namespace qs
