/*
 * Checks how running programs are recognised by name: a path is cut down to its bare name, and the
 * names equal to "Ordem" in any case are counted. The counting runs on fixed lists, and one last
 * test asks the real system.
 */
#include "assist/process_watch.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qs {
namespace {

class ListedProcesses : public ProcessList {
 public:
  explicit ListedProcesses(std::vector<Text> names) : names_(std::move(names)) {}
  std::vector<Text> ExecutableNames() override { return names_; }

 private:
  std::vector<Text> names_;
};

// The name starts after the last backslash or drive colon and ends at its first dot: "ARQ.TAR.GZ"
// gives "ARQ", while the dot in "DIR.X" is ignored. A name that begins with a dot gives an empty
// text.
TEST(FileNameNoExt, Table) {
  const std::pair<Text, Text> cases[] = {
      {"C:\\DIR\\ARQ.TAR.GZ", "ARQ"}, {"NOME", "NOME"},     {"D:ARQ.TXT", "ARQ"},
      {"C:\\APP\\ORDEM.EXE", "ORDEM"}, {"C:\\DIR.X\\NOME", "NOME"}, {".hidden", ""},
      {"C:\\DIR\\", ""},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(FileNameNoExt(path), want) << path;
}

TEST(CountOrdemProcesses, CountsByTheNameBeforeTheFirstDot) {
  struct Case {
    Text exe;
    int counted;
  };
  // The whole name must match: a folder called Ordem does not count, and an accented first letter
  // is a different letter.
  const Case cases[] = {
      {"Ordem.exe", 1},       {"ORDEM.EXE", 1},  {"ordem.EXE", 1},      {"Ordem.old.exe", 1},
      {"C:\\APP\\ORDEM.EXE", 1}, {"Ordem", 1},   {"Ordem2.exe", 0},     {"xOrdem.exe", 0},
      {"Ordem\\setup.exe", 0}, {"explorer.exe", 0}, {"\xD3rdem.exe", 0}, {"", 0},
  };
  std::vector<Text> all;
  int total = 0;
  for (const auto& c : cases) {
    ListedProcesses one({c.exe});
    EXPECT_EQ(CountOrdemProcesses(one), c.counted) << c.exe;
    all.push_back(c.exe);
    total += c.counted;
  }
  // All names in one list must give the sum of the single counts, here 6, so repeated names are
  // counted each time.
  ListedProcesses together(all);
  EXPECT_EQ(CountOrdemProcesses(together), total);
  ListedProcesses none({});
  EXPECT_EQ(CountOrdemProcesses(none), 0);
}

// The platform's listing finds this very test program by its file name.
TEST(RunningProcesses, ListsThisProgram) {
  std::vector<Text> names = RunningProcesses().ExecutableNames();
  ASSERT_FALSE(names.empty());
  bool found = std::any_of(names.begin(), names.end(),
                           [](const Text& n) { return FileNameNoExt(n) == "process_watch_test"; });
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace qs
