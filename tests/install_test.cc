#include "assist/install.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "assist/record.h"
#include "common/dostime.h"
#include "common/memory_registry.h"
#include "assist/filecopy.h"
#include "tests/fake_shell.h"
#include "tests/test_support.h"
#include "tools/bck/archive_writer.h"

namespace qs {
namespace {

using namespace texts;
using testing::FakeShell;

using testing::RecordingHost;
using testing::DriveFileSystem;
using testing::TempTree;
namespace stdfs = std::filesystem;

const Text kTitle = PadRight("Sistema Comercial", 40, " ");
const Text kCompany = "Padaria Nova";

Text PlainRecord() {
  return PadRight("SIS", 10, " ") + Spaces(15) + PadRight("Padaria Antiga", 40, " ") + kTitle + Spaces(20) +
         "12345678901" + "    " + "N";
}

// The ordering tool's processes as the count sees them.
class FakeProcesses : public ProcessList {
 public:
  std::vector<Text> ExecutableNames() override {
    ++listings;
    std::vector<Text> names = {"explorer.exe", "setup.exe"};
    for (int i = 0; i < ordem_running; ++i) names.push_back("C:\\Quentaro\\SIS\\Ordem.exe");
    return names;
  }
  int ordem_running = 0;
  int listings = 0;
};

class RecordingBoxes : public bck::BackupBoxes {
 public:
  void ShowError(const Text& text) override { errors.push_back(text); }
  bool AskNextDisk(const Text&) override { return false; }
  std::vector<Text> errors;
};

struct ArchiveFile {
  std::string name;
  std::string contents;
  DosTime date;
};

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

const DosTime kDate1 = PackDosTime({2019, 3, 14, 15, 9, 26});
const DosTime kDate2 = PackDosTime({2021, 11, 2, 8, 30, 0});

// An installation set in a folder, the target drive C and the sequence with
// fake shell and processes; each test changes what it needs, then runs.
std::vector<ArchiveFile> SystemFiles() {
  return {{"SIS.exe", Pattern(6000, 1), kDate1},
          {"SIS.hlp", "help text", kDate2},
          {"Ordem.exe", "ordering tool", kDate1},
          {"dados.dat", Pattern(3000, 2), kDate2}};
}
std::vector<ArchiveFile> EngineFiles() {
  return {{"fbintl.dll", Pattern(2000, 3), kDate1}, {"fbintl.conf", "intl conf", kDate2}, {"fbclient.dll", "client", kDate1}};
}

class InstallTest : public ::testing::Test {
 public:
  InstallTest() : src_("set"), c_("drive", 'C') {
    values_.source_folder = src_.Path();
    values_.target_folder = "C:\\Quentaro\\SIS";
    values_.system_name = "SIS";
    values_.company_name = kCompany;
    values_.config_record = PlainRecord();
    // What page 1 has prepared.
    c_.MakeDir("Quentaro/SIS/intl");

    src_.Write("SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    src_.Write("config.exe", "config program");
    src_.Write("campos.txt", "campo1\r\ncampo2\r\n");
    src_.Write("setup.exe", "setup program");
    system_files_ = SystemFiles();
    engine_files_ = EngineFiles();
  }
  // The sequence leaves the process in the target folder, which Windows
  // would not let the trees remove.
  ~InstallTest() override { stdfs::current_path(stdfs::temp_directory_path()); }

  // Writes `<stem>.BCK` (and its volumes) into `folder`.
  static int WriteArchive(const TempTree& tree, const std::string& folder, const std::string& stem,
                          const std::vector<ArchiveFile>& files, int64_t volume_size) {
    std::vector<bck::Input> inputs;
    for (const auto& f : files) {
      bck::Input in;
      in.contents = f.contents;
      in.stored_name = "C:\\build\\" + f.name;
      in.date = f.date;
      inputs.push_back(in);
    }
    bck::WriterOptions options;
    options.coding = bck::Coding::kEc2Stored;
    options.volume_size = volume_size;
    std::vector<std::string> volumes = bck::WriteArchiveToMemory(inputs, options);
    for (size_t i = 0; i < volumes.size(); ++i) {
      std::string ext = i == 0 ? "BCK" : PadNumberLeft(static_cast<int32_t>(i + 1), 3, "0");
      tree.Write(folder + (folder.empty() ? "" : "/") + stem + "." + ext, volumes[i]);
    }
    return static_cast<int>(volumes.size());
  }

  void WriteArchives(int64_t volume_size = 0) {
    volumes_ = WriteArchive(src_, "", "SIS", system_files_, volume_size);
    WriteArchive(src_, "", "fire2", engine_files_, 0);
  }

  void Run(FileSystem& fs) {
    installer_ = std::make_unique<Installer>(fs, shell_, processes_, &boxes_);
    installer_->wait_slice_ms = 50;
    if (registry_ != nullptr) installer_->EnableUninstall(*registry_, "uninstaller program");
    EXPECT_THROW(installer_->Install(values_, host_), ProgramEnd);
  }
  void Run() { Run(DriveFileSystem()); }

  std::vector<std::string> Infos() const { return host_.Lines("info: "); }
  std::vector<std::string> Questions() const { return host_.Lines("ask: "); }
  // Status texts without the archive's per-file progress.
  std::vector<std::string> Steps() const {
    std::vector<std::string> out;
    for (const auto& s : host_.Lines("status: ")) {
      if (s.rfind(kInstallingFile, 0) != 0) out.push_back(s);
    }
    return out;
  }

  TempTree src_;
  TempTree c_;
  InstallValues values_;
  RecordingHost host_;
  FakeShell shell_;
  FakeProcesses processes_;
  RecordingBoxes boxes_;
  std::unique_ptr<Installer> installer_;
  RegistryWriter* registry_ = nullptr;  // set: the installation leaves its uninstall data
  std::vector<ArchiveFile> system_files_;
  std::vector<ArchiveFile> engine_files_;
  int volumes_ = 0;
};

TEST_F(InstallTest, SetInOneFolder) {
  WriteArchives(2500);
  ASSERT_GE(volumes_, 3);
  bool campos_while_running = false;
  Text folder_while_running;
  shell_.on_start = [&] {
    campos_while_running = c_.Exists("campos.txt");
    folder_while_running = DriveFileSystem().CurrentDir();
    processes_.ordem_running = 1;
  };
  shell_.on_wait = [&] { processes_.ordem_running = 0; };
  Run();

  const Text upd = kUpdatingConfig, chk = kChecking;
  EXPECT_EQ(Steps(), (std::vector<std::string>{
                         kStarting, upd, upd + "..", upd + "....", upd + "......", upd + "........",
                         kUpdatingProgram, chk + Text(10, '.'), chk + Text(12, '.'), texts::kCreatingGroup,
                         texts::kSystemItem, texts::kHelpItem, texts::kMaintenanceItem,
                         texts::kOrderingItem, texts::kCreatingShortcut}));
  EXPECT_EQ(host_.log.front(), "disable navigation");
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_TRUE(Questions().empty());
  EXPECT_TRUE(boxes_.errors.empty());
  const auto progress = host_.Lines("status: ");
  EXPECT_NE(std::find(progress.begin(), progress.end(), kInstallingFile + Text("C:\\Quentaro\\SIS\\SIS.exe")),
            progress.end());
  EXPECT_NE(std::find(progress.begin(), progress.end(), kInstallingFile), progress.end());  // end of an archive

  // The restored files with their archived dates; the engine's language
  // files moved into intl.
  for (const auto& f : system_files_) {
    EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
    EXPECT_EQ(DriveFileSystem().FileAge("C:\\Quentaro\\SIS\\" + f.name), f.date) << f.name;
  }
  EXPECT_EQ(c_.Read("Quentaro/SIS/fbclient.dll"), "client");
  EXPECT_EQ(c_.Files("Quentaro/SIS/intl"), (std::vector<std::string>{"fbintl.conf", "fbintl.dll"}));
  EXPECT_EQ(c_.Read("Quentaro/SIS/intl/fbintl.dll"), engine_files_[0].contents);
  EXPECT_EQ(DriveFileSystem().FileAge("C:\\Quentaro\\SIS\\intl\\fbintl.conf"), kDate2);
  EXPECT_FALSE(c_.Exists("Quentaro/SIS/fbintl.dll"));
  EXPECT_FALSE(c_.Exists("Quentaro/SIS/fbintl.conf"));
  EXPECT_EQ(c_.Read("Quentaro/SIS/config.exe"), "config program");

  // The record with the company name, in the target and back in the set.
  const Text record = RebuildConfigRecord(PlainRecord(), kCompany) + "\r\n";
  EXPECT_EQ(values_.config_record + "\r\n", record);
  EXPECT_EQ(c_.Read("Quentaro/SIS/SYSARQ.DB"), record);
  EXPECT_EQ(src_.Read("SYSARQ.DB"), record);

  // campos.txt lay at the drive root only while the tool ran, which was
  // started in the target folder.
  EXPECT_TRUE(campos_while_running);
  EXPECT_FALSE(c_.Exists("campos.txt"));
  EXPECT_EQ(shell_.started, std::vector<Text>{"C:\\Quentaro\\SIS|Ordem.exe"});
  EXPECT_EQ(folder_while_running, "C:\\Quentaro\\SIS");
  EXPECT_EQ(DriveFileSystem().CurrentDir(), "C:\\Quentaro\\SIS");

  EXPECT_EQ(shell_.commands.size(), 5u);
  ASSERT_EQ(shell_.shortcuts.size(), 1u);
  EXPECT_EQ(shell_.shortcuts[0].path, "C:\\Quentaro\\SIS\\SIS.EXE");
}

// A successful installation lists every file it wrote into the target (the
// language files where they were moved to, the uninstaller itself), leaves
// the uninstaller and registers the system; files of the folder it did not
// write are not listed.
TEST_F(InstallTest, LeavesWhatTheUninstallerNeeds) {
  WriteArchives();
  c_.Write("Quentaro/SIS/intl/antigo.dat", "from before");
  MemoryRegistry registry;
  registry_ = &registry;
  Run();
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_EQ(c_.Read("Quentaro/SIS/Desinstalar.exe"), "uninstaller program");

  auto read = ReadFileList(DriveFileSystem(), values_.target_folder);
  ASSERT_TRUE(std::holds_alternative<FileList>(read));
  std::vector<Text> listed;
  for (const InstalledFile& f : std::get<FileList>(read).files()) listed.push_back(f.path);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<Text>{"Desinstalar.exe", "Ordem.exe", "SIS.exe", "SIS.hlp", "SYSARQ.DB", "config.exe",
                                       "dados.dat", "fbclient.dll", "intl\\fbintl.conf", "intl\\fbintl.dll"}));
  UninstallPlan plan = PlanUninstall(DriveFileSystem(), values_.target_folder, std::get<FileList>(read));
  EXPECT_EQ(plan.remove.size(), listed.size()) << "every listed file is as written";
  EXPECT_EQ(plan.kept, std::vector<Text>{"intl\\antigo.dat"});

  const Text key = UninstallKeyPath("Quentaro SIS");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayName"), "Sistema Comercial");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "InstallLocation"), "C:\\Quentaro\\SIS");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayVersion"), "2019.03.14");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"),
            "\"C:\\Quentaro\\SIS\\Desinstalar.exe\"");
}

// The wait for the ordering tool sleeps on the started process and the
// window's messages and lets the window paint; once that process is gone it
// counts the Ordem processes by name, pausing between counts. It never spins.
TEST_F(InstallTest, WaitsForTheOrderingTool) {
  struct Case {
    const char* name;
    bool starts;
    int running_at_start;      // Ordem processes right after the start
    int ends_after_waits;      // the started process ends after this many waits
    int other_instance_waits;  // another Ordem process lives this many waits longer
    std::vector<bool> waits_on_program;
    int counts;                // listings of the running processes
  };
  const Case cases[] = {
      {"does not start", false, 0, 1, 0, {}, 1},
      {"another instance runs, none started", false, 2, 0, 2, {false, false}, 3},
      {"ends in the first slice", true, 1, 1, 0, {true}, 1},
      {"runs three slices", true, 1, 3, 0, {true, true, true}, 1},
      {"a second instance outlives it", true, 2, 1, 2, {true, false, false}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell_ = FakeShell();
    host_ = RecordingHost();
    processes_ = FakeProcesses();
    WriteArchives();
    shell_.program_starts = c.starts;
    shell_.program_ends_after_waits = c.ends_after_waits;
    shell_.on_start = [&] { processes_.ordem_running = c.running_at_start; };
    shell_.on_wait = [&] {
      int waited = static_cast<int>(shell_.waits.size());
      int mine = c.starts && waited < c.ends_after_waits ? 1 : 0;
      int other = c.running_at_start > 1 && waited < c.ends_after_waits + c.other_instance_waits ? 1 : 0;
      processes_.ordem_running = mine + other;
    };
    Run();
    std::vector<bool> on_program;
    for (const auto& w : shell_.waits) {
      on_program.push_back(w.on_program);
      EXPECT_EQ(w.ms, 50u);
    }
    EXPECT_EQ(on_program, c.waits_on_program);
    EXPECT_GE(host_.pumps, static_cast<int>(c.waits_on_program.size()));
    EXPECT_EQ(processes_.listings, c.counts);
  }
}

// Volumes on floppies: each prompt appears while the volume that the restore
// needs is missing, and the volume is looked for under the archive being
// restored. The "user" inserts a disk by moving its files into the set.
TEST_F(InstallTest, FloppiesAskForTheVolumeTheRestoreNeeds) {
  WriteArchives(2500);
  ASSERT_GE(volumes_, 3);
  stdfs::create_directories(src_.Native("../floppies-" + src_.root().filename().string()));
  const stdfs::path away = src_.Native("../floppies-" + src_.root().filename().string());
  for (const char* v : {"SIS.002", "SIS.003", "setup.exe"}) stdfs::rename(src_.Native(v), away / v);
  // Disk 2 holds SIS.002; disk 3 SIS.003; the first "insert" finds no disk.
  std::vector<std::vector<std::string>> disks = {{}, {"SIS.002"}, {"SIS.003"}, {"setup.exe"}};
  size_t next = 0;
  std::vector<Text> folders;  // the current folder at each question
  host_.answers = {true, true, true, true};
  host_.on_question = [&](const Text&) {
    folders.push_back(DriveFileSystem().CurrentDir());
    for (const auto& f : disks[next]) stdfs::rename(away / f, src_.Native(f));
    ++next;
  };
  Run();
  stdfs::remove_all(away);

  const Text letter(1, values_.source_folder[0]);
  const std::string need =
      "ask: Instala\xE7\xE3o | Coloque o disco 4/4 ou 1/3 da Instala\xE7\xE3o no drive <" + letter + "> -> yes";
  const std::string disk1 =
      "ask: Instala\xE7\xE3o | Coloque novamente o disco 1 da Instala\xE7\xE3o no drive <" + letter + "> -> yes";
  EXPECT_EQ(host_.Lines("ask: ").size(), 4u);
  std::vector<std::string> asked;
  for (const auto& l : host_.log) {
    if (l.rfind("ask: ", 0) == 0) asked.push_back(l);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{need, need, need, disk1}));
  // The restore runs in the target folder; disk 1 is asked for from the root.
  EXPECT_EQ(folders, (std::vector<Text>{"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS", "C:\\"}));
  EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
  EXPECT_EQ(c_.Read("Quentaro/SIS/dados.dat"), system_files_[3].contents);
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
}

// The second volume in the set does not stop the prompt for a third that is
// missing, nor for a volume of the engine's archive.
TEST_F(InstallTest, AsksWhileTheNeededVolumeIsMissing) {
  struct Case {
    const char* name;
    std::string missing;  // the volume that is not in the set
    std::string stem;     // of the archive that spans volumes
  };
  const Case cases[] = {{"third volume of the system", "SIS.003", "SIS"},
                        {"second volume of the engine", "fire2.002", "fire2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree src("set");
    values_.source_folder = src.Path();
    src.Write("config.exe", "x");
    src.Write("campos.txt", "x");
    src.Write("setup.exe", "x");
    int n = WriteArchive(src, "", c.stem, c.stem == "SIS" ? system_files_ : engine_files_, 2000);
    ASSERT_GE(n, c.stem == "SIS" ? 3 : 2);
    if (c.stem != "SIS") WriteArchive(src, "", "SIS", {{"SIS.exe", "x", kDate1}}, 0);
    src.Write("SIS.002", src.Exists("SIS.002") ? src.Read("SIS.002") : "a stray second volume");
    const std::string held = src.Read(c.missing);
    stdfs::remove(src.Native(c.missing));
    host_ = RecordingHost();
    host_.answers = {true, true};
    int asked = 0;
    host_.on_question = [&](const Text&) {
      if (++asked == 2) src.Write(c.missing, held);
    };
    Run();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  }
}

TEST_F(InstallTest, CancelAtADiskPromptEndsTheProgram) {
  for (bool at_volume : {true, false}) {
    SCOPED_TRACE(at_volume ? "volume prompt" : "disk 1 prompt");
    shell_ = FakeShell();
    host_ = RecordingHost();
    WriteArchives(2500);
    if (at_volume) stdfs::remove(src_.Native("SIS.002"));
    else stdfs::remove(src_.Native("setup.exe"));
    host_.answers = {false};
    Run();
    EXPECT_EQ(Infos(), std::vector<std::string>{kInstallationCancelled});
    EXPECT_EQ(host_.log.back(), "end");
    EXPECT_TRUE(shell_.commands.empty());
    EXPECT_TRUE(shell_.shortcuts.empty());
    src_.Write("setup.exe", "setup program");
  }
}

// The field list leaves the drive root as soon as the ordering tool has
// ended, before disk 1 is asked for, and once more at the very end if it has
// turned up there again in the meantime.
TEST_F(InstallTest, FieldListLeavesTheRootAfterTheToolAndAtTheEnd) {
  WriteArchives();
  stdfs::remove(src_.Native("setup.exe"));
  bool campos_at_prompt = true;
  host_.answers = {true};
  host_.on_question = [&](const Text&) {
    campos_at_prompt = c_.Exists("campos.txt");
    c_.Write("campos.txt", "campo1\r\n");
    src_.Write("setup.exe", "setup program");  // disk 1 is back
  };
  Run();
  EXPECT_FALSE(campos_at_prompt);
  EXPECT_FALSE(c_.Exists("campos.txt"));
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
}

TEST_F(InstallTest, SourceAtTheRootOfADrive) {
#ifdef _WIN32
  if (!stdfs::is_directory("D:\\")) GTEST_SKIP() << "no drive D: here; the Wine scenarios map one";
#endif
  TempTree d("drive-d", 'D');
  for (const auto& f : src_.Files()) d.Write(f, src_.Read(f));
  values_.source_folder = "D:";
  WriteArchive(d, "", "SIS", system_files_, 0);
  WriteArchive(d, "", "fire2", engine_files_, 0);
  d.Write("SIS.hlp", "");
  Run();
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_EQ(c_.Read("Quentaro/SIS/config.exe"), "config program");
  EXPECT_EQ(d.Read("SYSARQ.DB"), RebuildConfigRecord(PlainRecord(), kCompany) + "\r\n");
}

// What the user sees when parts of the set or of the disk fail; the
// installation goes on unless the record cannot be written.
TEST_F(InstallTest, FailuresOnTheWay) {
  struct Case {
    const char* name;
    void (*arrange)(InstallTest&, FaultInjectingFileSystem&);
    std::vector<std::string> infos;  // with "$S" for the source folder
    bool completes;
    std::string installed_record;  // "rebuilt" or "source"
  };
  const Case cases[] = {
      {"read-only source",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.fail_create = "sysarq.db.~cp"; },
       {kCannotCreateFile + std::string("$S\\sysarq.db"), kSucceeded}, true, "rebuilt"},
      {"record refused in the target",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.fail_create = "SIS\\SYSARQ.DB"; },
       {kSucceeded}, true, "source"},
      {"no language files",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.engine_files_.erase(t.engine_files_.begin(), t.engine_files_.begin() + 2);
       },
       {kSucceeded}, true, "rebuilt"},
      {"no help file",
       [](InstallTest& t, FaultInjectingFileSystem&) { t.system_files_.erase(t.system_files_.begin() + 1); },
       {kSucceeded}, true, "rebuilt"},
      {"no engine archive", [](InstallTest&, FaultInjectingFileSystem&) {}, {kSucceeded}, true, "rebuilt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallTest& t = *this;
    FaultInjectingFileSystem fs(DriveFileSystem());
    c.arrange(t, fs);
    host_ = RecordingHost();
    shell_ = FakeShell();
    values_.config_record = PlainRecord();
    src_.Write("SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    stdfs::current_path(stdfs::temp_directory_path());
    stdfs::remove_all(c_.Native("Quentaro/SIS"));
    c_.MakeDir("Quentaro/SIS/intl");
    WriteArchives();
    if (std::string(c.name) == "no engine archive") stdfs::remove(src_.Native("fire2.BCK"));
    Run(fs);
    std::vector<std::string> want;
    for (std::string s : c.infos) {
      if (size_t at = s.find("$S"); at != std::string::npos) s.replace(at, 2, values_.source_folder);
      want.push_back(s);
    }
    EXPECT_EQ(Infos(), want);
    // A refused record shows no status of its writing and goes straight on.
    const Text upd = kUpdatingConfig;
    std::vector<std::string> record_steps = {kStarting, upd, upd + "..", upd + "...."};
    if (c.installed_record == "rebuilt") {
      record_steps.push_back(upd + "......");
      record_steps.push_back(upd + "........");
    }
    record_steps.push_back(kUpdatingProgram);
    const std::vector<std::string> steps = Steps();
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + std::min(steps.size(), record_steps.size())),
              record_steps);
    const std::string rebuilt = RebuildConfigRecord(PlainRecord(), kCompany) + "\r\n";
    // The source's record arrives by the copy's name.
    if (c.installed_record == "rebuilt") {
      EXPECT_EQ(c_.Read("Quentaro/SIS/SYSARQ.DB"), rebuilt);
    } else {
      EXPECT_EQ(c_.Read("Quentaro/SIS/sysarq.db"), ScrambleText(PlainRecord()) + "\r\n");
    }
    const bool help = c_.Exists("Quentaro/SIS/SIS.hlp");
    EXPECT_EQ(shell_.commands.size(), help ? 5u : 4u);
    EXPECT_EQ(c_.Files("Quentaro/SIS/intl").size(), c_.Exists("Quentaro/SIS/fbclient.dll") &&
                                                            std::string(c.name) != "no language files"
                                                        ? 2u
                                                        : 0u);
    system_files_ = SystemFiles();
    engine_files_ = EngineFiles();
  }
}

// A damaged archive is reported by the component's own error box at the end
// of its restore; the installation goes on with the next archive.
TEST_F(InstallTest, DamagedArchiveIsReportedAndTheInstallationGoesOn) {
  bck::Input in;
  in.contents = Pattern(1000, 9) + std::string(20000, 'a');
  in.stored_name = "C:\\build\\SIS.exe";
  in.date = kDate1;
  bck::WriterOptions options;  // zlib blocks
  std::string archive = bck::WriteArchiveToMemory({in}, options)[0];
  archive[archive.size() - 40] ^= 0x55;  // inside the last block's coded data
  src_.Write("SIS.BCK", archive);
  WriteArchive(src_, "", "fire2", engine_files_, 0);
  Run();
  ASSERT_EQ(boxes_.errors.size(), 1u);
  EXPECT_EQ(boxes_.errors[0], "Compression error");
  EXPECT_EQ(c_.Files("Quentaro/SIS/intl"), (std::vector<std::string>{"fbintl.conf", "fbintl.dll"}));
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
}

// Faults that stop the sequence reach the wizard's general error report.
TEST_F(InstallTest, ErrorsThatStopTheSequence) {
  {
    SCOPED_TRACE("the record cannot be written");
    WriteArchives();
    FaultInjectingFileSystem fs(DriveFileSystem());
    fs.short_write = "SIS\\SYSARQ.DB";
    installer_ = std::make_unique<Installer>(fs, shell_, processes_, &boxes_);
    EXPECT_THROW(installer_->Install(values_, host_), std::runtime_error);
    EXPECT_FALSE(c_.Exists("Quentaro/SIS/config.exe"));
  }
  {
    SCOPED_TRACE("the archive's header cannot be read");
    src_.Write("SIS.BCK", "EC");
    values_.config_record = PlainRecord();
    installer_ = std::make_unique<Installer>(DriveFileSystem(), shell_, processes_, &boxes_);
    try {
      installer_->Install(values_, host_);
      ADD_FAILURE() << "no error";
    } catch (const bck::ArchiveError& e) {
      EXPECT_EQ(e.kind(), bck::ErrorKind::kUnreadableHeader);
      EXPECT_STREQ(e.what(), bck::kCannotReadArchive);
    }
    EXPECT_TRUE(shell_.commands.empty());
  }
  {
    SCOPED_TRACE("no shell-link object");
    WriteArchives();
    values_.config_record = PlainRecord();
    host_ = RecordingHost();
    shell_.shell_link_available = false;
    installer_ = std::make_unique<Installer>(DriveFileSystem(), shell_, processes_, &boxes_);
    EXPECT_THROW(installer_->Install(values_, host_), std::runtime_error);
    EXPECT_TRUE(Infos().empty());  // no closing message
  }
}

}  // namespace
}  // namespace qs
