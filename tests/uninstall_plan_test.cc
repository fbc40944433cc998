/*
 * Checks the uninstall plan, first as single decisions and then against real files in a temporary
 * folder. The fixture writes seven files and a list of them; a test then alters the folder, has
 * the plan sort what it finds into remove, changed, gone, kept and folders, and carries out the
 * removal. Faults are injected by wrapping the file system, so the same folder can be worked on
 * with and without them. The list has to outlive a removal that fails, because a second run plans
 * from it.
 */
#include "assist/uninstall_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <variant>
#include <vector>

#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "tests/file_list_support.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::TempTree;

// DOS times step in two seconds, so 23:30:02 is the smallest change that can be seen, and it
// counts as an edit. A shift of exactly one hour either way is accepted when the size matches.
TEST(StillAsWritten, SizeAndDateDecide) {
  const InstalledFile file{"x", 100, PackDosTime({2026, 3, 14, 23, 30, 0})};
  struct Case {
    int64_t size;
    DosTime date;
    bool want;
  } cases[] = {
      {100, file.written, true},
      {101, file.written, false},
      {0, file.written, false},
      {100, PackDosTime({2026, 3, 14, 23, 30, 2}), false},
      {100, PackDosTime({2026, 3, 14, 22, 30, 0}), true},   // daylight saving ended
      {100, PackDosTime({2026, 3, 15, 0, 30, 0}), true},    // began, over midnight
      {100, PackDosTime({2026, 3, 15, 1, 30, 0}), false},   // two hours: edited
      {100, PackDosTime({2027, 3, 14, 23, 30, 0}), false},
      {100, kNoDosTime, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StillAsWritten(file, c.size, c.date), c.want) << c.size << " " << FormatDosTime(c.date);
  }
  // A missing date never confirms a file, even when the list and the disk agree on size 0 and no
  // date.
  EXPECT_FALSE(StillAsWritten({"x", 0, kNoDosTime}, 0, kNoDosTime));
}

// A file layer whose removals of chosen files fail, as for a file in use.
class InUseFileSystem : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  Status RemoveFile(const Text& path) override {
    // Compares only the end of the path, so a test can give a bare file name although the removal
    // passes a full path.
    if (testing::EndsWith(path, in_use)) return Status(Status::Kind::kInUse, path, error_text);
    return FaultInjectingFileSystem::RemoveFile(path);
  }
  // No path in these tests ends in this byte, so every removal reaches the base class until a test
  // sets the field.
  std::string in_use = "\x01";
};

class UninstallTest : public ::testing::Test {
 protected:
  // An installed system: what the installation wrote, and its list.
  void SetUp() override {
    tree_.MakeDir("intl");
    for (const char* name : {"SISCOM.exe", "SISCOM.hlp", "Ordem.exe", "SYSARQ.DB", "Desinstalar.exe",
                             "intl/fbintl.dll", "intl/fbintl.conf"}) {
      tree_.Write(name, std::string("contents of ") + name);
      Text core = name;
      // The list holds backslash paths, while the tree is addressed with forward slashes.
      for (char& c : core) c = c == '/' ? '\\' : c;
      ASSERT_TRUE(list_.AddWritten(fs_, target(), core)) << name;
    }
    ASSERT_TRUE(WriteFileList(fs_, target(), list_));
  }
  Text target() const { return tree_.Path(); }
  // The assertion in here returns from this helper only; the calling test records the failure and
  // carries on.
  void SetDate(const std::string& rel, DosTime when) {
    auto file = fs_.OpenWrite(tree_.Path(rel));
    ASSERT_TRUE(file && file->SetDosTime(when) && file->Close());
  }

  TempTree tree_{"uninstall"};
  FileSystem& fs_ = RealFileSystem();
  FileList list_;
};

TEST_F(UninstallTest, RemovesWhatWasWrittenKeepsWhatChangedOrCameLater) {
  // Since the installation: the user edited the help file, a file of the
  // same size was put over the ordering tool, the system made its data,
  // somebody removed the record.
  tree_.Write("SISCOM.hlp", "edited help text");
  tree_.Write("Ordem.exe", "contents of Ordem.exe");
  // The bytes are the same as before, so only the date can give the file away. It is set
  // explicitly because a rewrite within the same two seconds could carry the old stamp.
  SetDate("Ordem.exe", PackDosTime({2030, 1, 1, 0, 0, 0}));
  tree_.MakeDir("dados");
  tree_.Write("dados/clientes.dat", "data");
  tree_.Write("novo.txt", "data");
  tree_.Write("intl/user.conf", "data");
  std::remove(tree_.Native("SYSARQ.DB").string().c_str());

  auto read = ReadFileList(fs_, target());
  UninstallPlan plan = PlanUninstall(fs_, target(), Parsed(read));
  EXPECT_EQ(plan.remove, (std::vector<Text>{"SISCOM.exe", "Desinstalar.exe", "intl\\fbintl.dll",
                                            "intl\\fbintl.conf"}));
  // SISCOM.hlp now has 16 bytes against 22 in the list, so its size decides; Ordem.exe has 21 in
  // both and its date decides.
  EXPECT_EQ(plan.changed, (std::vector<Text>{"SISCOM.hlp", "Ordem.exe"}));
  EXPECT_EQ(plan.gone, (std::vector<Text>{"SYSARQ.DB"}));
  // Sorted before comparing, so the test does not depend on the order in which the folder is
  // searched.
  std::vector<Text> kept = plan.kept;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<Text>{"dados\\clientes.dat", "intl\\user.conf", "novo.txt"}));
  // A subfolder comes before the target itself, written as the empty path, since a folder must be
  // empty before it can go. The user's dados is not planned for removal.
  EXPECT_EQ(plan.folders, (std::vector<Text>{"intl", ""}));

  // The list stays: the uninstaller removes it last.
  EXPECT_TRUE(RemoveListedFiles(fs_, target(), plan).empty());
  EXPECT_EQ(tree_.Files(), (std::vector<std::string>{"Desinstalar.lst", "Ordem.exe", "SISCOM.hlp", "novo.txt"}));
  EXPECT_EQ(tree_.Files("intl"), (std::vector<std::string>{"user.conf"}));
  EXPECT_EQ(tree_.Read("dados/clientes.dat"), "data");
}

TEST_F(UninstallTest, ListedNamesInAnotherCaseAreNotTheSystemsData) {
  FileList shouted;
  for (InstalledFile file : list_.files()) {
    // The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
    for (char& c : file.path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    shouted.Add(file);
  }
  UninstallPlan plan = PlanUninstall(fs_, target(), shouted);
  EXPECT_TRUE(plan.kept.empty());
#ifdef _WIN32
  // Checked only on Windows, because a case-sensitive file system does not find the upper-case
  // names.
  EXPECT_EQ(plan.remove.size(), list_.files().size());
#endif
}

TEST_F(UninstallTest, AFileInUseKeepsTheListForASecondRun) {
  InUseFileSystem fs(fs_);
  fs.in_use = "SISCOM.exe";
  UninstallPlan plan = PlanUninstall(fs, target(), list_);
  std::vector<UninstallFailure> failures = RemoveListedFiles(fs, target(), plan);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, "SISCOM.exe");
  EXPECT_NE(failures[0].reason.find("SISCOM.exe"), Text::npos);
  EXPECT_TRUE(tree_.Exists(kFileListName));
  // Ordem.exe is listed after the file in use, so its absence shows that one failure does not stop
  // the loop.
  EXPECT_FALSE(tree_.Exists("Ordem.exe"));

  // Once the file is free, a second run finishes the work.
  UninstallPlan again = PlanUninstall(fs_, target(), Parsed(ReadFileList(fs_, target())));
  EXPECT_EQ(again.remove, std::vector<Text>{"SISCOM.exe"});
  EXPECT_TRUE(RemoveListedFiles(fs_, target(), again).empty());
  EXPECT_EQ(tree_.Files(), std::vector<std::string>{kFileListName});
  EXPECT_TRUE(tree_.Files("intl").empty());
}

TEST_F(UninstallTest, AFailedWriteLeavesTheEarlierList) {
  EXPECT_TRUE(std::holds_alternative<FileListError>(ReadFileList(fs_, tree_.Path("nowhere"))));
  const std::string before = tree_.Read(kFileListName);
  FileList more = list_;
  // The extra entry makes this list differ from the one on disk, so a write that got through would
  // show in the comparison.
  more.Add({"novo.txt", 1, kWritten});
  for (auto fault : {&FaultInjectingFileSystem::fail_create, &FaultInjectingFileSystem::short_write, &FaultInjectingFileSystem::fail_close,
                     &FaultInjectingFileSystem::fail_replace}) {
    FaultInjectingFileSystem fs(fs_);
    // The new list is written under a name ending in .new and then put over the old one. The first
    // three faults therefore hit the .new file, and the last hits the final name.
    fs.*fault = fault == &FaultInjectingFileSystem::fail_replace ? kFileListName : ".new";
    EXPECT_FALSE(WriteFileList(fs, target(), more));
    EXPECT_EQ(tree_.Read(kFileListName), before);
    // Five listed files in the top folder plus the list make six; a leftover .new file would be
    // the seventh.
    EXPECT_EQ(tree_.Files().size(), 6u) << "a partial list was left";
  }
}

TEST(UninstallMessage, NamesWhatStayed) {
  const Text target = "C:\\Quentaro\\SISCOM";
  UninstallPlan clean;
  clean.remove = {"SISCOM.exe"};
  EXPECT_EQ(UninstallMessage(clean, {}, target), "O sistema foi removido.");

  UninstallPlan plan;
  plan.changed = {"SISCOM.hlp"};
  // One changed and eleven kept files make twelve. The message names ten, SISCOM.hlp and f0 to f8,
  // and counts f9 and f10 as "mais 2".
  for (int i = 0; i < 11; ++i) plan.kept.push_back("dados\\f" + std::to_string(i) + ".dat");
  const Text message = UninstallMessage(plan, {{"Ordem.exe", "Imposs\xEDvel excluir arquivo C:\\Q\\Ordem.exe"}}, target);
  EXPECT_EQ(message,
            "O sistema foi removido.\r\n\r\n"
            "Os arquivos abaixo foram mantidos em C:\\Quentaro\\SISCOM:\r\n"
            "- SISCOM.hlp (alterado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f0.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f1.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f2.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f3.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f4.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f5.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f6.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f7.dat (criado depois da instala\xE7\xE3o)\r\n"
            "- dados\\f8.dat (criado depois da instala\xE7\xE3o)\r\n"
            "e mais 2 arquivo(s).\r\n\r\n"
            "N\xE3o foi poss\xEDvel remover:\r\n"
            "- Imposs\xEDvel excluir arquivo C:\\Q\\Ordem.exe");
}
}  // namespace
}  // namespace qs
