// The index of folder names that the posix file layer matches Windows names
// against, ignoring ASCII case.
#include "posix/case_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/test_support.h"

namespace qs {
namespace {

using testing::TempTree;
namespace stdfs = std::filesystem;

void Touch(const stdfs::path& p) { std::ofstream(p) << "x"; }

// Every behaviour holds the same whether folders are indexed or read each time.
class CaseIndexTest : public ::testing::TestWithParam<CaseIndex::Mode> {
 protected:
  CaseIndex index_{GetParam()};
  TempTree t_{"caseindex"};
  std::string Dir(const std::string& rel = "") const { return t_.Native(rel).string(); }
};

TEST_P(CaseIndexTest, MatchesAsciiCaseOnly) {
  t_.Write("Dados.DAT", "1");
  t_.Write("\xC3\x81rea.txt", "2");  // "Área.txt" in UTF-8
  t_.MakeDir("Sub");
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"dados.dat", "Dados.DAT"},
      {"DADOS.DAT", "Dados.DAT"},
      {"Dados.DAT", "Dados.DAT"},
      {"SUB", "Sub"},                               // folders too
      {"\xC3\x81REA.TXT", "\xC3\x81rea.txt"},       // the ASCII letters fold
      {"\xC3\xA1rea.txt", ""},                      // "á" is not "Á"
      {"dados.da", ""},
      {"dados.dat ", ""},
      {"..", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(index_.Find(Dir(), c.name), c.found);
  }
  EXPECT_EQ(index_.Find(Dir("missing"), "dados.dat"), "");
  EXPECT_EQ(index_.Find(Dir("Dados.DAT"), "x"), "");  // a file is no folder
}

TEST_P(CaseIndexTest, FollowsChangesMadeBehindItsBack) {
  t_.MakeDir("pasta");
  ASSERT_EQ(index_.Find(Dir("pasta"), "novo.txt"), "");

  Touch(t_.Native("pasta/Novo.TXT"));
  EXPECT_EQ(index_.Find(Dir("pasta"), "novo.txt"), "Novo.TXT");

  stdfs::rename(t_.Native("pasta/Novo.TXT"), t_.Native("pasta/Outro.txt"));
  EXPECT_EQ(index_.Find(Dir("pasta"), "NOVO.TXT"), "");
  EXPECT_EQ(index_.Find(Dir("pasta"), "OUTRO.TXT"), "Outro.txt");

  // Moved in from another folder, and replaced by a rename over it.
  t_.Write("Vindo.txt", "v");
  stdfs::rename(t_.Native("Vindo.txt"), t_.Native("pasta/Vindo.txt"));
  Touch(t_.Native("pasta/tmp"));
  stdfs::rename(t_.Native("pasta/tmp"), t_.Native("pasta/Outro.txt"));
  EXPECT_EQ(index_.Find(Dir("pasta"), "vindo.TXT"), "Vindo.txt");
  EXPECT_EQ(index_.Find(Dir("pasta"), "outro.txt"), "Outro.txt");
  EXPECT_EQ(index_.Find(Dir("pasta"), "TMP"), "");

  stdfs::remove(t_.Native("pasta/Outro.txt"));
  EXPECT_EQ(index_.Find(Dir("pasta"), "outro.txt"), "");

  // A folder removed and made anew under the same path answers with its own names.
  stdfs::remove_all(t_.Native("pasta"));
  t_.MakeDir("pasta");
  Touch(t_.Native("pasta/Nova.dat"));
  EXPECT_EQ(index_.Find(Dir("pasta"), "vindo.txt"), "");
  EXPECT_EQ(index_.Find(Dir("pasta"), "NOVA.DAT"), "Nova.dat");

  // A folder renamed keeps its names under its new path; the old path is another folder.
  stdfs::rename(t_.Native("pasta"), t_.Native("Movida"));
  t_.MakeDir("pasta");
  EXPECT_EQ(index_.Find(Dir("Movida"), "nova.dat"), "Nova.dat");
  EXPECT_EQ(index_.Find(Dir("pasta"), "nova.dat"), "");
}

TEST_P(CaseIndexTest, NamesThatDifferOnlyInCaseBothCount) {
  Touch(t_.Native("a.txt"));
  Touch(t_.Native("A.txt"));
  std::string found = index_.Find(Dir(), "A.TXT");
  EXPECT_TRUE(found == "a.txt" || found == "A.txt") << found;
  stdfs::remove(t_.Native(found));
  EXPECT_EQ(index_.Find(Dir(), "A.TXT"), found == "a.txt" ? "A.txt" : "a.txt");
}

std::string ModeName(const ::testing::TestParamInfo<CaseIndex::Mode>& mode) {
  return mode.param == CaseIndex::Mode::kFollowChanges ? "Indexed" : "ReadEachTime";
}
INSTANTIATE_TEST_SUITE_P(Modes, CaseIndexTest,
                         ::testing::Values(CaseIndex::Mode::kFollowChanges, CaseIndex::Mode::kReadEachTime),
                         ModeName);

// What a restore does for every file: look for the name in other cases, then
// make the file. The folder is read once, not once per file.
TEST(CaseIndex, ReadsAFolderOnceWhileFilesAreMade) {
  TempTree t("caseindex");
  CaseIndex index;
  for (int i = 0; i < 300; ++i) {
    // Appended piece by piece: gcc 12 warns falsely on "x" + std::string here.
    std::string name = "F";
    name += std::to_string(i);
    name += ".TXT";
    ASSERT_EQ(index.Find(t.root().string(), name), "");
    Touch(t.Native(FoldCase(name)));
    ASSERT_EQ(index.Find(t.root().string(), name), FoldCase(name));
  }
  EXPECT_EQ(index.folder_reads(), 1);
}

// More changes than the kernel keeps for the reader: the notices are lost and
// the folder is read again rather than trusted.
TEST(CaseIndex, ReadsAgainWhenChangeNoticesWereLost) {
  long queue = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue;
  if (queue <= 0 || queue > 100000) GTEST_SKIP() << "notice queue of " << queue;
  TempTree t("caseindex");
  CaseIndex index;
  ASSERT_EQ(index.Find(t.root().string(), "last.txt"), "");
  Touch(t.Native("a"));
  for (long i = 0; i <= queue / 2; ++i) {  // two notices each
    stdfs::rename(t.Native("a"), t.Native("b"));
    stdfs::rename(t.Native("b"), t.Native("a"));
  }
  Touch(t.Native("Last.txt"));
  EXPECT_EQ(index.Find(t.root().string(), "last.txt"), "Last.txt");
  EXPECT_EQ(index.folder_reads(), 2);
}

}  // namespace
}  // namespace qs
