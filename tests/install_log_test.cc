/*
 * Drives InstallLog through short runs and compares the bytes and names of the files it leaves. A
 * test hands it a file layer and a ticking clock, starts it on a given file or in a folder where
 * it picks its own name, then writes lines, renames or copies the log and reads it back. Since the
 * clock moves with each call, the expected times also show how often the log asked for the time. A
 * lost line does not stop the log, but `complete()` then stays false.
 */
#include "assist/install_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/test_support.h"

namespace qs {
namespace {

using testing::EndsWith;
using testing::TempTree;

constexpr char kBom[] = "\xEF\xBB\xBF";

// A clock that starts at 2026-12-16 08:22:16 and moves one second per call.
Clock TickingClock() {
  // The counter is shared, so copies of the clock continue one count. Seconds do not carry into
  // minutes: the 44th call gives 59 and the next would give 60.
  auto second = std::make_shared<int>(16);
  return [second] { return LocalTime{2026, 12, 16, 8, 22, (*second)++}; };
}

// A file layer whose appends can be refused, as when the log's disk goes away.
class RefusingFileSystem : public FaultInjectingFileSystem {
 public:
  using FaultInjectingFileSystem::FaultInjectingFileSystem;
  // While the switch is set, the open fails before the inherited layer is reached. Creating files
  // is not affected, so a log can start normally and lose a line later.
  OpenResult OpenWrite(const Text& path) override {
    if (refuse_appends) return Status(Status::Kind::kNotFound, path);
    return FaultInjectingFileSystem::OpenWrite(path);
  }
  bool refuse_appends = false;
};

TEST(DefaultLogName, SaysWhatAndWhen) {
  const LocalTime t{2026, 1, 2, 3, 4, 5};
  // Blanks around the system's name are cut, and characters a Windows file name cannot hold become
  // one underscore apiece: D*?\x01 gives D___.
  struct Case {
    Text system;
    Text want;
  } cases[] = {
      {"SISCOM", "Setup SISCOM 2026-01-02 03.04.05.log"},
      {"", "Setup 2026-01-02 03.04.05.log"},
      {"  FOLHA  ", "Setup FOLHA 2026-01-02 03.04.05.log"},
      {"A/B:C\\D*?\x01", "Setup A_B_C_D___ 2026-01-02 03.04.05.log"},
      {"Caf\xE9", "Setup Caf\xE9 2026-01-02 03.04.05.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultLogName(c.system, t), c.want) << c.system;
  // Within a line the time keeps its colons; the file name has dots because Windows allows no
  // colon there.
  EXPECT_EQ(FormatTimestamp(t), "2026-01-02 03:04:05");
}

TEST(InstallLog, WritesOneUtf8LinePerCallUpToTheExitCode) {
  TempTree tree("log");
  FileSystem& fs = RealFileSystem();
  InstallLog log(fs, TickingClock());
  ASSERT_TRUE(log.Start(tree.Path("setup.log")));
  log.Line("Linha de comando: /VERYSILENT /COMPANY=\"Padaria P\xE3o Quente\"");
  log.Line("Mensagem em\r\nduas linhas\tcom tab");
  InstallOutcome outcome;
  outcome.ChangesStarted();
  outcome.Failed(InstallStep::kRestoreArchive, "SISCOM.BCK", "CRC error in SISCOM.exe");
  log.Failure(outcome.failures().back());
  // Goes to the log alone and is not recorded in `outcome`, so the result written by Finish rests
  // on the failed restore. The empty item leaves no "item: " part in the line.
  log.Failure({InstallStep::kDesktopShortcut, "", "sem atalho"});
  log.Finish(outcome);

  EXPECT_TRUE(log.complete());
  // Tick :16 is spent before the first line, and Finish takes two, :21 and :22. CR, LF and tab
  // become one space apiece, hence the two spaces after "em". Literals are split after some hex
  // escapes because the next letter, such as the d of "digo", would be read as a hex digit.
  EXPECT_EQ(tree.Read("setup.log"),
            std::string(kBom) +
                "2026-12-16 08:22:17 Linha de comando: /VERYSILENT /COMPANY=\"Padaria P\xC3\xA3o Quente\"\r\n"
                "2026-12-16 08:22:18 Mensagem em  duas linhas com tab\r\n"
                "2026-12-16 08:22:19 ERRO Restaura\xC3\xA7\xC3\xA3o de arquivos: SISCOM.BCK: CRC error in SISCOM.exe\r\n"
                "2026-12-16 08:22:20 ERRO Atalho na \xC3\xA1rea de trabalho: sem atalho\r\n"
                "2026-12-16 08:22:21 Resultado: a instala\xC3\xA7\xC3\xA3o falhou (arquivo danificado ou ausente, "
                "arquivo n\xC3\xA3o gravado...)\r\n"
                "2026-12-16 08:22:22 C\xC3\xB3" "digo de sa\xC3\xAD" "da: 4\r\n");
}

TEST(InstallLog, StartingEmptiesAnEarlierLogOfThatName) {
  TempTree tree("log");
  tree.Write("setup.log", "old run\r\n");
  InstallLog log(RealFileSystem(), TickingClock());
  ASSERT_TRUE(log.Start(tree.Path("setup.log")));
  log.Line("new run");
  EXPECT_EQ(tree.Read("setup.log"), std::string(kBom) + "2026-12-16 08:22:17 new run\r\n");
}

TEST(InstallLog, DefaultNameTakesTheSystemOnceKnown) {
  TempTree tree("log");
  // A log of another run in the same second is not overwritten.
  tree.Write("Setup 2026-12-16 08.22.16.log", "other run");
  InstallLog log(RealFileSystem(), TickingClock());
  ASSERT_TRUE(log.StartInFolder(tree.Path()));
  EXPECT_TRUE(EndsWith(log.path(), "Setup 2026-12-16 08.22.16 (2).log")) << log.path();
  log.Line("before the record");
  log.NameAfterSystem("SISCOM");
  // The new name keeps the starting time although the clock has moved on, and needs no "(2)"
  // because it is free.
  EXPECT_TRUE(EndsWith(log.path(), "Setup SISCOM 2026-12-16 08.22.16.log")) << log.path();
  log.Line("after the record");
  // Only once: the name stays when the system changes (a second record).
  log.NameAfterSystem("OUTRO");
  EXPECT_TRUE(EndsWith(log.path(), "Setup SISCOM 2026-12-16 08.22.16.log")) << log.path();

  EXPECT_EQ(tree.Files(), (std::vector<std::string>{"Setup 2026-12-16 08.22.16.log",
                                                     "Setup SISCOM 2026-12-16 08.22.16.log"}));
  EXPECT_EQ(tree.Read("Setup 2026-12-16 08.22.16.log"), "other run");
  std::string text = tree.Read("Setup SISCOM 2026-12-16 08.22.16.log");
  EXPECT_NE(text.find("before the record"), std::string::npos);
  EXPECT_NE(text.find("after the record"), std::string::npos);
}

TEST(InstallLog, NamedLogsAndFailedRenamesKeepTheirName) {
  TempTree tree("log");
  {
    InstallLog log(RealFileSystem(), TickingClock());
    ASSERT_TRUE(log.Start(tree.Path("mine.log")));
    log.NameAfterSystem("SISCOM");
    EXPECT_TRUE(EndsWith(log.path(), "mine.log"));
  }
  FaultInjectingFileSystem fs(RealFileSystem());
  // The rename goes through ReplaceFile, which now fails. A failed rename costs no line, so the
  // log stays complete under its first name.
  fs.fail_replace = ".log";
  InstallLog log(fs, TickingClock());
  ASSERT_TRUE(log.StartInFolder(tree.Path()));
  const Text first = log.path();
  log.NameAfterSystem("SISCOM");
  EXPECT_EQ(log.path(), first);
  log.Line("still written");
  EXPECT_TRUE(log.complete());
  EXPECT_NE(tree.Read("Setup 2026-12-16 08.22.16.log").find("still written"), std::string::npos);
}

TEST(InstallLog, ALogThatCannotBeWrittenSaysSo) {
  TempTree tree("log");
  {
    InstallLog log(RealFileSystem(), TickingClock());
    EXPECT_FALSE(log.Start(tree.Path("missing\\setup.log")));
    log.Line("nowhere");
    EXPECT_FALSE(log.complete());
    EXPECT_FALSE(tree.Exists("missing"));
  }
  RefusingFileSystem fs(RealFileSystem());
  InstallLog log(fs, TickingClock());
  ASSERT_TRUE(log.Start(tree.Path("setup.log")));
  log.Line("one");
  fs.refuse_appends = true;
  log.Line("two");
  fs.refuse_appends = false;
  log.Line("three");
  EXPECT_FALSE(log.complete());
  // The refused line still took tick :18, so "three" carries :19. Writing resumes by itself once
  // the file can be opened again.
  EXPECT_EQ(tree.Read("setup.log"),
            std::string(kBom) + "2026-12-16 08:22:17 one\r\n2026-12-16 08:22:19 three\r\n");
}

TEST(InstallLog, CopyIntoTheTargetFolder) {
  TempTree tree("log");
  tree.MakeDir("target");
  InstallLog log(RealFileSystem(), TickingClock());
  ASSERT_TRUE(log.Start(tree.Path("setup.log")));
  log.Line("done");
  ASSERT_TRUE(log.CopyInto(tree.Path("target")));
  EXPECT_EQ(tree.Read("target/setup.log"), tree.Read("setup.log"));

  // A target that is not there: the log says so and no stray file is left.
  EXPECT_FALSE(log.CopyInto(tree.Path("gone")));
  std::string text = tree.Read("setup.log");
  EXPECT_NE(text.find("N\xC3\xA3o foi poss\xC3\xADvel copiar o log para "), std::string::npos);
  EXPECT_FALSE(tree.Exists("gone"));

  // A copy that fails part way leaves the earlier copy.
  const std::string earlier = tree.Read("target/setup.log");
  FaultInjectingFileSystem faulty(RealFileSystem());
  // The copy is first written under a name holding ".new", so this fault spares setup.log itself.
  faulty.short_write = ".new";
  InstallLog broken(faulty, TickingClock());
  // Starting empties setup.log, so it no longer matches the earlier copy, and a write straight
  // into the target would show below.
  ASSERT_TRUE(broken.Start(tree.Path("setup.log")));
  EXPECT_FALSE(broken.CopyInto(tree.Path("target")));
  EXPECT_EQ(tree.Read("target/setup.log"), earlier);
  EXPECT_EQ(tree.Files("target"), std::vector<std::string>{"setup.log"});
}

TEST(InstallLog, ALogInsideTheTargetFolder) {
  TempTree tree("log");
  tree.MakeDir("target");
  InstallLog log(RealFileSystem(), TickingClock());
  ASSERT_TRUE(log.Start(tree.Path("target/setup.log")));
  log.Line("one");
  // Copying it onto itself keeps it whole.
  EXPECT_TRUE(log.CopyInto(tree.Path("target")));
  // Source and target are one file here; opening the target for writing first would empty it
  // before it is read.
  EXPECT_EQ(tree.Read("target/setup.log"), std::string(kBom) + "2026-12-16 08:22:17 one\r\n");
  // Emptying the folder for a reinstallation removes it: it starts again.
  std::filesystem::remove(tree.Native("target/setup.log"));
  log.Line("two");
  // Line "two" was written, but "one" went with the removed file, so the log no longer holds the
  // whole run.
  EXPECT_FALSE(log.complete());
  EXPECT_EQ(tree.Read("target/setup.log"), std::string(kBom) + "2026-12-16 08:22:18 two\r\n");
}

// Held open for a restore's many lines: each line is in the file as soon as
// it is made, others read it meanwhile, and a rename or a copy works as it
// does between lines.
TEST(InstallLog, HeldOpenWritesEachLineAsItComes) {
  TempTree tree("log");
  tree.MakeDir("target");
  InstallLog log(RealFileSystem(), TickingClock());
  ASSERT_TRUE(log.StartInFolder(tree.Path("")));
  log.HoldOpen(true);
  log.Line("one");
  const std::string name = FileNamePart(log.path());
  // Read while the log still holds the file, so the line cannot be waiting in a buffer.
  EXPECT_EQ(tree.Read(name), std::string(kBom) + "2026-12-16 08:22:17 one\r\n");
  log.NameAfterSystem("SISCOM");
  log.Line("two");
  EXPECT_TRUE(log.CopyInto(tree.Path("target")));
  log.HoldOpen(false);
  log.Line("three");
  // There is one mark at the head and no gap from :17 to :19, so neither the rename nor the copy
  // asks the clock for the time.
  const std::string expected = std::string(kBom) + "2026-12-16 08:22:17 one\r\n2026-12-16 08:22:18 two\r\n" +
                               "2026-12-16 08:22:19 three\r\n";
  EXPECT_EQ(tree.Read(FileNamePart(log.path())), expected);
  // Without this check the test would also pass if the rename had never happened, since the path
  // is asked for anew above.
  EXPECT_NE(FileNamePart(log.path()), name);
  EXPECT_TRUE(log.complete());
}

}  // namespace
}  // namespace qs
