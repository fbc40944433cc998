#include "assist/unattended.h"

namespace qs {

bool ShowsWizardPages(const CommandLineOptions& options) { return options.mode == UiMode::kInteractive; }

bool ShowsProgressWindow(const CommandLineOptions& options) { return options.mode == UiMode::kSilent; }

bool ShowsMessageBoxes(const CommandLineOptions& options) {
  return options.mode != UiMode::kVerySilent && !options.suppress_message_boxes;
}

bool AsksQuestions(const CommandLineOptions& options) {
  return options.mode == UiMode::kInteractive && !options.suppress_message_boxes;
}

bool UnaskedAnswer(Question question, const CommandLineOptions& options) {
  switch (question) {
    case Question::kReinstall: return options.reinstall;
    case Question::kNextDisk: return false;
    case Question::kDiskOneAgain: return false;
    case Question::kAbandon: return true;
  }
  return false;
}

Text CompanyName(const CommandLineOptions& options, const Text& record_company) {
  if (!options.company.empty()) return options.company;
  return TrimRightSpaces(record_company);
}

bool ShowsHelp(const CommandLineOptions& options) { return ShowsMessageBoxes(options); }

ExitCode HelpExitCode(const CommandLineOptions& options) {
  return ShowsHelp(options) ? ExitCode::kSuccess : ExitCode::kCouldNotStart;
}

}  // namespace qs
