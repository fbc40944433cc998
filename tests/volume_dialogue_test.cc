#include "assist/volume_dialogue.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "assist/texts.h"
#include "backup/sha256.h"
#include "common/memory_fs.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::MemoryTree;
using testing::RecordingHost;

// A set of three volumes on floppies in drive A: SIS.BCK, SIS.002, SIS.003,
// with the checksum list of disk 1.
class VolumeDialogueTest : public ::testing::Test {
 protected:
  // What lies in the drive: nothing, volume 2 or 3 of this set, or a
  // volume 2 of another set.
  enum class Disk { kNone, kTwo, kThree, kForeignTwo };

  void SetUp() override {
    list_.path = "A:\\SIS.BCK";
    list_.present = true;
    for (const std::string& bytes : volumes_) {
      list_.volumes.push_back({static_cast<int64_t>(bytes.size()), bck::Sha256Of(bytes)});
    }
    list_.entries.push_back({5, bck::Sha256Of("entry")});
  }

  // Empties the drive, then puts `disk` in it.
  void Insert(Disk disk) {
    for (const char* name : {"SIS.BCK", "SIS.002", "SIS.003"}) {
      if (drive_.Exists(name)) drive_.Remove(name);
    }
    if (disk == Disk::kTwo) drive_.Write("SIS.002", volumes_[1]);
    if (disk == Disk::kThree) drive_.Write("SIS.003", volumes_[2]);
    if (disk == Disk::kForeignTwo) drive_.Write("SIS.002", "another set's second volume");
  }

  const std::vector<std::string> volumes_ = {"first volume", "second volume's bytes", "third"};
  MemoryFileSystem fs_{"AC"};
  MemoryTree drive_{fs_, "A:\\"};
  ArchiveCheck list_;
  RecordingHost host_;
  InstallOutcome outcome_;
  InstallRun run_{&host_, &outcome_};
  VolumeDialogue dialogue_{fs_, run_, "A:\\"};
};

TEST_F(VolumeDialogueTest, AsksUntilTheRightDiskIsInTheDrive) {
  const std::string prompt = std::string(texts::kInstallationCaption) + " | " +
                             FillPlaceholders(texts::kInsertVolume, {"2 de 3 (SIS.002)", "A:"});
  const Text foreign = FillPlaceholders(texts::kDiskNotOfThisSet, {"A:", "SIS.002"});
  const Text third = FillPlaceholders(texts::kOtherDiskOfThisSet, {"A:", "3 de 3 (SIS.003)", "2"});
  struct Case {
    const char* name;
    std::vector<Disk> drive;  // in the drive at first, then after each prompt
    std::deque<bool> answers;
    bool asks;
    bool comes;
    bool cancelled;
    std::vector<std::string> infos;
    const char* logged;  // a line the log holds (a prefix of it)
  };
  const Case cases[] = {
      {"right disk", {Disk::kTwo}, {}, true, true, false, {}, "Volume aberto: A:\\SIS.002"},
      {"wrong set, then right", {Disk::kForeignTwo, Disk::kTwo}, {true}, true, true, false, {foreign},
       "Volume recusado: A:\\SIS.002"},
      {"another disk of the set, then right",
       {Disk::kNone, Disk::kThree, Disk::kTwo},
       {true, true},
       true,
       true,
       false,
       {third},
       "Volume aberto: A:\\SIS.002"},
      {"cancel at the prompt", {Disk::kNone}, {false}, true, false, true, {}, "Cancelada pelo usu\xE1rio"},
      {"nobody asked, disk missing", {Disk::kNone}, {false}, false, false, false, {}, "Volume ausente: A:\\SIS.002"},
      {"nobody asked, another set's disk", {Disk::kForeignTwo}, {}, false, false, false, {}, "Volume recusado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = RecordingHost();
    host_.asks_questions = c.asks;
    host_.answers = c.answers;
    outcome_ = InstallOutcome();
    size_t next = 0;
    Insert(c.drive[next++]);
    host_.on_question = [&](const Text&) {
      if (next < c.drive.size()) Insert(c.drive[next++]);
    };
    dialogue_.Begin(list_.path, list_);
    EXPECT_EQ(dialogue_.OnNeedVolume(2), c.comes);
    EXPECT_EQ(next, c.drive.size()) << "every disk was brought";
    EXPECT_TRUE(host_.answers.empty()) << "every prompt was asked";
    for (const std::string& line : host_.Lines("ask: ")) EXPECT_EQ(line.substr(0, prompt.size()), prompt);
    EXPECT_EQ(host_.Lines("info: "), c.infos);
    EXPECT_EQ(outcome_.cancelled(), c.cancelled);
    // A foreign disk that nobody can change is the restore's failure.
    const bool fails = !c.comes && !c.asks && c.drive[0] == Disk::kForeignTwo;
    EXPECT_EQ(outcome_.failures().empty(), !fails);
    if (fails) EXPECT_EQ(outcome_.failures()[0].subject, "A:\\SIS.002");
    bool logged = false;
    for (const Text& line : host_.step_log.lines) logged = logged || line.starts_with(c.logged);
    EXPECT_TRUE(logged) << c.logged;
    // The disk checked whole as it came in is read from memory, once.
    std::unique_ptr<File> held = dialogue_.OpenChecked(2);
    EXPECT_EQ(held != nullptr, c.comes);
    EXPECT_EQ(dialogue_.OpenChecked(2), nullptr);
    dialogue_.End();
  }
}

TEST_F(VolumeDialogueTest, ADamagedEntryNamesTheVolumeItCameFromOnce) {
  // The volumes lie together in a folder; one read before the current one
  // may have changed since it was checked.
  struct Case {
    const char* damaged;  // the volume that no longer matches; null: none
    const char* named;
  };
  const Case cases[] = {{nullptr, "A:\\SIS.003"}, {"SIS.002", "A:\\SIS.002"}, {"SIS.BCK", "A:\\SIS.BCK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    outcome_ = InstallOutcome();
    drive_.Write("SIS.BCK", volumes_[0]);
    drive_.Write("SIS.002", volumes_[1]);
    drive_.Write("SIS.003", volumes_[2]);
    dialogue_.Begin(list_.path, list_);
    ASSERT_TRUE(dialogue_.OnNeedVolume(2));
    ASSERT_TRUE(dialogue_.OnNeedVolume(3));
    if (c.damaged != nullptr) drive_.Write(c.damaged, "changed");
    bck::RestoreError write_failed;
    write_failed.kind = bck::ErrorKind::kWriteFailed;
    EXPECT_FALSE(dialogue_.NamesVolume(write_failed)) << "not a volume's failure";
    bck::RestoreError damaged;
    damaged.kind = bck::ErrorKind::kDamagedData;
    EXPECT_TRUE(dialogue_.NamesVolume(damaged));
    EXPECT_TRUE(dialogue_.NamesVolume(damaged));
    ASSERT_EQ(outcome_.failures().size(), 1u) << "named once";
    EXPECT_EQ(outcome_.failures()[0].subject, c.named);
    EXPECT_EQ(outcome_.failures()[0].error, texts::kVolumeForeign);
    dialogue_.End();
    // With no archive under way, nothing is named.
    EXPECT_FALSE(dialogue_.NamesVolume(damaged));
  }
}

TEST_F(VolumeDialogueTest, DiskOneIsAskedBackAfterTheLastVolume) {
  struct Case {
    const char* name;
    bool back;  // the user brings disk 1 at the prompt
    std::deque<bool> answers;
    bool comes;
  };
  const Case cases[] = {{"brought back", true, {true}, true}, {"cancelled", false, {false}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = RecordingHost();
    host_.answers = c.answers;
    outcome_ = InstallOutcome();
    Insert(Disk::kThree);
    host_.on_question = [&](const Text&) {
      if (c.back) drive_.Write("SIS.BCK", volumes_[0]);
    };
    EXPECT_EQ(dialogue_.BringBackFirstDisk(list_), c.comes);
    ASSERT_EQ(host_.Lines("ask: ").size(), 1u);
    EXPECT_NE(host_.Lines("ask: ")[0].find("1 de 3 (SIS.BCK)"), std::string::npos);
    EXPECT_EQ(outcome_.cancelled(), !c.comes);
  }
}

}  // namespace
}  // namespace qs
