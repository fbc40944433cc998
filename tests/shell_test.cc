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
const Text kTitle40 = PadRight(kTitle17, 40, " ");

// Installation values as the sequence holds them when it reaches the shell.
InstallValues Values(const Text& target, const Text& title = kTitle40) {
  Text plain = PadRight("SIS", 10, " ") + Spaces(15) + PadRight("Padaria", 40, " ") + PadRight(title, 40, " ") +
               Spaces(20) + "12345678901" + "    " + "N";
  InstallValues v;
  v.system_name = "SIS";
  v.target_folder = target;
  v.company_name = "Padaria";
  v.config_record = RebuildConfigRecord(plain, v.company_name);
  return v;
}

TEST(ShellCommands, QuotedArgumentsCannotEndTheCommand) {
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
  EXPECT_EQ(AddItemCommand("\"C:\\A\\B.exe\" B", "T, (x)"), "[AddItem(\"C:\\A\\B.exe\" B,\"T, (x)\")]\r\n");
}

TEST(ShellCommands, BufferHoldsAtMost255Characters) {
  EXPECT_TRUE(FitsCommandBuffer(Text(255, 'x')));
  EXPECT_FALSE(FitsCommandBuffer(Text(256, 'x')));
}

TEST(ProgramGroup, SendsTheGroupAndItemsInOrder) {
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
    CreateProgramGroup(host, shell, fs, v, outcome, 123);

    std::vector<Text> want = {"[CreateGroup(\"Quentaro Ltda.\")]\r\n",
                              "[AddItem(\"C:\\Quentaro\\SIS\\SIS.exe\",\"" + kTitle40 + "\")]\r\n"};
    std::vector<std::string> status = {kCreatingGroup, kSystemItem};
    if (with_help) {
      want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\SIS.hlp\",\"Ajuda de " + kTitle40 + "\")]\r\n");
      status.push_back(kHelpItem);
    }
    want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\config.exe\" SIS,\"Manuten\xE7\xE3o " + kTitle40 + "\")]\r\n");
    want.push_back("[AddItem(\"C:\\Quentaro\\SIS\\Ordem.exe\",\"Ordena\xE7\xE3o " + kTitle40 + "\")]\r\n");
    status.push_back(kMaintenanceItem);
    status.push_back(kOrderingItem);
    EXPECT_EQ(shell.commands, want);
    EXPECT_EQ(shell.timeouts, std::vector<uint32_t>(want.size(), 123));  // each one awaited
    EXPECT_EQ(host.Lines("status: "), status);
    EXPECT_TRUE(host.Lines("info: ").empty());
    EXPECT_TRUE(outcome.succeeded());
  }
}

TEST(ProgramGroup, FailuresAreToldAndTheRestGoesOn) {
  struct Case {
    const char* name;
    bool progman_answers;
    std::string refuse;
    Text target;
    std::vector<std::string> infos;
    size_t sent;
  };
  const Text long_target = "C:\\" + Text(175, 'L');
  const Case cases[] = {
      {"no Program Manager", false, "", "C:\\Quentaro\\SIS", {kCannotCreateGroup}, 0},
      {"group refused", true, "CreateGroup", "C:\\Quentaro\\SIS", {kCannotCreateGroup}, 0},
      {"one item refused", true, "config.exe", "C:\\Quentaro\\SIS",
       {kCannotCreateItem + ("Manuten\xE7\xE3o " + kTitle40)}, 3},
      // The maintenance and ordering items pass the 255 characters; the
      // system item still fits.
      {"commands too long", true, "", long_target,
       {kCannotCreateItem + ("Manuten\xE7\xE3o " + kTitle40), kCannotCreateItem + ("Ordena\xE7\xE3o " + kTitle40)},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    FakeShell shell;
    shell.progman_answers = c.progman_answers;
    shell.refuse = c.refuse;
    MemoryFileSystem fs;
    InstallOutcome outcome;
    CreateProgramGroup(host, shell, fs, Values(c.target), outcome, 100);
    EXPECT_EQ(host.Lines("info: "), c.infos);
    // Each message's failure is in the outcome too, named by the group or
    // the item's title without its trailing blanks.
    ASSERT_EQ(outcome.failures().size(), c.infos.size());
    for (size_t i = 0; i < c.infos.size(); ++i) {
      EXPECT_EQ(outcome.failures()[i].step, InstallStep::kProgramGroup);
      EXPECT_TRUE(c.infos[i].find(outcome.failures()[i].subject) != std::string::npos) << outcome.failures()[i].subject;
    }
    EXPECT_EQ(shell.commands.size(), c.sent);
    for (const Text& command : shell.commands) EXPECT_LT(command.size(), kCommandBufferSize);
  }
}

TEST(DesktopShortcut, SettingsAndFileName) {
  InstallValues v = Values("C:\\Quentaro\\SIS");
  ShortcutSettings link = DesktopShortcut(v, "C:\\users\\u\\Desktop");
  EXPECT_EQ(link.description, kTitle40);
  EXPECT_EQ(link.arguments, "");
  EXPECT_EQ(link.path, "C:\\Quentaro\\SIS\\SIS.EXE");
  EXPECT_EQ(link.working_folder, "C:\\Quentaro\\SIS");
  EXPECT_EQ(link.file, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
}

TEST(DesktopShortcut, FileNameStaysInItsFolder) {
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
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome);
  EXPECT_EQ(host.Lines("status: "), std::vector<std::string>{kCreatingShortcut});
  ASSERT_EQ(shell.shortcuts.size(), 1u);
  EXPECT_EQ(shell.shortcuts[0].file, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
  EXPECT_TRUE(outcome.succeeded());

  // Not saved, or no shell-link object: a failure of the step, named by the file.
  shell.shortcut_saves = false;
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome);
  shell.shell_link_available = false;
  CreateDesktopShortcut(host, shell, Values("C:\\Quentaro\\SIS"), outcome);
  ASSERT_EQ(outcome.failures().size(), 2u);
  for (const StepFailure& f : outcome.failures()) {
    EXPECT_EQ(f.step, InstallStep::kDesktopShortcut);
    EXPECT_EQ(f.subject, "C:\\users\\u\\Desktop\\Sistema Comercial.lnk");
  }
  EXPECT_EQ(outcome.failures()[1].error, Text(kShortcutNotSaved) + " (no shell link)");
}

}  // namespace
}  // namespace qs
