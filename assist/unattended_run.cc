#include "assist/unattended_run.h"

#include <exception>

#include "assist/record.h"
#include "assist/run_mode.h"
#include "assist/texts.h"

namespace qs {

UnattendedView::UnattendedView(const CommandLineOptions& options, StepLog& log, ProgressDisplay* display)
    : options_(options), log_(log), display_(display) {}

bool UnattendedView::AskConfirmation(const Text& text, const Text& caption) {
  // A question without a name has no answer given on the command line: the
  // safe answer is no.
  LogLine(log_, texts::kLogUnasked, {caption, text, texts::kAnswerNo});
  return false;
}

bool UnattendedView::Ask(Question question, const Text& text, const Text& caption) {
  const bool answer = UnaskedAnswer(question, options_);
  LogLine(log_, texts::kLogUnasked, {caption, text, answer ? texts::kAnswerYes : texts::kAnswerNo});
  return answer;
}

void UnattendedView::ShowInformation(const Text& text) { LogLine(log_, texts::kLogMessage, {text}); }

void UnattendedView::ShowPlainMessage(const Text& text) { LogLine(log_, texts::kLogMessage, {text}); }

void UnattendedView::ShowOccurrence(const Text& text) {
  if (display_ == nullptr) return;
  display_->SetStatus(text);
  ProcessMessages();
}

void UnattendedView::ProcessMessages() {
  if (display_ == nullptr || display_->ProcessMessages()) return;
  // "Cancelar" in the progress window: nobody is asked, the press is the
  // answer, as the window going away: the installation takes back what it
  // did and ends the run.
  if (!cancelled_) log_.Line(texts::kLogCancelledInProgressWindow);
  cancelled_ = true;
}

void UnattendedView::ShowProgress(int64_t done, int64_t total) {
  if (display_ != nullptr) display_->SetProgress(done, total);
}

void UnattendedView::SetCaption(const Text& caption) {
  if (display_ != nullptr) display_->SetCaption(caption);
}

void UnattendedView::SetText(WizardText control, const Text& text) {
  if (control == WizardText::kCompanyName) record_company_ = text;
}

Text UnattendedView::CompanyNameText() { return CompanyName(options_, record_company_); }

void UnattendedView::CloseWindow() {}

ExitCode RunUnattended(WizardController& controller, FileSystem& fs,
                       const CommandLineOptions& options, const Text& program_folder) {
  InstallOutcome& outcome = controller.outcome;
  const Text source = options.source.empty() ? program_folder : options.source;
  const Text record_path = JoinPath(source, kRecordFileName);
  try {
    controller.Start(source);
    if (options.company.empty() && fs.FileExists(record_path)) {
      // The company name must be known before anything is changed: from the
      // set's record, when it has one. A record that cannot be read is
      // page 1's to report.
      try {
        Status read;
        const Text record = ReadConfigRecord(fs, record_path, &read);
        if (read && CompanyName(options, Columns(record, RecordColumns::kCompanyFirst, RecordColumns::kCompanyLast))
                .empty()) {
          outcome.Failed(InstallStep::kCommandLine, "/COMPANY", texts::kMissingCompany);
          return outcome.exit_code();
        }
      } catch (const RecordError&) {
      }
    }
    const PageResult set_page = controller.OnNext();
    if (set_page.ends()) return set_page.exit_code;
    if (set_page.kind == PageResult::Kind::kStay) {
      // Page 1 refused the set: no or an invalid SYSARQ.DB.
      outcome.Failed(InstallStep::kReadRecord, record_path, set_page.refusal);
      return outcome.exit_code();
    }
    const PageResult company = controller.OnNext();
    if (company.ends()) return company.exit_code;
    // Page 2 refused the company name.
    outcome.Failed(InstallStep::kCommandLine, "/COMPANY", company.refusal);
    return outcome.exit_code();
  } catch (const std::exception& e) {
    outcome.Failed(outcome.changes_started() ? InstallStep::kRestoreArchive : InstallStep::kReadRecord, Text(),
                   e.what());
    return outcome.exit_code();
  }
}

}  // namespace qs
