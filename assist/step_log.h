// What the wizard and the installation sequence write to the run's log: one
// line per step. The steps hold only this interface; the log behind it is the
// file of assist/install_log.h, or nothing at all (NoStepLog).
#ifndef QS_ASSIST_STEP_LOG_H_
#define QS_ASSIST_STEP_LOG_H_

#include <initializer_list>
#include <string_view>

#include "assist/outcome.h"
#include "common/text.h"

namespace qs {

class StepLog {
 public:
  virtual ~StepLog() = default;
  // One line; `text` is Windows-1252.
  virtual void Line(const Text& text) = 0;
  // A failed step: "ERRO <step name>: <subject>: <error>".
  virtual void Failure(const StepFailure& failure) = 0;
  // The record has been read: the log may take the system's name.
  virtual void SystemKnown(const Text& system_name) { (void)system_name; }
  // The log's file, which the closing message names; empty without one.
  virtual Text FilePath() const { return Text(); }
  // With `held`, the lines that follow go to the log's file held open (many
  // lines in a row: the files of a restore); without it, as before.
  virtual void HoldOpen(bool held) { (void)held; }
};

// Holds a log's file open for its scope (StepLog::HoldOpen).
class HeldLog {
 public:
  explicit HeldLog(StepLog& log) : log_(log) { log_.HoldOpen(true); }
  ~HeldLog() { log_.HoldOpen(false); }
  HeldLog(const HeldLog&) = delete;
  HeldLog& operator=(const HeldLog&) = delete;

 private:
  StepLog& log_;
};

// One line of `log`: `pattern`, a text of the message table, with its values
// in place of "%1" ... (FillPlaceholders).
void LogLine(StepLog& log, std::string_view pattern, std::initializer_list<std::string_view> values);

// A log that drops every line.
StepLog& NoStepLog();

}  // namespace qs

#endif  // QS_ASSIST_STEP_LOG_H_
