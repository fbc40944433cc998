/*
 * Turns parsed command-line options into the decisions a run depends on: what may be shown or
 * asked, which answer replaces an unasked question, and which company name applies. The functions
 * keep no state and leave the options unchanged, so they can be called in any order.
 * UnattendedView and the uninstaller take their answers from here, and SwitchNotes words the given
 * switches as Portuguese sentences.
 */
#include "assist/unattended.h"

namespace qs {

bool ShowsWizardPages(const CommandLineOptions& options) { return options.mode == UiMode::kInteractive; }

bool ShowsProgressWindow(const CommandLineOptions& options) { return options.mode == UiMode::kSilent; }

bool ShowsMessageBoxes(const CommandLineOptions& options) {
  return options.mode != UiMode::kVerySilent && !options.suppress_message_boxes;
}

// Stricter than ShowsMessageBoxes: a kSilent run may still show a message box, yet it asks
// nothing.
bool AsksQuestions(const CommandLineOptions& options) {
  return options.mode == UiMode::kInteractive && !options.suppress_message_boxes;
}

// Only kReinstall depends on the options; the other answers are fixed, and a value outside the
// four cases counts as no.
bool UnaskedAnswer(Question question, const CommandLineOptions& options) {
  switch (question) {
    case Question::kReinstall: return options.reinstall;
    case Question::kNextDisk: return false;
    case Question::kDiskOneAgain: return false;
    case Question::kAbandon: return true;
  }
  return false;
}

// The command line wins over the record. A record name of spaces alone comes back empty, which
// RunUnattended treats as a missing company.
Text CompanyName(const CommandLineOptions& options, const Text& record_company) {
  if (!options.company.empty()) return options.company;
  return TrimRightSpaces(record_company);
}

bool ShowsHelp(const CommandLineOptions& options) { return ShowsMessageBoxes(options); }

// Help that cannot be shown counts as a failed start, as with kVerySilent.
ExitCode HelpExitCode(const CommandLineOptions& options) {
  return ShowsHelp(options) ? ExitCode::kSuccess : ExitCode::kCouldNotStart;
}

bool AllowsCancel(const CommandLineOptions& options) { return !options.no_cancel; }

namespace {

// "pt", "pt-BR", "pt_BR", "portuguese", "brazilianportuguese", in any case.
bool IsPortuguese(const Text& language) {
  Text folded = language;
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // rfind at position 0 is a prefix test, so "pt_br" matches but "ptx" does not. "PORTUGU" stops
  // before the letter that may carry an accent.
  return folded == "PT" || folded.rfind("PT-", 0) == 0 || folded.rfind("PT_", 0) == 0 ||
         folded.find("PORTUGU") != Text::npos;
}

}  // namespace

std::vector<Text> SwitchNotes(const CommandLineOptions& options) {
  std::vector<Text> notes;
  // A hex escape swallows every hex digit after it, so following text that begins with 0-9 or a-f
  // needs a split literal.
  const Text taken = "Op\xE7\xE3o ";
  if (options.no_restart) notes.push_back(taken + "/NORESTART: nada nesta instala\xE7\xE3o reinicia o Windows");
  if (options.no_startup_prompt) notes.push_back(taken + "/SP-: n\xE3o h\xE1 pergunta inicial");
  if (options.no_cancel) notes.push_back(taken + "/NOCANCEL: a instala\xE7\xE3o em andamento n\xE3o pode ser cancelada");
  switch (options.close_applications) {
    case CloseApplications::kDefault: break;
    case CloseApplications::kClose:
      notes.push_back(taken + "/CLOSEAPPLICATIONS: os programas do sistema abertos ser\xE3o fechados");
      break;
    case CloseApplications::kNoClose:
      notes.push_back(taken + "/NOCLOSEAPPLICATIONS: com programas do sistema abertos a instala\xE7\xE3o termina "
                              "sem alterar nada");
      break;
    case CloseApplications::kForce:
      notes.push_back(taken + "/FORCECLOSEAPPLICATIONS: os programas do sistema que n\xE3o se fecharem ser\xE3o "
                              "encerrados");
      break;
  }
  if (options.restart_applications_given) {
    notes.push_back(taken + "/RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS: os programas fechados n\xE3o s\xE3o "
                            "reabertos; o log os nomeia");
  }
  if (!options.language.empty()) {
    notes.push_back(taken + "/LANG=" + options.language +
                    (IsPortuguese(options.language) ? Text(": portugu\xEAs")
                                                    : Text(": idioma n\xE3o dispon\xEDvel, ignorado; a instala\xE7\xE3o "
                                                           "segue em portugu\xEAs")));
  }
  return notes;
}

}  // namespace qs
