#include "assist/run_mode.h"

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

Text HelpLogLine(const CommandLineOptions& options) {
  return ShowsHelp(options) ? "Ajuda (/?) mostrada; nada foi instalado"
                            : "Ajuda (/?) n\xE3o mostrada: /VERYSILENT e /SUPPRESSMSGBOXES n\xE3o mostram mensagens; "
                              "nada foi instalado";
}

bool AllowsCancel(const CommandLineOptions& options) { return !options.no_cancel; }

namespace {

// "pt", "pt-BR", "pt_BR", "portuguese", "brazilianportuguese", in any case.
bool IsPortuguese(const Text& language) {
  const Text folded = WindowsUpperCase(language);
  return folded == "PT" || folded.rfind("PT-", 0) == 0 || folded.rfind("PT_", 0) == 0 ||
         folded.find("PORTUGU") != Text::npos;
}

}  // namespace

std::vector<Text> SwitchNotes(const CommandLineOptions& options) {
  using C = CloseApplications;
  const struct {
    bool given;
    const char* note;
  } notes[] = {
      {options.no_restart, "/NORESTART: nada nesta instala\xE7\xE3o reinicia o Windows"},
      {options.no_startup_prompt, "/SP-: n\xE3o h\xE1 pergunta inicial"},
      {options.no_cancel, "/NOCANCEL: a instala\xE7\xE3o em andamento n\xE3o pode ser cancelada"},
      {options.close_applications == C::kClose, "/CLOSEAPPLICATIONS: programas abertos s\xE3o fechados"},
      {options.close_applications == C::kNoClose, "/NOCLOSEAPPLICATIONS: programas abertos encerram a instala\xE7\xE3o"},
      {options.close_applications == C::kForce, "/FORCECLOSEAPPLICATIONS: programas abertos s\xE3o fechados ou encerrados"},
      {options.restart_applications_given,
       "/RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS: programas fechados n\xE3o s\xE3o reabertos"},
  };
  std::vector<Text> lines;
  for (const auto& n : notes) {
    if (n.given) lines.push_back(Text("Op\xE7\xE3o ") + n.note);
  }
  if (!options.language.empty()) {
    lines.push_back("Op\xE7\xE3o /LANG=" + options.language +
                    (IsPortuguese(options.language) ? ": portugu\xEAs"
                                                    : ": idioma n\xE3o dispon\xEDvel, ignorado; a instala\xE7\xE3o "
                                                      "segue em portugu\xEAs"));
  }
  return lines;
}

}  // namespace qs
