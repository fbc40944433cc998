/*
 * Works out how a run behaves from its CommandLineOptions alone. The functions keep no state, so
 * the order of calls does not matter. The three help functions all rest on ShowsMessageBoxes, so
 * the box, the exit code and the log line agree.
 */
#include "assist/run_mode.h"

#include "assist/texts.h"

namespace qs {

bool ShowsWizardPages(const CommandLineOptions& options) { return options.mode == UiMode::kInteractive; }

bool ShowsProgressWindow(const CommandLineOptions& options) { return options.mode == UiMode::kSilent; }

// Silent mode alone still shows boxes, although AsksQuestions is already false there: errors are
// told but nothing is asked.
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
  // Reached only by a value that no case above names; it gets a no.
  return false;
}

Text CompanyName(const CommandLineOptions& options, const Text& record_company) {
  // The option is returned as typed, blanks included; only the record's padded column is trimmed,
  // so an all-blank column comes out empty.
  if (!options.company.empty()) return options.company;
  return TrimRightSpaces(record_company);
}

bool ShowsHelp(const CommandLineOptions& options) { return ShowsMessageBoxes(options); }

ExitCode HelpExitCode(const CommandLineOptions& options) {
  return ShowsHelp(options) ? ExitCode::kSuccess : ExitCode::kCouldNotStart;
}

Text HelpLogLine(const CommandLineOptions& options) {
  return ShowsHelp(options) ? texts::kLogHelpShown : texts::kLogHelpNotShown;
}

bool AllowsCancel(const CommandLineOptions& options) { return !options.no_cancel; }

namespace {

// "pt", "pt-BR", "pt_BR", "portuguese", "brazilianportuguese", in any case.
bool IsPortuguese(const Text& language) {
  const Text folded = WindowsUpperCase(language);
  // The literals must stay in upper case because they are compared with the folded text. rfind at
  // position 0 is a prefix test: "pt-BR" passes, "ptx" does not.
  return folded == "PT" || folded.rfind("PT-", 0) == 0 || folded.rfind("PT_", 0) == 0 ||
         folded.find("PORTUGU") != Text::npos;
}

}  // namespace

std::vector<Text> SwitchNotes(const CommandLineOptions& options) {
  using C = CloseApplications;
  // The order of the rows is the order of the log lines. The three close_applications rows test
  // one value, so at most one of them is given.
  const struct {
    bool given;
    const char* note;
  } notes[] = {
      {options.no_restart, texts::kNoteNoRestart},
      {options.no_startup_prompt, texts::kNoteNoStartupPrompt},
      {options.no_cancel, texts::kNoteNoCancel},
      {options.close_applications == C::kClose, texts::kNoteCloseApplications},
      {options.close_applications == C::kNoClose, texts::kNoteNoCloseApplications},
      {options.close_applications == C::kForce, texts::kNoteForceCloseApplications},
      {options.restart_applications_given, texts::kNoteRestartApplications},
  };
  std::vector<Text> lines;
  for (const auto& n : notes) {
    if (n.given) lines.push_back(n.note);
  }
  if (!options.language.empty()) {
    lines.push_back(FillPlaceholders(IsPortuguese(options.language) ? texts::kNoteLanguage : texts::kNoteOtherLanguage,
                                     {options.language}));
  }
  return lines;
}

}  // namespace qs
