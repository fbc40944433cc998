/*
 * Checks, mostly through tables, how parsed command-line options decide what an installation
 * shows, how it answers questions nobody is asked, which company name it uses and what it logs.
 * Options sets the fields directly, so most cases do not depend on the parser. The switch notes
 * are different: their arguments go through ParseArguments first, so that table covers parsing and
 * wording together.
 */
#include "assist/run_mode.h"

#include <gtest/gtest.h>

namespace qs {
namespace {

// With reinstall left at false, a two-argument call describes a run without /REINSTALL.
CommandLineOptions Options(UiMode mode, bool suppress, bool reinstall = false) {
  CommandLineOptions o;
  o.mode = mode;
  o.suppress_message_boxes = suppress;
  o.reinstall = reinstall;
  return o;
}

// Each mode appears with and without suppressed boxes. Silent mode without suppression is the row
// that separates two columns: it still shows boxes but asks nothing.
TEST(Unattended, WhatEachModeShows) {
  struct Case {
    UiMode mode;
    bool suppress;
    bool pages, progress, boxes, asks;
    ExitCode help;
  } cases[] = {
      {UiMode::kInteractive, false, true, false, true, true, ExitCode::kSuccess},
      {UiMode::kInteractive, true, true, false, false, false, ExitCode::kCouldNotStart},
      {UiMode::kSilent, false, false, true, true, false, ExitCode::kSuccess},
      {UiMode::kSilent, true, false, true, false, false, ExitCode::kCouldNotStart},
      {UiMode::kVerySilent, false, false, false, false, false, ExitCode::kCouldNotStart},
      {UiMode::kVerySilent, true, false, false, false, false, ExitCode::kCouldNotStart},
  };
  for (const Case& c : cases) {
    // Gives each row its own number in a failure message: a mode whose value is 1 traces as 2
    // without suppression and as 3 with it.
    SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.suppress);
    const CommandLineOptions o = Options(c.mode, c.suppress);
    EXPECT_EQ(ShowsWizardPages(o), c.pages);
    EXPECT_EQ(ShowsProgressWindow(o), c.progress);
    EXPECT_EQ(ShowsMessageBoxes(o), c.boxes);
    EXPECT_EQ(AsksQuestions(o), c.asks);
    // Help follows the boxes column, and the exit code is kSuccess in just the rows where the help
    // can be seen.
    EXPECT_EQ(ShowsHelp(o), c.boxes);
    EXPECT_EQ(HelpExitCode(o), c.help);
  }
}

TEST(Unattended, SafeAnswers) {
  const CommandLineOptions plain = Options(UiMode::kVerySilent, true);
  const CommandLineOptions reinstall = Options(UiMode::kVerySilent, true, true);
  // Without /REINSTALL a previous installation is never replaced.
  EXPECT_FALSE(UnaskedAnswer(Question::kReinstall, plain));
  EXPECT_TRUE(UnaskedAnswer(Question::kReinstall, reinstall));
  for (const CommandLineOptions* o : {&plain, &reinstall}) {
    EXPECT_FALSE(UnaskedAnswer(Question::kNextDisk, *o));      // no waiting for a disk nobody brings
    EXPECT_FALSE(UnaskedAnswer(Question::kDiskOneAgain, *o));
    // Yes to abandoning, with no to both disk questions, lets an unattended run end instead of
    // waiting. /REINSTALL changes none of these three answers.
    EXPECT_TRUE(UnaskedAnswer(Question::kAbandon, *o));
  }
}

TEST(Unattended, CompanyNameFromTheCommandLineOrTheRecord) {
  struct Case {
    Text given;
    Text record;
    Text want;
  } cases[] = {
      {"Padaria P\xE3o Quente", "Outra Ltda" + Text(30, ' '), "Padaria P\xE3o Quente"},
      {"", "Outra Ltda" + Text(30, ' '), "Outra Ltda"},
      {"", Text(40, ' '), ""},
      {"", "", ""},
  };
  // A name given on the command line wins over the record. The record's name loses its padding, so
  // a field of 40 blanks counts as no name, the same as an empty record.
  for (const Case& c : cases) {
    CommandLineOptions o;
    o.company = c.given;
    EXPECT_EQ(CompanyName(o, c.record), c.want) << c.given << "|" << c.record;
  }
}

// "/?" installs nothing, and its log says whether the help was seen.
TEST(Unattended, HelpLogLineSaysWhetherTheHelpWasShown) {
  EXPECT_EQ(HelpLogLine(Options(UiMode::kInteractive, false)), "Ajuda (/?) mostrada; nada foi instalado");
  for (const CommandLineOptions& o : {Options(UiMode::kVerySilent, false), Options(UiMode::kSilent, true)}) {
    const Text line = HelpLogLine(o);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(line.rfind("Ajuda (/?) n\xE3o mostrada", 0), 0u) << line;
    // The literal is split because a hex escape takes as many hex digits as follow, and the d and
    // a after \xED would be read as part of it.
    EXPECT_EQ(line.find("conclu\xED" "da"), Text::npos) << line;
  }
}

// Each switch a deployment tool adds leaves its own line; a language other
// than Portuguese is named and ignored.
TEST(Unattended, SwitchNotesNameEachSwitchGiven) {
  EXPECT_TRUE(SwitchNotes(CommandLineOptions{}).empty());
  struct Case {
    std::vector<std::u16string> args;
    std::vector<const char*> starts;
  } cases[] = {
      {{u"/NORESTART"}, {"Op\xE7\xE3o /NORESTART: "}},
      {{u"/SP-", u"/NOCANCEL"}, {"Op\xE7\xE3o /SP-: ", "Op\xE7\xE3o /NOCANCEL: "}},
      {{u"/CLOSEAPPLICATIONS"}, {"Op\xE7\xE3o /CLOSEAPPLICATIONS: "}},
      {{u"/NOCLOSEAPPLICATIONS"}, {"Op\xE7\xE3o /NOCLOSEAPPLICATIONS: "}},
      {{u"/FORCECLOSEAPPLICATIONS"}, {"Op\xE7\xE3o /FORCECLOSEAPPLICATIONS: "}},
      {{u"/NORESTARTAPPLICATIONS"}, {"Op\xE7\xE3o /RESTARTAPPLICATIONS ou /NORESTARTAPPLICATIONS: "}},
      {{u"/LANG=pt-BR"}, {"Op\xE7\xE3o /LANG=pt-BR: portugu\xEAs"}},
      {{u"/LANG=brazilianportuguese"}, {"Op\xE7\xE3o /LANG=brazilianportuguese: portugu\xEAs"}},
      {{u"/LANG=en"}, {"Op\xE7\xE3o /LANG=en: idioma n\xE3o dispon\xEDvel, ignorado"}},
      {{u"/LANG=ptx"}, {"Op\xE7\xE3o /LANG=ptx: idioma n\xE3o dispon\xEDvel, ignorado"}},
  };
  for (const Case& c : cases) {
    // The result is a variant, so the alternative is asserted before std::get, which throws on the
    // wrong one.
    const CommandLineResult parsed = ParseArguments(c.args);
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(parsed));
    const std::vector<Text> notes = SwitchNotes(std::get<CommandLineOptions>(parsed));
    // The counts must agree before the loop, which uses the index of a note for starts as well.
    // Two switches in one row also fix the order of their notes.
    ASSERT_EQ(notes.size(), c.starts.size()) << c.starts.front();
    for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].rfind(c.starts[i], 0), 0u) << notes[i];
  }
}

}  // namespace
}  // namespace qs
