#include "assist/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assist/outcome.h"
#include "common/cp1252.h"

namespace qs {
namespace {

using Args = std::vector<std::u16string>;

// Brackets make the borders between arguments visible: one argument "a b" gives [a b], two give
// [a][b], and a single empty argument gives [] where an empty list gives nothing. A character
// outside Windows-1252 comes out as "?", so two lists that differ only in such characters look the
// same here.
std::string Show(const Args& args) {
  std::string out;
  for (const auto& a : args) {
    out += '[';
    out += FromUtf16(a);
    out += ']';
  }
  return out;
}

// A run of backslashes before a quote is halved, and an odd one left over makes the quote a plain
// character. Three and a quote between a and b give a\"b, while two and a quote give one backslash
// and close the quoted part. In the /LOG="C:\dir\" row the single backslash takes the closing
// quote, so the value runs on and swallows /SILENT. Inside quotes, a doubled quote stands for one.
TEST(SplitCommandLine, FollowsTheRuntimeRules) {
  struct Case {
    std::u16string line;
    // The program's name comes first, and even an empty line yields one empty argument. In the
    // name a backslash never escapes a quote, so "C:\set\"/A closes at the second quote, and /A is
    // glued on because no blank comes between.
    Args want;
  } cases[] = {
      {u"", {u""}},
      {u"setup.exe", {u"setup.exe"}},
      {u"setup.exe /SILENT", {u"setup.exe", u"/SILENT"}},
      {u"setup.exe  \t/A \t /B  ", {u"setup.exe", u"/A", u"/B"}},
      // The program's name: quotes group, backslashes are plain.
      {u"\"C:\\Program Files\\set\\setup.exe\" /LOG", {u"C:\\Program Files\\set\\setup.exe", u"/LOG"}},
      {u"\"C:\\set\\\"/A", {u"C:\\set\\/A"}},
      // Quotes around a switch's value disappear; the blank inside stays.
      {u"x /COMPANY=\"Raz\u00E3o Social\" /NOICONS", {u"x", u"/COMPANY=Raz\u00E3o Social", u"/NOICONS"}},
      {u"x \"/SOURCE=D:\\my set\"", {u"x", u"/SOURCE=D:\\my set"}},
      // Backslashes count only before a quote.
      {u"x C:\\a\\\\b", {u"x", u"C:\\a\\\\b"}},
      {u"x a\\\\\\\"b", {u"x", u"a\\\"b"}},
      {u"x \"a\\\\\" b", {u"x", u"a\\", u"b"}},
      {u"x /LOG=\"C:\\dir\\\" /SILENT", {u"x", u"/LOG=C:\\dir\" /SILENT"}},  // the classic trap, as Windows reads it
      {u"x \"a\"\"b\" c", {u"x", u"a\"b", u"c"}},
      {u"x \"\" /A", {u"x", u"", u"/A"}},
      {u"x \"unterminated value", {u"x", u"unterminated value"}},
  };
  for (const Case& c : cases) {
    // Comparing the bracketed text instead of the vectors makes a failure show where the split
    // went wrong. The line itself is shown as a list of one.
    EXPECT_EQ(Show(SplitCommandLine(c.line)), Show(c.want)) << Show({c.line});
  }
}

// How long programs asked to close are waited for: 30 seconds unless
// /CLOSEWAIT= says, from 1 to 3600.
TEST(ParseArguments, CloseWait) {
  // Both ends of the range, 1 and 3600, are accepted; their neighbours 0 and 3601 stand in the
  // table of refusals. Leading zeros do not change the number (0005 is 5), quotes around it are
  // dropped, and of two waits the last one counts.
  const std::pair<Args, uint32_t> cases[] = {
      {{}, 30}, {{u"/CLOSEWAIT=1"}, 1}, {{u"/closewait=\"120\""}, 120}, {{u"/CLOSEWAIT=0005"}, 5},
      {{u"/CLOSEWAIT=3600"}, 3600}, {{u"/CLOSEWAIT=5", u"/CLOSEWAIT=7"}, 7},
  };
  for (const auto& [args, seconds] : cases) {
    SCOPED_TRACE(Show(args));
    CommandLineResult result = ParseArguments(args);
    // A fatal check, because std::get on the alternative the variant does not hold would throw
    // std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result));
    EXPECT_EQ(std::get<CommandLineOptions>(result).close_wait_seconds, seconds);
  }
  // The uninstaller closes nothing.
  EXPECT_TRUE(std::holds_alternative<CommandLineError>(
      ParseArguments({u"/CLOSEWAIT=5"}, CommandLineProgram::kUninstaller)));
}

// The accepted forms, with switch names in mixed case. An empty argument is passed over and leaves
// the defaults. Rows that break a rule by one step, such as 41 characters for the company, are in
// the table of refusals.
TEST(ParseArguments, TakesTheSwitches) {
  struct Case {
    Args args;
    // The quieter mode wins in either order: /VERYSILENT with /SILENT is kVerySilent whichever
    // comes first. Repeated values such as /COMPANY= behave differently, as there the last one
    // counts.
    UiMode mode;
    bool suppress;
    // Blanks on the right go before the length is measured: 40 letters and two blanks are 42
    // characters typed, but pass as 40. The euro sign is the single byte \x80.
    Text company;
    Text source;
    bool reinstall;
    bool no_icons;
    // Stays empty both without the switch and with a bare /LOG, so this field alone cannot tell
    // the two apart. The value starts after the first "=", and a later one belongs to the name, as
    // in a=b.log.
    Text log_file;
    // Asking for help does not end the reading: /VERYSILENT after /Help still sets the mode.
    bool help;
  } cases[] = {
      {{}, UiMode::kInteractive, false, "", "", false, false, "", false},
      {{u""}, UiMode::kInteractive, false, "", "", false, false, "", false},
      {{u"/silent"}, UiMode::kSilent, false, "", "", false, false, "", false},
      {{u"/VerySilent"}, UiMode::kVerySilent, false, "", "", false, false, "", false},
      {{u"/VERYSILENT", u"/SILENT"}, UiMode::kVerySilent, false, "", "", false, false, "", false},
      {{u"/SILENT", u"/VERYSILENT"}, UiMode::kVerySilent, false, "", "", false, false, "", false},
      {{u"/SUPPRESSMSGBOXES"}, UiMode::kInteractive, true, "", "", false, false, "", false},
      {{u"/REINSTALL", u"/noicons"}, UiMode::kInteractive, false, "", "", true, true, "", false},
      {{u"/COMPANY=Padaria P\u00E3o Quente Ltda"}, UiMode::kInteractive, false, "Padaria P\xE3o Quente Ltda", "",
       false, false, "", false},
      {{u"/company=\u20AC Caf\u00E9"}, UiMode::kInteractive, false, "\x80 Caf\xE9", "", false, false, "", false},
      // A list that no runtime split still carries the quotes.
      {{u"/COMPANY=\"Quoted Ltda\""}, UiMode::kInteractive, false, "Quoted Ltda", "", false, false, "", false},
      // Blanks on the right are the column's padding; on the left they are kept, as page 2 keeps them.
      {{u"/COMPANY=  Ltda   "}, UiMode::kInteractive, false, "  Ltda", "", false, false, "", false},
      {{u"/COMPANY=" + std::u16string(40, u'x') + u"  "}, UiMode::kInteractive, false, Text(40, 'x'), "", false,
       false, "", false},
      {{u"/COMPANY=First", u"/COMPANY=Second"}, UiMode::kInteractive, false, "Second", "", false, false, "", false},
      {{u"/SOURCE=D:\\set\\"}, UiMode::kInteractive, false, "", "D:\\set", false, false, "", false},
      {{u"/SOURCE=D:\\"}, UiMode::kInteractive, false, "", "D:", false, false, "", false},
      {{u"/SOURCE=\\\\server\\share\\set"}, UiMode::kInteractive, false, "", "\\\\server\\share\\set", false, false,
       "", false},
      {{u"/LOG"}, UiMode::kInteractive, false, "", "", false, false, "", false},
      {{u"/LOG=C:\\logs\\a=b.log"}, UiMode::kInteractive, false, "", "", false, false, "C:\\logs\\a=b.log", false},
      {{u"/?"}, UiMode::kInteractive, false, "", "", false, false, "", true},
      {{u"/Help", u"/VERYSILENT"}, UiMode::kVerySilent, false, "", "", false, false, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    CommandLineResult result = ParseArguments(c.args);
    // The message on the right is evaluated only when the check fails, which is when the variant
    // holds the error, so this std::get does not throw on success.
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result)) << std::get<CommandLineError>(result).message;
    const auto& o = std::get<CommandLineOptions>(result);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.suppress_message_boxes, c.suppress);
    EXPECT_EQ(o.company, c.company);
    EXPECT_EQ(o.source, c.source);
    EXPECT_EQ(o.reinstall, c.reinstall);
    EXPECT_EQ(o.no_icons, c.no_icons);
    EXPECT_EQ(o.log_file, c.log_file);
    EXPECT_EQ(o.show_help, c.help);
  }
}

// What deployment tools add on their own is taken, in any case, with the last
// of the closing switches winning.
TEST(ParseArguments, TakesTheSwitchesDeploymentToolsAdd) {
  using C = CloseApplications;
  struct Case {
    Args args;
    // Three independent flags. A row with several switches, like the long one at the end, shows
    // that setting one does not disturb another.
    bool no_restart, no_startup_prompt, no_cancel;
    // One value is shared by three switches, so they replace each other: /FORCECLOSEAPPLICATIONS
    // followed by /NOCLOSEAPPLICATIONS leaves kNoClose. Without any of them it stays kDefault.
    C close;
    // True for /RESTARTAPPLICATIONS and for /NORESTARTAPPLICATIONS alike: it records that one of
    // the pair was given, not which.
    bool restart_given;
    // Kept as typed apart from the quotes; a code like pt-BR and a word like english are both
    // taken.
    Text language;
  } cases[] = {
      {{u"/NORESTART"}, true, false, false, C::kDefault, false, ""},
      {{u"/sp-"}, false, true, false, C::kDefault, false, ""},
      {{u"/NoCancel"}, false, false, true, C::kDefault, false, ""},
      {{u"/CLOSEAPPLICATIONS"}, false, false, false, C::kClose, false, ""},
      {{u"/NOCLOSEAPPLICATIONS"}, false, false, false, C::kNoClose, false, ""},
      {{u"/FORCECLOSEAPPLICATIONS"}, false, false, false, C::kForce, false, ""},
      {{u"/FORCECLOSEAPPLICATIONS", u"/NOCLOSEAPPLICATIONS"}, false, false, false, C::kNoClose, false, ""},
      {{u"/RESTARTAPPLICATIONS"}, false, false, false, C::kDefault, true, ""},
      {{u"/NORESTARTAPPLICATIONS"}, false, false, false, C::kDefault, true, ""},
      {{u"/LANG=pt-BR"}, false, false, false, C::kDefault, false, "pt-BR"},
      {{u"/LANG=\"english\""}, false, false, false, C::kDefault, false, "english"},
      {{u"/VERYSILENT", u"/SUPPRESSMSGBOXES", u"/NORESTART", u"/SP-", u"/LANG=en"}, true, true, false, C::kDefault,
       false, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    CommandLineResult result = ParseArguments(c.args);
    ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result)) << std::get<CommandLineError>(result).message;
    const auto& o = std::get<CommandLineOptions>(result);
    EXPECT_EQ(o.no_restart, c.no_restart);
    EXPECT_EQ(o.no_startup_prompt, c.no_startup_prompt);
    EXPECT_EQ(o.no_cancel, c.no_cancel);
    EXPECT_EQ(o.close_applications, c.close);
    EXPECT_EQ(o.restart_applications_given, c.restart_given);
    EXPECT_EQ(o.language, c.language);
  }
}

// Valid arguments before the fault do not hide it, and of two faulty ones the first is reported:
// /FOO and /BAR give /FOO.
TEST(ParseArguments, RefusesTheFirstFaultyArgument) {
  using K = CommandLineErrorKind;
  struct Case {
    Args args;
    // The kind follows from the name first and the value second. Names match whole, so /SILENTLY
    // and /SP are unknown. A known switch that takes no value refuses even a bare "=", as in
    // /REINSTALL=. For one that needs a value, blanks alone or an empty pair of quotes count as
    // missing, not as bad.
    K kind;
    Text argument;
    // Tells apart faults of the same kind: kBadValue covers a name too long, a character outside
    // Windows-1252, a control character, a bad path and a wait out of range.
    const char* reason;
  } cases[] = {
      {{u"SILENT"}, K::kNotASwitch, "SILENT", texts::kNotASwitch},
      {{u"-SILENT"}, K::kNotASwitch, "-SILENT", texts::kNotASwitch},
      {{u"/SILENT", u"D:\\set"}, K::kNotASwitch, "D:\\set", texts::kNotASwitch},
      {{u"/FOO", u"/BAR"}, K::kUnknownSwitch, "/FOO", texts::kUnknownSwitch},
      {{u"/"}, K::kUnknownSwitch, "/", texts::kUnknownSwitch},
      {{u"/=x"}, K::kUnknownSwitch, "/=x", texts::kUnknownSwitch},
      {{u"/SILENTLY"}, K::kUnknownSwitch, "/SILENTLY", texts::kUnknownSwitch},
      {{u"/SILENT=1"}, K::kUnexpectedValue, "/SILENT=1", texts::kUnexpectedValue},
      {{u"/REINSTALL="}, K::kUnexpectedValue, "/REINSTALL=", texts::kUnexpectedValue},
      {{u"/?=x"}, K::kUnexpectedValue, "/?=x", texts::kUnexpectedValue},
      {{u"/COMPANY"}, K::kMissingValue, "/COMPANY", texts::kMissingValue},
      {{u"/COMPANY="}, K::kMissingValue, "/COMPANY=", texts::kMissingValue},
      {{u"/COMPANY=   "}, K::kMissingValue, "/COMPANY=   ", texts::kMissingValue},
      {{u"/COMPANY=\"\""}, K::kMissingValue, "/COMPANY=\"\"", texts::kMissingValue},
      {{u"/SOURCE"}, K::kMissingValue, "/SOURCE", texts::kMissingValue},
      {{u"/LOG="}, K::kMissingValue, "/LOG=", texts::kMissingValue},
      {{u"/COMPANY=" + std::u16string(41, u'x')}, K::kBadValue, "/COMPANY=" + Text(41, 'x'),
       texts::kCompanyTooLong},
      {{u"/COMPANY=\u03A9 Ltda"}, K::kBadValue, "/COMPANY=? Ltda", texts::kNotWindows1252},
      {{u"/COMPANY=Ltda \U0001F600"}, K::kBadValue, "/COMPANY=Ltda ??", texts::kNotWindows1252},
      {{u"/COMPANY=a\tb"}, K::kBadValue, "/COMPANY=a\tb", texts::kControlCharacter},
      {{u"/COMPANY=a\u0081b"}, K::kBadValue, "/COMPANY=a\x81" "b", texts::kControlCharacter},
      {{u"/LOG=C:\\a\nb.log"}, K::kBadValue, "/LOG=C:\\a\nb.log", texts::kControlCharacter},
      {{u"/LOG=C:\\dir\" /SILENT"}, K::kBadValue, "/LOG=C:\\dir\" /SILENT", texts::kBadPath},
      {{u"/SOURCE=D:\\*"}, K::kBadValue, "/SOURCE=D:\\*", texts::kBadPath},
      {{u"/SOURCE=C:\\\u0416"}, K::kBadValue, "/SOURCE=C:\\?", texts::kNotWindows1252},
      // The target is fixed: a tool's /DIR= is refused, saying so.
      {{u"/DIR=C:\\Programas\\Siscom"}, K::kFixedTarget, "/DIR=C:\\Programas\\Siscom", texts::kFixedTarget},
      {{u"/dir"}, K::kFixedTarget, "/dir", texts::kFixedTarget},
      {{u"/NORESTART=1"}, K::kUnexpectedValue, "/NORESTART=1", texts::kUnexpectedValue},
      {{u"/LANG"}, K::kMissingValue, "/LANG", texts::kMissingValue},
      {{u"/SP"}, K::kUnknownSwitch, "/SP", texts::kUnknownSwitch},
      {{u"/NOCLOSEAPPS"}, K::kUnknownSwitch, "/NOCLOSEAPPS", texts::kUnknownSwitch},
      {{u"/CLOSEWAIT"}, K::kMissingValue, "/CLOSEWAIT", texts::kMissingValue},
      {{u"/CLOSEWAIT=0"}, K::kBadValue, "/CLOSEWAIT=0", texts::kBadCloseWait},
      {{u"/CLOSEWAIT=3601"}, K::kBadValue, "/CLOSEWAIT=3601", texts::kBadCloseWait},
      {{u"/CLOSEWAIT=99999999999"}, K::kBadValue, "/CLOSEWAIT=99999999999", texts::kBadCloseWait},
      {{u"/CLOSEWAIT=-5"}, K::kBadValue, "/CLOSEWAIT=-5", texts::kBadCloseWait},
      {{u"/CLOSEWAIT=10s"}, K::kBadValue, "/CLOSEWAIT=10s", texts::kBadCloseWait},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.args));
    CommandLineResult result = ParseArguments(c.args);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
    const auto& e = std::get<CommandLineError>(result);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.argument, c.argument);
    // The argument follows the reason directly, so any separator between them has to be part of
    // the reason's own text.
    EXPECT_EQ(e.message, Text(c.reason) + c.argument);
  }
}

// The error is reported the way the rest of the line asks: no window, no box, in the named log.
TEST(ParseArguments, AnErrorKeepsWhatTheOtherArgumentsSay) {
  // Three arguments are faulty here: /FOO, /SILENT=1 and /COMPANY=. Only the first is reported,
  // yet the reading goes on past it, since the message box switch and the log name come later in
  // the list.
  CommandLineResult result = ParseArguments(
      {u"/VERYSILENT", u"/FOO", u"/SILENT=1", u"/SUPPRESSMSGBOXES", u"/LOG=C:\\logs\\setup.log", u"/COMPANY="});
  ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
  const auto& e = std::get<CommandLineError>(result);
  EXPECT_EQ(e.argument, "/FOO");
  EXPECT_EQ(e.understood.mode, UiMode::kVerySilent);
  EXPECT_TRUE(e.understood.suppress_message_boxes);
  EXPECT_EQ(e.understood.log_file, "C:\\logs\\setup.log");
  // A faulty argument adds nothing to what was understood, so the company keeps its empty default.
  EXPECT_EQ(e.understood.company, "");

  // A faulty log name is not taken: the log goes to its default place.
  result = ParseArguments({u"/LOG=C:\\a\tb.log", u"/SILENT"});
  ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
  EXPECT_EQ(std::get<CommandLineError>(result).understood.log_file, "");
  // Here the log name is the reported error itself, and the mode given after it still counts.
  EXPECT_EQ(std::get<CommandLineError>(result).understood.mode, UiMode::kSilent);
}

TEST(ParseCommandLine, DropsTheProgramsName) {
  // Runs both steps together: the quotes group the blanks of the path and of the company, and are
  // gone before the switches are read.
  CommandLineResult result = ParseCommandLine(
      u"\"D:\\set\\setup.exe\" /VERYSILENT /SUPPRESSMSGBOXES /COMPANY=\"Padaria P\u00E3o Quente\" /LOG=\"C:\\"
      u"temp\\setup.log\"");
  ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result));
  const auto& o = std::get<CommandLineOptions>(result);
  EXPECT_EQ(o.mode, UiMode::kVerySilent);
  EXPECT_TRUE(o.suppress_message_boxes);
  EXPECT_EQ(o.company, "Padaria P\xE3o Quente");
  EXPECT_EQ(o.log_file, "C:\\temp\\setup.log");

  // A program's name that looks like a switch is still only the name.
  result = ParseCommandLine(u"/SILENT");
  ASSERT_TRUE(std::holds_alternative<CommandLineOptions>(result));
  EXPECT_EQ(std::get<CommandLineOptions>(result).mode, UiMode::kInteractive);
}

// The values given to the refused switches are ones the installer accepts, so only the program
// passed in makes the difference.
TEST(ParseArguments, TheUninstallerTakesOnlyItsOwnSwitches) {
  for (const char16_t* taken : {u"/SILENT", u"/VERYSILENT", u"/SUPPRESSMSGBOXES", u"/LOG=x.log", u"/?", u"/NORESTART",
                                u"/LANG=pt", u"/CLOSEAPPLICATIONS", u"/NOCLOSEAPPLICATIONS", u"/FORCECLOSEAPPLICATIONS"}) {
    EXPECT_TRUE(std::holds_alternative<CommandLineOptions>(
        ParseArguments({taken}, CommandLineProgram::kUninstaller)));
  }
  for (const char16_t* refused :
       {u"/COMPANY=x", u"/SOURCE=D:", u"/REINSTALL", u"/NOICONS", u"/NOCANCEL", u"/RESTARTAPPLICATIONS", u"/SP-"}) {
    CommandLineResult result = ParseArguments({refused}, CommandLineProgram::kUninstaller);
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
    // A switch of the installer alone is treated like a name nobody knows, with no kind of its
    // own.
    EXPECT_EQ(std::get<CommandLineError>(result).kind, CommandLineErrorKind::kUnknownSwitch);
  }
}

// Each switch the help shows is one the parser takes, and the other way round.
TEST(HelpText, NamesEverySwitchAndExitCode) {
  struct Case {
    const char* shown;
    // Carries a value where the switch demands one: a bare /COMPANY= would be refused as missing
    // its value, although the help shows it that way.
    std::u16string typed;
    // Whether the uninstaller's help must show the switch. False is checked too: the text must
    // then be absent.
    bool uninstaller;
  } cases[] = {
      {"/SILENT", u"/SILENT", true},         {"/VERYSILENT", u"/VERYSILENT", true},
      {"/SUPPRESSMSGBOXES", u"/SUPPRESSMSGBOXES", true},
      {"/COMPANY=", u"/COMPANY=x", false},   {"/SOURCE=", u"/SOURCE=x", false},
      {"/REINSTALL", u"/REINSTALL", false},  {"/NOICONS", u"/NOICONS", false},
      {"/LOG", u"/LOG", true},               {"/?", u"/?", true},
      {"/HELP", u"/HELP", true},             {"/NORESTART", u"/NORESTART", true},
      {"/SP-", u"/SP-", false},              {"/NOCANCEL", u"/NOCANCEL", false},
      {"/CLOSEAPPLICATIONS", u"/CLOSEAPPLICATIONS", true},
      {"/NOCLOSEAPPLICATIONS", u"/NOCLOSEAPPLICATIONS", true},
      {"/FORCECLOSEAPPLICATIONS", u"/FORCECLOSEAPPLICATIONS", true},
      {"/RESTARTAPPLICATIONS", u"/RESTARTAPPLICATIONS", false},
      {"/NORESTARTAPPLICATIONS", u"/NORESTARTAPPLICATIONS", false},
      {"/LANG=", u"/LANG=pt", true},
  };
  const Text setup = HelpText(CommandLineProgram::kSetup);
  const Text uninstaller = HelpText(CommandLineProgram::kUninstaller);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The slash is part of the search, which keeps /SILENT from being found inside /VERYSILENT.
    EXPECT_NE(setup.find(c.shown), Text::npos);
    EXPECT_EQ(uninstaller.find(c.shown) != Text::npos, c.uninstaller);
    EXPECT_TRUE(std::holds_alternative<CommandLineOptions>(ParseArguments({c.typed})));
  }
  for (int code = 0; code <= kLastExitCode; ++code) {
    // Searching from the line break to the meaning pins the whole start of the line: the code, two
    // blanks, then the text. Without the break, a code 1 could be found at the end of 11.
    EXPECT_NE(setup.find("\r\n" + std::to_string(code) + "  " + ExitCodeMeaning(static_cast<ExitCode>(code))),
              Text::npos)
        << code;
  }
  // The uninstaller's own codes, with its own meanings.
  for (int code = 0; code <= kLastExitCode; ++code) {
    const Text line = "\r\n" + std::to_string(code) + "  " + UninstallExitCodeMeaning(static_cast<ExitCode>(code));
    // Works in both directions: codes up to the uninstaller's last must be listed, and higher ones
    // must not be.
    EXPECT_EQ(uninstaller.find(line) != Text::npos, code <= kLastUninstallExitCode) << code;
  }
  // The loop above takes its expected text from UninstallExitCodeMeaning, so it would follow a
  // change there. This line fixes the meaning of code 3 independently.
  EXPECT_NE(uninstaller.find("\r\n3  " + Text(texts::kUninstallResultProgramsOpen)), Text::npos);
}

}  // namespace
}  // namespace qs
