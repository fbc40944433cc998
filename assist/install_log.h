// The installation's log: one UTF-8 line per step, each with its time.
//
// The log is always written, also when the run fails or is cancelled: every
// line goes to the file as soon as it is made (the file is opened, appended
// to and closed again, so a crash loses nothing written before it and other
// programs can read the log while the installer runs). A line that cannot be
// written does not stop the installation; complete() tells afterwards. A
// log file removed while the run goes on is started again. While the log is
// held open (HoldOpen: the many lines of a restore), each line goes straight
// to the system through one handle that others may read through meanwhile;
// a line that cannot be written that way is written as any other.
// The log goes through the FileSystem it is given, which must outlive it; it
// never shows anything.
#ifndef QS_ASSIST_INSTALL_LOG_H_
#define QS_ASSIST_INSTALL_LOG_H_

#include <functional>

#include "assist/outcome.h"
#include "assist/step_log.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// A local date and time to the second.
struct LocalTime {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
using Clock = std::function<LocalTime()>;
// The machine's local time.
LocalTime LocalTimeNow();

// "2026-12-16 08:22:16".
Text FormatTimestamp(const LocalTime& t);
// "Setup SISCOM 2026-12-16 08.22.16.log"; "Setup 2026-12-16 08.22.16.log"
// while the system is not known. Characters that Windows refuses in a file
// name are replaced by "_".
Text DefaultLogName(const Text& system_name, const LocalTime& t);
// Whether `file_name` is a log's name as DefaultLogName gives it ("Setup
// *.log", in any case): the copies that installations leave in the target.
bool IsLogCopyName(const Text& file_name);

// A run's last lines: "Resultado: <result>", then "Código de saída: <code>".
void LogRunEnd(StepLog& log, const Text& result, ExitCode code);
// The exit code's line alone, for a run that ends before it has a result to
// tell (a bad command line, the help).
void LogExitCode(StepLog& log, ExitCode code);

class InstallLog final : public StepLog {
 public:
  InstallLog(FileSystem& fs, Clock clock);
  InstallLog(const InstallLog&) = delete;
  InstallLog& operator=(const InstallLog&) = delete;

  // Starts the log in `file`, emptying a file that is there. False when the
  // file cannot be created (a missing folder, a read-only medium): the log
  // then writes nothing.
  bool Start(const Text& file);
  // Starts the log in `folder` (the user's temporary folder) under
  // DefaultLogName(""): " (2)", " (3)", ... are added before ".log" while a
  // file or folder of that name exists. Later NameAfterSystem renames it.
  bool StartInFolder(const Text& folder);
  // Once the system is known, a log started in a folder takes the name
  // DefaultLogName(system, start time). A log started in a named file keeps
  // its name, and so does a log whose rename fails.
  void NameAfterSystem(const Text& system_name);

  // Appends "<timestamp> <text>" and CR LF. `text` is Windows-1252; control
  // characters in it (line breaks of a multi-line message) become blanks,
  // so each call gives exactly one line.
  void Line(const Text& text) override;
  // "<timestamp> ERRO <step name>: <subject>: <error>".
  void Failure(const StepFailure& failure) override;
  Text FilePath() const override { return path_; }
  void HoldOpen(bool held) override;
  // The last lines: the outcome and the exit code.
  void Finish(const InstallOutcome& outcome);
  // Copies the log as it is now into `folder` under the same file name (the
  // target folder at the end of the installation), replacing an earlier
  // copy only once the new one is complete. On failure a line saying so is
  // added to the log itself and false returned.
  bool CopyInto(const Text& folder);

  // The log's file; empty before Start.
  const Text& path() const { return path_; }
  // False once a line could not be written, or when the log never started.
  bool complete() const { return started_ && complete_; }

 private:
  bool Open(const Text& file, const LocalTime& now);
  bool Append(const std::string& bytes);

  FileSystem& fs_;
  Clock clock_;
  Text path_;
  std::unique_ptr<File> held_;  // while held open
  LocalTime started_at_;
  bool started_ = false;
  bool complete_ = true;
  bool default_name_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_INSTALL_LOG_H_
