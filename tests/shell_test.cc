/*
 * Checks how an installation gets its program group and desktop shortcut, using a fake shell, a
 * recording host and an in-memory file system. CreateProgramGroup sends commands to Program
 * Manager when the plan allows it and saves shortcut files itself for what was refused, too long
 * or not asked for; what neither way makes becomes a failure in the outcome. The desktop shortcut
 * is saved directly. Values and Plan build the inputs, each test then sets the fake shell's
 * switches before the call, and afterwards compares the commands, shortcuts, status lines and
 * failures left behind.
 */
#include "assist/shell.h"

#include <gtest/gtest.h>

#include "assist/record.h"
#include "tests/fake_shell.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using namespace texts;
using testing::FakeShell;
using testing::MemoryTree;
using testing::RecordingHost;

const Text kTitle17 = "Sistema Comercial";  // 17 characters
// Padded to the width of the record's title field, so the tests also show that the blanks are
// trimmed: they expect the 17 characters back.
const Text kTitle40 = PadRight(kTitle17, 40, " ");

// Installation values as the sequence holds them when it reaches the shell.
InstallValues Values(const Text& target, const Text& title = kTitle40) {
  // Adds up to the 141 columns of a full record: 10 + 15 + 40 + 40 + 20 + 11 + 4 + 1. The title
  // fills columns 66 to 105; a change of width before it would shift what is read as the title.
  Text plain = PadRight("SIS", 10, " ") + Spaces(15) + PadRight("Padaria", 40, " ") + PadRight(title, 40, " ") +
               Spaces(20) + "12345678901" + "    " + "N";
  InstallValues v;
  v.system_name = "SIS";
  v.target_folder = target;
  v.company_name = "Padaria";
  // The record is stored scrambled, as RebuildConfigRecord returns it. It is the only place where
  // the title enters these values, so the shell code has to unscramble the record to name its
  // items.
  v.config_record = RebuildConfigRecord(plain, v.company_name);
  return v;
}

TEST(ShellCommands, QuotedArgumentsCannotEndTheCommand) {
  // Quotes, square brackets and control characters are dropped, because they could close the
  // argument and start another command such as ExitProgman. Parentheses, commas and accented
  // letters stay, being harmless inside quotes. The text with an embedded NUL needs its explicit
  // length of 8, which also takes in the literal's own terminator; the "d" after it shows that
  // nothing is cut off there.
  const std::pair<Text, Text> cases[] = {
      {"Quentaro Ltda.", "\"Quentaro Ltda.\""},
      {"Vendas (Loja 1), Estoque", "\"Vendas (Loja 1), Estoque\""},
      {"A\")][ExitProgman(1)][AddItem(x", "\"A)ExitProgman(1)AddItem(x\""},
      {Text("a\r\nb\0c\x7F", 8) + "d", "\"abcd\""},
      {"Manuten\xE7\xE3o", "\"Manuten\xE7\xE3o\""},
      {"", "\"\""},
  };
  for (const auto& [title, quoted] : cases) EXPECT_EQ(QuoteDdeArgument(title), quoted) << title;
  EXPECT_EQ(CreateGroupCommand(kGroupName), "[CreateGroup(\"Quentaro Ltda.\")]\r\n");
  // The command line goes in as given, already quoted and with its argument outside the quotes;
  // only the title is quoted here.
  EXPECT_EQ(AddItemCommand("\"C:\\A\\B.exe\" B", "T, (x)"), "[AddItem(\"C:\\A\\B.exe\" B,\"T, (x)\")]\r\n");
}

TEST(ShellCommands, BufferHoldsAtMost255Characters) {
  EXPECT_TRUE(FitsCommandBuffer(Text(255, 'x')));
  EXPECT_FALSE(FitsCommandBuffer(Text(256, 'x')));
}

// The short default timeout is for tests that do not look at it; the order test passes 123 to
// recognise its own value.
ShellEntryPlan Plan(bool use_progman, ShortcutScope scope = ShortcutScope::kCurrentUser, uint32_t timeout = 100) {
  ShellEntryPlan plan;
  plan.scope = scope;
  plan.use_progman = use_progman;
  plan.progman_timeout_ms = timeout;
  return plan;
}

TEST(ProgramGroup, SendsTheGroupAndItemsInOrder) {
  // Only the help item depends on its file: config.exe and Ordem.exe are not in the file system
  // either, yet their items are expected in both runs.
  for (bool with_help : {true, false}) {
    SCOPED_TRACE(with_help);
    MemoryFileSystem fs;
    MemoryTree t(fs, "C:\\");
    t.Write("Quentaro/SIS/SIS.exe", "x");
    if (with_help) t.Write("Quentaro/SIS/SIS.hlp", "x");
    InstallValues v = Values("C:\\Quentaro\\SIS");
    RecordingHost host;
    FakeShell shell;
    InstallOutcome outcome;
    // The empty braces give a value-initialised scope, not the default argument. It does not show
    // here, since Program Manager takes every item and no shortcut is saved.
    const std::vector<Text> made = CreateProgramGroup(host, shell, fs, v, outcome, Plan(true, {}, 123));

    std::vector<Text> want = {"[CreateGroup(\"Quentaro Ltda.\")]\r\n",
                              "[AddItem(\"C:\\Quentaro\\SIS\\SIS.exe\",\"" + kTitle17 + "\")]\r\n"};
    std::vector<std::string> status = {kCreatingGroup, kSystemItem};
    if (with_help) {
      want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\SIS.hlp\",\"Ajuda de " + kTitle17 + "\")]\r\n");
      status.push_back(kHelpItem);
    }
    want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\config.exe\" SIS,\"Manuten\xE7\xE3o " + kTitle17 + "\")]\r\n");
    want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\Ordem.exe\",\"Ordena\xE7\xE3o " + kTitle17 + "\")]\r\n");
    status.push_back(kMaintenanceItem);
    status.push_back(kOrderingItem);
    EXPECT_EQ(shell.commands, want);
    EXPECT_EQ(shell.timeouts, std::vector<uint32_t>(want.size(), 123));  // each one awaited
    EXPECT_EQ(host.Lines("status: "), status);
    EXPECT_TRUE(host.Lines("info: ").empty());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(shell.shortcuts.empty());
    EXPECT_TRUE(outcome.succeeded());
  }
}

// What Program Manager does not make is made directly as a shortcut file in
// the group's folder; only what neither way makes is a failure.
TEST(ProgramGroup, ItemsProgramManagerDoesNotMakeAreMadeDirectly) {
  // The folder lacks the final dot of "Quentaro Ltda.", as Windows drops trailing dots from folder
  // names.
  const Text group = "C:\\users\\u\\Start Menu\\Programs\\Quentaro Ltda";
  // 201 characters, chosen to straddle the limit of 255, CR LF included. The system item's command
  // is 10 + 209 + 3 + 17 + 5 = 244 long and is sent; the maintenance item's comes to 262 and the
  // ordering item's to 256, one too many, so both are made directly.
  const Text long_target = "C:\\" + Text(198, 'L');
  struct Case {
    const char* name;
    bool use_progman;
    bool progman_answers;
    std::string refuse;
    Text target;
    size_t sent;                   // commands Program Manager carried out, the group's included
    std::vector<Text> direct;      // titles' first words of the items made directly
  };
  const Case cases[] = {
      {"no Program Manager", true, false, "", "C:\\Quentaro\\SIS", 0, {"Sistema", "Manuten", "Ordena"}},
      {"group refused", true, true, "CreateGroup", "C:\\Quentaro\\SIS", 0, {"Sistema", "Manuten", "Ordena"}},
      // Wine's Program Manager takes no command line with arguments.
      {"item with arguments refused", true, true, "config.exe\" SIS", "C:\\Quentaro\\SIS", 3, {"Manuten"}},
      // The maintenance and ordering items pass the 255 characters.
      {"commands too long", true, true, "", long_target, 2, {"Manuten", "Ordena"}},
      {"silent: not asked", false, true, "", "C:\\Quentaro\\SIS", 0, {"Sistema", "Manuten", "Ordena"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    FakeShell shell;
    MemoryFileSystem fs;
    // Lets the fake put saved shortcuts into the same file system, so that FileExists below can
    // find them.
    shell.saves_into = &fs;
    shell.progman_answers = c.progman_answers;
    shell.refuse = c.refuse;
    InstallOutcome outcome;
    const std::vector<Text> made = CreateProgramGroup(host, shell, fs, Values(c.target), outcome, Plan(c.use_progman));
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_TRUE(host.Lines("info: ").empty());
    EXPECT_EQ(shell.commands.size(), c.sent);
    // In the silent case Program Manager would answer, so zero opens shows that the plan alone
    // kept it from being asked.
    if (!c.use_progman) {
      EXPECT_EQ(shell.opens, 0);
    }
    ASSERT_EQ(made.size(), c.direct.size());
    ASSERT_EQ(shell.shortcuts.size(), c.direct.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(DirPart(made[i]), group);
      // rfind from position 0 is a "starts with" test; the expected words stop before the first
      // accented letter.
      EXPECT_EQ(FileNamePart(made[i]).rfind(c.direct[i], 0), 0u) << made[i];
      EXPECT_TRUE(fs.FileExists(made[i])) << made[i];
    }
    // The log says which way each item was made.
    size_t direct_lines = 0;
    for (const std::string& line : host.step_log.lines) direct_lines += line.rfind("Item criado diretamente: ", 0) == 0;
    EXPECT_EQ(direct_lines, c.direct.size());
  }
}

TEST(ProgramGroup, AnItemMadeDirectlyCarriesWhatTheItemWouldHave) {
  RecordingHost host;
  FakeShell shell;
  // Refusing one item leaves exactly one shortcut to look at. Its command line, a quoted program
  // followed by SIS, has to be split into path and arguments.
  shell.refuse = "config.exe";
  MemoryFileSystem fs;
  InstallOutcome outcome;
  CreateProgramGroup(host, shell, fs, Values("C:\\Quentaro\\SIS"), outcome, Plan(true));
  ASSERT_EQ(shell.shortcuts.size(), 1u);
  const ShortcutSettings& link = shell.shortcuts[0];
  EXPECT_EQ(link.path, "C:\\Quentaro\\SIS\\config.exe");
  EXPECT_EQ(link.arguments, "SIS");
  EXPECT_EQ(link.working_folder, "C:\\Quentaro\\SIS");
  EXPECT_EQ(link.icon, "C:\\Quentaro\\SIS\\config.exe");
  EXPECT_EQ(link.description, "Manuten\xE7\xE3o " + kTitle17);
  EXPECT_EQ(link.file, "C:\\users\\u\\Start Menu\\Programs\\Quentaro Ltda\\Manuten\xE7\xE3o Sistema Comercial.lnk");

  // A help file is a document: no icon of its own.
  GroupItem help{kHelpItem, "\"C:\\Q\\SIS.hlp\"", "Ajuda", "C:\\Q\\SIS.hlp", "", false};
  EXPECT_EQ(ItemShortcut(help, "C:\\Q", "G").icon, "");
}

TEST(ProgramGroup, WhatNeitherWayMakesIsToldAndTheRestGoesOn) {
  struct Case {
    const char* name;
    bool progman_answers;
    std::string refuse;
    bool start_menu_known;
    bool shortcut_saves;
    std::vector<std::string> infos;
  };
  const Text maintenance = "Manuten\xE7\xE3o " + kTitle17;
  const Case cases[] = {
      // No Program Manager and no Start menu folder: the group, once.
      {"no group either way", false, "", false, true, {kCannotCreateGroup}},
      {"group refused, no Start menu", true, "CreateGroup", false, true, {kCannotCreateGroup}},
      // Program Manager made the group but refuses one item, which cannot be
      // saved directly either.
      {"item refused and not saved", true, "config.exe", true, false, {kCannotCreateItem + maintenance}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    FakeShell shell;
    shell.progman_answers = c.progman_answers;
    shell.refuse = c.refuse;
    shell.shortcut_saves = c.shortcut_saves;
    // An empty programs folder stands for a Start menu that cannot be located, which leaves the
    // direct way nowhere to save.
    if (!c.start_menu_known) shell.programs.clear();
    MemoryFileSystem fs;
    InstallOutcome outcome;
    CreateProgramGroup(host, shell, fs, Values("C:\\Quentaro\\SIS"), outcome, Plan(true));
    EXPECT_EQ(host.Lines("info: "), c.infos);
    // A lost group is told once, not once for each item it would have held. The assertion also
    // guards the indexing in the loop below.
    ASSERT_EQ(outcome.failures().size(), c.infos.size());
    for (size_t i = 0; i < c.infos.size(); ++i) {
      EXPECT_EQ(outcome.failures()[i].step, InstallStep::kProgramGroup);
      EXPECT_TRUE(c.infos[i].find(outcome.failures()[i].subject) != std::string::npos) << outcome.failures()[i].subject;
    }
  }
}

// A scope asked for wins over the account, in both directions; without one, the local system
// account gets all users, having no desktop that a person would see.
TEST(ShortcutScope, ChosenByTheSwitchElseByTheAccount) {
  using S = ShortcutScope;
  const struct {
    std::optional<S> asked;
    bool local_system;
    S chosen;
  } cases[] = {
      {std::nullopt, false, S::kCurrentUser}, {std::nullopt, true, S::kAllUsers},
      {S::kCurrentUser, true, S::kCurrentUser}, {S::kAllUsers, false, S::kAllUsers},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseShortcutScope(c.asked, c.local_system), c.chosen);
}

TEST(ShortcutScope, AllUsersGoToTheCommonStartMenuAndThePublicDesktop) {
  RecordingHost host;
  FakeShell shell;
  MemoryFileSystem fs;
  InstallOutcome outcome;
  const InstallValues v = Values("C:\\Quentaro\\SIS");
  // Program Manager is left out, so the three items (no help file exists) must all be shortcut
  // files.
  const std::vector<Text> made =
      CreateProgramGroup(host, shell, fs, v, outcome, Plan(false, ShortcutScope::kAllUsers));
  ASSERT_EQ(made.size(), 3u);
  for (const Text& link : made) EXPECT_EQ(DirPart(link), shell.common_programs + "\\Quentaro Ltda");
  // The fake shell was not given this file system, so the folder can only come from
  // CreateProgramGroup itself.
  EXPECT_TRUE(fs.DirExists(shell.common_programs + "\\Quentaro Ltda"));
  EXPECT_EQ(CreateDesktopShortcut(host, shell, v, outcome, ShortcutScope::kAllUsers),
            std::optional<Text>(shell.public_desktop + "\\Sistema Comercial.lnk"));
  EXPECT_TRUE(outcome.succeeded());
}

TEST(DesktopShortcut, SettingsAndFileName) {
  InstallValues v = Values("C:\\Quentaro\\SIS");
  // Builds the settings without saving anything. The program's name comes from the system name,
  // and the padded title is trimmed for both description and file name.
  ShortcutSettings link = DesktopShortcut(v, "C:\\users\\u\\Desktop");
  EXPECT_EQ(link.description, kTitle17);
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.path, "C:\\Quentaro\\SIS\\SIS.EXE");
  EXPECT_EQ(link.working_folder, "C:\\Quentaro\\SIS");
  EXPECT_EQ(link.file, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
}

TEST(DesktopShortcut, FileNameStaysInItsFolder) {
  // Outer blanks are trimmed, and each character that Windows forbids in a file name, or a tab,
  // becomes one underscore: "C:/x" has two in a row and gives "C__x". Dots may stay, since without
  // separators ".." no longer leads out of the folder.
  const std::pair<Text, Text> cases[] = {
      {"  Sistema Comercial     ", "Sistema Comercial.lnk"},
      {"..\\..\\Windows\\evil", ".._.._Windows_evil.lnk"},
      {"C:/x", "C__x.lnk"},
      {"a<b>c\"d|e?f*g", "a_b_c_d_e_f_g.lnk"},
      {"Vendas\tLoja", "Vendas_Loja.lnk"},
      {"Gest\xE3o (2024), v.2", "Gest\xE3o (2024), v.2.lnk"},
  };
  for (const auto& [title, file] : cases) EXPECT_EQ(ShortcutFileName(title), file) << title;
}

TEST(DesktopShortcut, ShownOnTheStatusLineAndSaved) {
  RecordingHost host;
  FakeShell shell;
  InstallOutcome outcome;
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome, ShortcutScope::kCurrentUser);
  EXPECT_EQ(host.Lines("status: "), std::vector<std::string>{kCreatingShortcut});
  ASSERT_EQ(shell.shortcuts.size(), 1u);
  EXPECT_EQ(shell.shortcuts[0].file, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
  EXPECT_TRUE(outcome.succeeded());

  // Not saved, or no shell-link object: a failure of the step, named by the file.
  shell.shortcut_saves = false;
  // The same outcome serves all three calls, so failures add up: none from the first call, then
  // one from each of the next two.
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome, ShortcutScope::kCurrentUser);
  shell.shell_link_available = false;
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome, ShortcutScope::kCurrentUser);
  // Step and subject are the same in both failures, and an outcome drops exact repeats, so two
  // entries also mean that the two error texts differ.
  ASSERT_EQ(outcome.failures().size(), 2u);
  for (const StepFailure& f : outcome.failures()) {
    EXPECT_EQ(f.step, InstallStep::kDesktopShortcut);
    EXPECT_EQ(f.subject, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
  }
  // The second failure adds the shell's own reason to the general text, which tells a missing
  // shell-link object from a failed save.
  EXPECT_EQ(outcome.failures()[1].error, Text(kShortcutNotSaved) + " (no shell link)");
}

}  // namespace
}  // namespace qs
