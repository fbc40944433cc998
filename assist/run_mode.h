// What a run does without a person at the keyboard: which windows and
// message boxes it shows, the answer each question takes when nobody is
// asked, and where the company name comes from.
//
// Only decisions from CommandLineOptions; the wizard and the installation
// sequence act on them. Nothing here shows or changes anything.
#ifndef QS_ASSIST_RUN_MODE_H_
#define QS_ASSIST_RUN_MODE_H_

#include <vector>

#include "assist/command_line.h"
#include "assist/messages.h"
#include "assist/outcome.h"
#include "common/text.h"

namespace qs {

// The wizard's pages: only without /SILENT and /VERYSILENT.
bool ShowsWizardPages(const CommandLineOptions& options);
// The progress window of /SILENT (the wizard's pages show their own).
bool ShowsProgressWindow(const CommandLineOptions& options);
// Information and error boxes: not with /SUPPRESSMSGBOXES or /VERYSILENT
// (which shows no window at all).
bool ShowsMessageBoxes(const CommandLineOptions& options);
// Questions reach the user only in the interactive wizard with message boxes.
bool AsksQuestions(const CommandLineOptions& options);

// The answer a question (assist/messages.h) takes when AsksQuestions is false: /REINSTALL for a
// reinstallation; no for a disk (a missing volume is a failure, exit code 4,
// not a cancel); no wait for disk 1; yes to abandoning, the press of
// Cancelar in the progress window being the answer itself.
bool UnaskedAnswer(Question question, const CommandLineOptions& options);

// The company name for the record: /COMPANY when given, else the record's
// own (columns 26-65, blanks on the right removed). Empty when neither has
// one: the interactive wizard then asks on page 2, a silent run cannot start
// (StepFailure kCommandLine, texts::kMissingCompany).
Text CompanyName(const CommandLineOptions& options, const Text& record_company);
// "/?" or "/HELP": whether the help's message box is shown (as other
// message boxes: not with /VERYSILENT or /SUPPRESSMSGBOXES) and the exit
// code the run then ends with (0 after showing it, 1 when it was not shown).
bool ShowsHelp(const CommandLineOptions& options);
ExitCode HelpExitCode(const CommandLineOptions& options);
// The log's line for "/?": whether the help was shown; nothing is installed.
Text HelpLogLine(const CommandLineOptions& options);

// "/NOCANCEL": no "Cancelar" (nor the close box) once the installation runs.
bool AllowsCancel(const CommandLineOptions& options);

// The log's lines for the switches that deployment tools add: one for each
// given, saying what it does in this run (a /LANG= other than Portuguese is
// named and ignored).
std::vector<Text> SwitchNotes(const CommandLineOptions& options);

}  // namespace qs

#endif  // QS_ASSIST_RUN_MODE_H_
