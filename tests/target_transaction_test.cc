// The installation's transaction on its target folder, by itself on the
// in-memory file system: the previous installation set aside, then taken
// back or committed.
#include "assist/target_transaction.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::RecordingHost;

const Text kTarget = "C:\\Quentaro\\SIS";
const DosTime kOld = PackDosTime({2019, 3, 14, 15, 9, 26});
const DosTime kEdited = PackDosTime({2023, 5, 2, 10, 0, 0});

// Every file and folder under `dir`: its bytes and date ("<dir>" for a
// folder).
using Tree = std::map<Text, std::pair<std::string, DosTime>>;
void Snapshot(MemoryFileSystem& fs, const Text& dir, Tree& tree) {
  for (const DirEntry& e : fs.List(dir)) {
    const Text path = JoinPath(dir, e.name);
    if (fs.IsLink(path)) {
      tree[path] = {"<link>", kNoDosTime};
    } else if (e.is_dir) {
      tree[path] = {"<dir>", kNoDosTime};
      Snapshot(fs, path, tree);
    } else {
      tree[path] = {fs.Contents(path).value_or("<unreadable>"), fs.FileAge(path)};
    }
  }
}
Tree Snapshot(MemoryFileSystem& fs) {
  Tree tree;
  for (const char* dir : {"C:\\Quentaro", "C:\\fora"}) Snapshot(fs, dir, tree);
  return tree;
}

// A previous installation in kTarget: the system's files as its list names
// them, the engine's language files, a file the customer edited since, one
// the customer added, an earlier installation's log, a link to a file
// outside.
class TargetTransactionTest : public ::testing::Test {
 protected:
  TargetTransactionTest() : faults_(fs_) {
    fs_.AddFile("C:\\fora\\dados.txt", "outside", kOld);
    for (const char* name : {"SIS.exe", "Ordem.exe", "SIS.hlp"}) {
      fs_.AddFile(JoinPath(kTarget, name), std::string("program ") + name, kOld);
    }
    fs_.AddFile(JoinPath(kTarget, "intl\\fbintl.dll"), "language", kOld);
    fs_.AddFile(JoinPath(kTarget, "intl\\fbintl.conf"), "language conf", kOld);
    fs_.AddFile(JoinPath(kTarget, "SIS.ini"), "edited by the customer", kEdited);
    fs_.AddFile(JoinPath(kTarget, "notas.txt"), "the customer's", kEdited);
    fs_.AddFile(JoinPath(kTarget, "leiame.txt"), "the customer's notes", kEdited);
    fs_.AddFile(JoinPath(kTarget, "Setup 2023-05-01 10.00.log"), "an earlier log", kOld);
    fs_.AddLink(JoinPath(kTarget, "dados.txt"), "C:\\fora\\dados.txt");
    FileList list;
    for (const char* name : {"SIS.exe", "Ordem.exe", "SIS.hlp", "intl\\fbintl.dll", "intl\\fbintl.conf"}) {
      list.AddWritten(fs_, kTarget, name);
    }
    list.Add({"SIS.ini", 10, kOld});
    EXPECT_TRUE(WriteFileList(fs_, kTarget, list));
    run_.host = &host_;
    run_.outcome = &outcome_;
  }

  // What the new installation writes over the previous one's SIS.exe and
  // over a file no installation wrote, and a file of its own.
  void WriteNewFiles(TargetTransaction& t) {
    for (const char* name : {"SIS.exe", "leiame.txt", "novo.dll"}) {
      const Text path = JoinPath(kTarget, name);
      ASSERT_TRUE(t.WillWrite(path));
      fs_.AddFile(path, "new", kEdited);
    }
  }

  MemoryFileSystem fs_;
  FaultInjectingFileSystem faults_;
  RecordingHost host_;
  InstallOutcome outcome_;
  InstallRun run_;
  InstallationRecord record_{fs_, kTarget};
};

// Whatever happened in between, a take-back leaves the target exactly as it
// was, bytes and dates; and the journal is gone with it.
TEST_F(TargetTransactionTest, TakeBackLeavesTheTargetAsItWas) {
  const struct {
    const char* what;
    const char* fail_replace;  // a file that cannot be set aside
    bool prepared;
    bool writes;
  } cases[] = {
      {"set aside, new files written", "", true, true},
      {"set aside, nothing written", "", true, false},
      {"a file in use halfway through setting aside", "\\SIS.hlp", false, false},
      {"a language file in use, the last to go", "\\fbintl.conf", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Tree before = Snapshot(fs_);
    InstallOutcome outcome;
    run_.outcome = &outcome;
    TargetTransaction t(faults_, run_, kTarget);
    faults_.fail_replace = c.fail_replace;
    EXPECT_EQ(t.Prepare(record_), c.prepared);
    faults_.fail_replace.clear();
    if (c.prepared) {
      EXPECT_TRUE(fs_.DirExists(JoinPath(kTarget, kSetAsideFolder)));
      EXPECT_FALSE(fs_.FileExists(JoinPath(kTarget, "SIS.exe")));
      EXPECT_TRUE(fs_.FileExists(JoinPath(kTarget, kJournalName)));
    } else {
      ASSERT_EQ(outcome.failures().size(), 1u);
      EXPECT_EQ(outcome.failures()[0].step, InstallStep::kPrepareTarget);
      EXPECT_EQ(outcome.failures()[0].error, texts::kFileInUse);
    }
    if (c.writes) WriteNewFiles(t);
    t.TakeBack();
    EXPECT_EQ(Snapshot(fs_), before);
    EXPECT_EQ(host_.step_log.lines.back(), "Instala\xE7\xE3o anterior recolocada em " + kTarget);
  }
}

// A commit leaves the new installation, the customer's files where they
// were, those the installation wrote over (changed since they were written,
// or written by no installation) in their dated folder, and nothing of the
// rest of the previous one.
TEST_F(TargetTransactionTest, CommitKeepsTheCustomersFilesInTheirDatedFolder) {
  TargetTransaction t(fs_, run_, kTarget);
  ASSERT_TRUE(t.Prepare(record_));
  WriteNewFiles(t);
  t.Commit([] { return LocalTime{2024, 7, 9, 16, 5}; });

  const Text kept = JoinPath(kTarget, "Arquivos anteriores 2024-07-09 16.05");
  EXPECT_EQ(outcome_.kept_folder, kept);
  EXPECT_EQ(outcome_.kept_files, (std::vector<Text>{"SIS.ini", "leiame.txt"}));
  Tree after = Snapshot(fs_);
  Tree want = {
      {"C:\\fora\\dados.txt", {"outside", kOld}},
      {kTarget, {"<dir>", kNoDosTime}},
      {JoinPath(kTarget, "SIS.exe"), {"new", kEdited}},
      {JoinPath(kTarget, "novo.dll"), {"new", kEdited}},
      {JoinPath(kTarget, "leiame.txt"), {"new", kEdited}},
      {JoinPath(kTarget, "notas.txt"), {"the customer's", kEdited}},
      {JoinPath(kTarget, "intl"), {"<dir>", kNoDosTime}},
      {JoinPath(kTarget, "Setup 2023-05-01 10.00.log"), {"an earlier log", kOld}},
      {JoinPath(kTarget, "dados.txt"), {"<link>", kNoDosTime}},
      {kept, {"<dir>", kNoDosTime}},
      {JoinPath(kept, "SIS.ini"), {"edited by the customer", kEdited}},
      {JoinPath(kept, "leiame.txt"), {"the customer's notes", kEdited}},
  };
  EXPECT_EQ(after, want);
  // The earlier log passes into the new installation's list.
  ASSERT_EQ(record_.list().files().size(), 1u);
  EXPECT_EQ(record_.list().files()[0].path, "Setup 2023-05-01 10.00.log");
}

// A new installation's folders go with everything in them.
TEST_F(TargetTransactionTest, TakeBackOfANewInstallationRemovesItsFolders) {
  const Text target = "C:\\Quentaro\\Novo\\SIS";
  const Tree before = Snapshot(fs_);
  InstallationRecord record(fs_, target);
  TargetTransaction t(fs_, run_, target);
  ASSERT_TRUE(t.Prepare(record));
  EXPECT_TRUE(fs_.DirExists(JoinPath(target, "intl")));
  ASSERT_TRUE(t.WillWrite(JoinPath(target, "SIS.exe")));
  fs_.AddFile(JoinPath(target, "SIS.exe"), "new");
  t.TakeBack();
  EXPECT_EQ(Snapshot(fs_), before);
}

class LinesLog : public StepLog {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  void Failure(const StepFailure& failure) override { lines.push_back(failure.subject + ": " + failure.error); }
  std::vector<Text> lines;
};

// The record lies where every user may write: a damaged or crafted one is
// refused whole, with its line, and a recovery from it changes nothing,
// saying which file and why. A last line cut short is a cut while it was
// written: read without it.
TEST_F(TargetTransactionTest, ADamagedOrCraftedRecordIsRefusedWhole) {
  const std::string header = std::string(kJournalHeader) + "\r\n";
  const std::string aside = "pasta reservada\t~instalacao anterior\r\n";
  const struct {
    const char* what;
    std::string bytes;
    size_t line;  // of the refusal; 0: read
  } cases[] = {
      {"another file under its name", "notas\r\n", 1},
      {"a record of another version", "Quentaro Setup: instalacao em andamento 1\r\ngravado\tSIS.exe\r\n", 1},
      {"an unknown fact", header + "apagar\tSIS.exe\r\n", 2},
      {"no tab", header + aside + "gravado SIS.exe\r\n", 3},
      {"a line without its CR", header + "gravado\tSIS.exe\n", 2},
      {"a path up and out", header + aside + "gravado\t..\\..\\Windows\\win.ini\r\n", 3},
      {"a full path", header + aside + "removido\tC:\\fora\\dados.txt\r\n", 3},
      {"into the set-aside folder", header + aside + "gravado\t~instalacao anterior\\SIS.exe\r\n", 3},
      {"into the keeping folder", header + aside + "gravado\tArquivos anteriores 2024\\SIS.ini\r\n", 3},
      {"the record itself", header + aside + "gravado\t~instalacao em andamento.txt\r\n", 3},
      {"a set-aside folder elsewhere", header + "pasta reservada\t..\\fora\r\n", 2},
      {"a folder not its own set aside", header + "pasta reservada\tdados\r\n", 2},
      {"set aside before its folder", header + "reservado\tSIS.exe\r\n", 2},
      {"a folder made elsewhere", header + "pasta criada\tC:\\Windows\r\n", 2},
      {"made folders that stop short of the target", header + "pasta criada\tC:\\Quentaro\r\n", 0xFFFF},
      {"a field list elsewhere", header + "campos reservado\tC:\\Windows\\campos.txt.~setup\r\n", 2},
      {"a field list of another name", header + "campos reservado\tC:\\boot.ini\r\n", 2},
      {"a flag with another value", header + "intl criada\tnao\r\n", 2},
      {"sound, its last line cut short", header + aside + "reservado\tSIS.exe\r\ngravado\tSIS.e", 0},
      {"sound", header + aside + "reservado\tSIS.exe\r\ngravado\tSIS.exe\r\nrecolocado\tSIS.exe\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JournalState state;
    JournalError error;
    const JournalRead read = ParseJournal(c.bytes, kTarget, state, error);
    if (c.line == 0) {
      ASSERT_EQ(read, JournalRead::kRead) << error.reason;
      EXPECT_EQ(state.aside, kSetAsideFolder);
      EXPECT_EQ(state.set_aside, std::vector<Text>{"SIS.exe"});
      continue;
    }
    ASSERT_EQ(read, JournalRead::kRefused);
    EXPECT_FALSE(error.reason.empty());
    if (c.line != 0xFFFF) {
      EXPECT_EQ(error.line, c.line);
    }
    EXPECT_TRUE(state.written.empty() && state.set_aside.empty() && state.created_folders.empty());

    fs_.AddFile(JoinPath(kTarget, kJournalName), c.bytes);
    const Tree before = Snapshot(fs_);
    LinesLog log;
    EXPECT_EQ(RecoverInterruptedInstallation(fs_, kTarget, log), RecoveryResult::kRefused);
    EXPECT_EQ(Snapshot(fs_), before);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(JoinPath(kTarget, kJournalName)), Text::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(error.reason), Text::npos) << log.lines[0];
    fs_.RemoveFile(JoinPath(kTarget, kJournalName));
  }
}

}  // namespace
}  // namespace qs
