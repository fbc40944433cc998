/*
 * Turns a raw command line, or a ready list of arguments, into either a filled set of options or
 * the first error met, and builds the help text. A raw line is first split into arguments by quote
 * and backslash rules, its program name is dropped, and the rest goes through the same parser that
 * callers with a list use. The parser looks each argument up in one switch table, checks its value
 * and stores it. Help is printed from that same table, so a row's position there sets its place in
 * the help. No state is kept between calls; the calling program's kind decides which rows count.
 */
#include "assist/command_line.h"

#include <optional>
#include <string>

#include "assist/installed_files.h"
#include "assist/outcome.h"
#include "common/cp1252.h"

namespace qs {

namespace {

// With kOptional the switch may stand alone, as "/LOG" does, but "/LOG=" with nothing after the
// sign still fails as a missing value.
enum class ValueUse { kNone, kRequired, kOptional };

enum class Switch {
  kSilent,
  kVerySilent,
  kSuppressMessageBoxes,
  kCompany,
  kSource,
  kReinstall,
  kNoIcons,
  kAllUsers,
  kCurrentUser,
  kLog,
  kHelp,
  kNoRestart,
  kNoStartupPrompt,
  kNoCancel,
  kCloseApplications,
  kNoCloseApplications,
  kForceCloseApplications,
  kRestartApplications,
  kNoRestartApplications,
  kLanguage,
  kDir,
  kCloseWait,
};

// One row per accepted spelling; "?" and "HELP" are two rows with the same Switch. Rows with a
// null usage have a null help too: they are parsed like the others, but HelpText passes over them,
// so a row needs both texts or neither.
struct SwitchInfo {
  const char* name;  // upper case, without "/"
  Switch what;
  ValueUse value;
  // The uninstaller treats such a switch as unknown, and its help leaves the row out.
  bool setup_only;
  const char* usage;  // the help line's left part
  const char* help;   // its right part (Windows-1252)
};

// In the order of the help text.
constexpr SwitchInfo kSwitches[] = {
    {"SILENT", Switch::kSilent, ValueUse::kNone, false, "/SILENT", texts::kHelpSilent},
    {"VERYSILENT", Switch::kVerySilent, ValueUse::kNone, false, "/VERYSILENT", texts::kHelpVerySilent},
    {"SUPPRESSMSGBOXES", Switch::kSuppressMessageBoxes, ValueUse::kNone, false, "/SUPPRESSMSGBOXES",
     texts::kHelpSuppressMessageBoxes},
    {"COMPANY", Switch::kCompany, ValueUse::kRequired, true, texts::kUsageCompany, texts::kHelpCompany},
    {"SOURCE", Switch::kSource, ValueUse::kRequired, true, texts::kUsageSource, texts::kHelpSource},
    {"REINSTALL", Switch::kReinstall, ValueUse::kNone, true, "/REINSTALL", texts::kHelpReinstall},
    {"NOICONS", Switch::kNoIcons, ValueUse::kNone, true, "/NOICONS", texts::kHelpNoIcons},
    {"ALLUSERS", Switch::kAllUsers, ValueUse::kNone, true, "/ALLUSERS", texts::kHelpAllUsers},
    {"CURRENTUSER", Switch::kCurrentUser, ValueUse::kNone, true, "/CURRENTUSER", texts::kHelpCurrentUser},
    {"LOG", Switch::kLog, ValueUse::kOptional, false, texts::kUsageLog, texts::kHelpLog},
    {"NOCANCEL", Switch::kNoCancel, ValueUse::kNone, true, "/NOCANCEL", texts::kHelpNoCancel},
    {"CLOSEWAIT", Switch::kCloseWait, ValueUse::kRequired, true, texts::kUsageCloseWait, texts::kHelpCloseWait},
    // Taken for the deployment tools that add them; the help names them on one line.
    {"CLOSEAPPLICATIONS", Switch::kCloseApplications, ValueUse::kNone, false, nullptr, nullptr},
    {"NOCLOSEAPPLICATIONS", Switch::kNoCloseApplications, ValueUse::kNone, false, nullptr, nullptr},
    {"FORCECLOSEAPPLICATIONS", Switch::kForceCloseApplications, ValueUse::kNone, false, nullptr, nullptr},
    {"RESTARTAPPLICATIONS", Switch::kRestartApplications, ValueUse::kNone, true, nullptr, nullptr},
    {"NORESTARTAPPLICATIONS", Switch::kNoRestartApplications, ValueUse::kNone, true, nullptr, nullptr},
    {"NORESTART", Switch::kNoRestart, ValueUse::kNone, false, nullptr, nullptr},
    {"SP-", Switch::kNoStartupPrompt, ValueUse::kNone, true, nullptr, nullptr},
    {"LANG", Switch::kLanguage, ValueUse::kRequired, false, nullptr, nullptr},
    {"DIR", Switch::kDir, ValueUse::kOptional, true, nullptr, nullptr},
    {"?", Switch::kHelp, ValueUse::kNone, false, texts::kUsageHelp, texts::kHelpHelp},
    {"HELP", Switch::kHelp, ValueUse::kNone, false, nullptr, nullptr},
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Only a to z change, so the result does not depend on a locale; accented letters stay as they are
// and match no name in the table.
std::u16string UpperAscii(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

const SwitchInfo* FindSwitch(const std::u16string& name, CommandLineProgram program) {
  std::u16string upper = UpperAscii(name);
  for (const SwitchInfo& info : kSwitches) {
    // Widens the name char by char, which holds only while the table's names are plain ASCII.
    std::u16string candidate(info.name, info.name + std::char_traits<char>::length(info.name));
    if (candidate != upper) continue;
    // The search can end here because no name stands in the table twice. The caller reports null
    // as an unknown switch.
    if (info.setup_only && program != CommandLineProgram::kSetup) return nullptr;
    return &info;
  }
  return nullptr;
}

// Nothing is put between reason and argument, so the reason text must bring its own separator. The
// understood options stay at their defaults here; ParseArguments fills them in once the other
// arguments have been read.
CommandLineError SwitchError(CommandLineErrorKind kind, const std::u16string& argument, const char* reason) {
  Text shown = FromUtf16(argument);
  return {kind, shown, Text(reason) + shown, {}};
}

// A value's text in Windows-1252, or the reason it has none.
const char* ConvertValue(const std::u16string& value, Text& out) {
  // On a refusal `out` keeps the part converted so far, so callers must use it only when null
  // comes back.
  out.clear();
  for (char16_t unit : value) {
    // A unit that does not come back from Windows-1252 unchanged (a
    // surrogate, a character the code page lacks) cannot be kept.
    Text byte = FromUtf16(std::u16string(1, unit));
    if (ToUtf16(byte) != std::u16string(1, unit)) return texts::kNotWindows1252;
    // C0 controls, DEL and the C1 controls that the code page leaves undefined.
    if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0)) return texts::kControlCharacter;
    out += byte;
  }
  return nullptr;
}

// An empty path passes, which a bare "/LOG" relies on. The quote is in the list for input such as
// /SOURCE="D:\Set\": the splitter reads \" as a literal quote, so the value arrives as D:\Set" and
// is refused.
bool IsUsablePath(const Text& path) { return path.find_first_of("\"<>|*?") == Text::npos; }

std::u16string Unquote(const std::u16string& value) {
  // The length check keeps a lone quote from counting as both ends of a pair. Just one pair goes;
  // quotes further in stay.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::vector<std::u16string> SplitCommandLine(const std::u16string& line) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = line.size();

  // The program's name: quotes delimit, backslashes are plain characters.
  std::u16string program;
  bool quoted = false;
  for (; i < n; ++i) {
    char16_t c = line[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && IsBlank(c)) {
      break;
    } else {
      program += c;
    }
  }
  // Pushed even for an empty line, so the result has at least one element; ParseCommandLine
  // depends on that when it erases the first.
  args.push_back(program);

  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::u16string arg;
    quoted = false;
    // Blanks end the argument only outside quotes. A quote that is never closed therefore takes in
    // the rest of the line.
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (line[i] == u'\\') {
        // A run of backslashes must be counted whole before any is stored, since its meaning
        // depends on what follows. Three and a quote give one backslash and a literal quote; two
        // and a quote give one backslash, and the quote then groups; before any other character
        // all are kept.
        size_t slashes = 0;
        while (i < n && line[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && line[i] == u'"') {
          arg.append(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            arg += u'"';
            ++i;
          }
          // An even count leaves the quote to group below.
        } else {
          arg.append(slashes, u'\\');
        }
        continue;
      }
      if (line[i] == u'"') {
        // The doubled quote is tested before the toggle and leaves `quoted` set, so "a""b" becomes
        // a"b as one argument. Outside quotes a pair just opens and closes.
        if (quoted && i + 1 < n && line[i + 1] == u'"') {
          arg += u'"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += line[i++];
    }
    // An argument of just "" is stored as an empty string; ParseArguments skips those.
    args.push_back(arg);
  }
  return args;
}

// Each faulty argument is reported through `fail` and left by `continue`, so it changes no option
// while the later ones are still read. For "/SILENT=1" then "/LOG=a.txt" the error is
// kUnexpectedValue, and its understood options have the log file a.txt and the interactive mode.
CommandLineResult ParseArguments(const std::vector<std::u16string>& arguments, CommandLineProgram program) {
  CommandLineOptions options;
  std::optional<CommandLineError> first_error;
  auto fail = [&first_error](CommandLineErrorKind kind, const std::u16string& argument, const char* reason) {
    // Later faults are dropped here, which is what makes the first one the result.
    if (!first_error) first_error = SwitchError(kind, argument, reason);
  };
  bool silent = false, very_silent = false;
  for (const std::u16string& argument : arguments) {
    // This has to come before front(), which needs at least one character.
    if (argument.empty()) continue;  // "" from a script's empty variable
    if (argument.front() != u'/') {
      fail(CommandLineErrorKind::kNotASwitch, argument, texts::kNotASwitch);
      continue;
    }
    size_t equals = argument.find(u'=');
    // The first "=" divides name and value, so a value may contain more of them. In "/LANG=pt" the
    // sign is at 5 and the name is the 4 characters from 1. The sign cannot be at 0, where "/"
    // stands, so the subtraction does not wrap.
    std::u16string name = argument.substr(1, equals == std::u16string::npos ? std::u16string::npos : equals - 1);
    const SwitchInfo* info = FindSwitch(name, program);
    if (info == nullptr) {
      fail(CommandLineErrorKind::kUnknownSwitch, argument, texts::kUnknownSwitch);
      continue;
    }
    // Tested ahead of the value checks so that "/DIR", "/DIR=" and "/DIR=X" all get the same
    // answer.
    if (info->what == Switch::kDir) {
      // Other installers let the target be chosen; this one's is fixed.
      fail(CommandLineErrorKind::kFixedTarget, argument, texts::kFixedTarget);
      continue;
    }
    const bool has_value = equals != std::u16string::npos;
    if (has_value && info->value == ValueUse::kNone) {
      fail(CommandLineErrorKind::kUnexpectedValue, argument, texts::kUnexpectedValue);
      continue;
    }
    if (!has_value && info->value == ValueUse::kRequired) {
      fail(CommandLineErrorKind::kMissingValue, argument, texts::kMissingValue);
      continue;
    }

    Text value;
    if (has_value) {
      if (const char* reason = ConvertValue(Unquote(argument.substr(equals + 1)), value)) {
        fail(CommandLineErrorKind::kBadValue, argument, reason);
        continue;
      }
      // Catches "/NAME=", a pair of quotes with nothing inside, and blanks only, for optional
      // values as well. The cases below can count on a value that was given not being blank.
      if (TrimSpaces(value).empty()) {
        fail(CommandLineErrorKind::kMissingValue, argument, texts::kMissingValue);
        continue;
      }
    }

    switch (info->what) {
      case Switch::kSilent: silent = true; break;
      case Switch::kVerySilent: very_silent = true; break;
      case Switch::kSuppressMessageBoxes: options.suppress_message_boxes = true; break;
      case Switch::kCompany:
        // The record pads the column with blanks: trailing ones carry nothing.
        value = TrimRightSpaces(value);
        // Measured after the trim, so 40 characters followed by blanks still fit. Each character
        // is one byte in Windows-1252, so size() counts characters.
        if (value.size() > kCompanyNameWidth) {
          fail(CommandLineErrorKind::kBadValue, argument, texts::kCompanyTooLong);
          // Inside the switch, `continue` goes on to the next argument of the loop; a `break`
          // would only leave the switch.
          continue;
        }
        options.company = value;
        break;
      case Switch::kSource:
        if (!IsUsablePath(value)) {
          fail(CommandLineErrorKind::kBadValue, argument, texts::kBadPath);
          continue;
        }
        // As the folder list gives it: one trailing "\" removed, except for
        // a path that is nothing else.
        if (value.size() > 1 && value.back() == '\\') value.pop_back();
        options.source = value;
        break;
      case Switch::kReinstall: options.reinstall = true; break;
      case Switch::kNoIcons: options.no_icons = true; break;
      case Switch::kAllUsers: options.shortcut_scope = ShortcutScope::kAllUsers; break;
      case Switch::kCurrentUser: options.shortcut_scope = ShortcutScope::kCurrentUser; break;
      case Switch::kLog:
        if (!IsUsablePath(value)) {
          fail(CommandLineErrorKind::kBadValue, argument, texts::kBadPath);
          continue;
        }
        options.log_file = value;
        break;
      case Switch::kHelp: options.show_help = true; break;
      case Switch::kNoRestart: options.no_restart = true; break;
      case Switch::kNoStartupPrompt: options.no_startup_prompt = true; break;
      case Switch::kNoCancel: options.no_cancel = true; break;
      case Switch::kCloseApplications: options.close_applications = CloseApplications::kClose; break;
      case Switch::kNoCloseApplications: options.close_applications = CloseApplications::kNoClose; break;
      case Switch::kForceCloseApplications: options.close_applications = CloseApplications::kForce; break;
      case Switch::kRestartApplications:
      case Switch::kNoRestartApplications: options.restart_applications_given = true; break;
      case Switch::kLanguage: options.language = TrimSpaces(value); break;
      case Switch::kCloseWait: {
        // Whole seconds, 1 to kMaxCloseWaitSeconds.
        const Text digits = TrimSpaces(value);
        // Four characters are enough for the maximum of 3600, leading zeros included: "0090" is
        // 90, "00090" is refused. The limit also keeps an accepted number far from overflowing; a
        // longer text may wrap `seconds`, but `number` is false by then.
        bool number = digits.size() <= 4;
        uint32_t seconds = 0;
        for (char c : digits) {
          number = number && c >= '0' && c <= '9';
          // "45" gives 4, then 4 * 10 + 5 = 45. For a character that is no digit the sum means
          // nothing, and `number` already rules it out.
          seconds = seconds * 10 + static_cast<uint32_t>(c - '0');
        }
        if (!number || seconds < 1 || seconds > kMaxCloseWaitSeconds) {
          fail(CommandLineErrorKind::kBadValue, argument, texts::kBadCloseWait);
          continue;
        }
        options.close_wait_seconds = seconds;
        break;
      }
      // Not reached, as the loop turns the switch away above; the case is here so that each Switch
      // value has one, there being no default.
      case Switch::kDir: break;
    }
  }
  // Settled after the loop from two separate flags, so the order of the two switches does not
  // matter.
  options.mode = very_silent ? UiMode::kVerySilent : silent ? UiMode::kSilent : UiMode::kInteractive;
  if (first_error) {
    // Must wait until the loop and the mode are done, or the error would carry only part of what
    // was understood.
    first_error->understood = options;
    return *first_error;
  }
  return options;
}

CommandLineResult ParseCommandLine(const std::u16string& line, CommandLineProgram program) {
  std::vector<std::u16string> args = SplitCommandLine(line);
  args.erase(args.begin());
  return ParseArguments(args, program);
}

Text HelpText(CommandLineProgram program) {
  const Text program_file = program == CommandLineProgram::kSetup ? "setup.exe" : kUninstallerName;
  Text text = FillPlaceholders(texts::kHelpUsage, {program_file}) + "\r\n";
  for (const SwitchInfo& info : kSwitches) {
    // The null test comes before the row's texts are used below.
    if (info.usage == nullptr) continue;
    if (info.setup_only && program != CommandLineProgram::kSetup) continue;
    text += "\r\n" + PadRight(info.usage, 26, " ") + " " + info.help;
  }
  text += "\r\n";
  text += texts::kHelpCloseSwitches;
  text += program == CommandLineProgram::kSetup ? texts::kHelpIgnoredSwitches : texts::kHelpIgnoredUninstallerSwitches;
  text += "\r\n\r\n";
  text += texts::kHelpExitCodes;
  const bool setup = program == CommandLineProgram::kSetup;
  // Counts up from 0 to the program's last code, so the exit codes must stay consecutive, with the
  // last-code constants moved along when one is added.
  for (int code = 0; code <= (setup ? kLastExitCode : kLastUninstallExitCode); ++code) {
    const auto exit_code = static_cast<ExitCode>(code);
    text += "\r\n" + std::to_string(code) + "  " +
            (setup ? ExitCodeMeaning(exit_code) : UninstallExitCodeMeaning(exit_code));
  }
  return text;
}

}  // namespace qs
