#include "assist/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "assist/journal.h"
#include "assist/record.h"
#include "assist/uninstall_plan.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "backup/checksum_list.h"
#include "backup/format.h"
#include "common/dostime.h"
#include "common/memory_registry.h"
#include "assist/filecopy.h"
#include "tests/fake_programs.h"
#include "tests/fake_shell.h"
#include "tests/fake_signatures.h"
#include "tests/test_support.h"
#include "tools/bck/archive_writer.h"

namespace qs {
namespace {

using namespace texts;
using testing::FakeShell;

using testing::MemoryTree;
using testing::RecordingHost;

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

std::vector<ArchiveFile> SystemFiles() {
  return {{"SIS.exe", Pattern(6000, 1), kDate1},
          {"SIS.hlp", "help text", kDate2},
          {"Ordem.exe", "ordering tool", kDate1},
          {"dados.dat", Pattern(3000, 2), kDate2}};
}
std::vector<ArchiveFile> EngineFiles() {
  return {{"fbintl.dll", Pattern(2000, 3), kDate1}, {"fbintl.conf", "intl conf", kDate2}, {"fbclient.dll", "client", kDate1}};
}

// An installation set in a folder of drive D, the target drive C (both in
// memory) and the sequence with fake shell and processes; each test changes
// what it needs, then runs.
class InstallTest : public ::testing::Test {
 public:
  InstallTest() : src_(fs_, "D:\\set"), c_(fs_, "C:\\") {
    values_.source_folder = src_.Path();
    values_.target_folder = "C:\\Quentaro\\SIS";
    values_.system_name = "SIS";
    values_.company_name = kCompany;
    values_.config_record = PlainRecord();

    src_.Write("SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    src_.Write("config.exe", "config program");
    src_.Write("campos.txt", "campo1\r\ncampo2\r\n");
    src_.Write("setup.exe", "setup program");
    system_files_ = SystemFiles();
    engine_files_ = EngineFiles();
  }
  // Writes `<stem>.BCK` (and its volumes) into `folder`.
  static int WriteArchive(const MemoryTree& tree, const std::string& folder, const std::string& stem,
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

  // The set's archives, volumes and checksum lists gone from the source.
  void RemoveArchives() {
    for (const auto& f : src_.Files()) {
      if (f.find(".BCK") != std::string::npos || f.find(".SUM") != std::string::npos ||
          f.find(".00") != std::string::npos) {
        src_.Remove(f);
      }
    }
  }

  void WriteArchives(int64_t volume_size = 0) {
    volumes_ = WriteArchive(src_, "", "SIS", system_files_, volume_size);
    WriteArchive(src_, "", "fire2", engine_files_, 0);
  }

  // Runs the sequence to the program's end; returns the exit code it ended with.
  int Run(FileSystem& fs) {
    outcome_ = InstallOutcome();
    installer_ = std::make_unique<Installer>(fs, shell_, processes_);
    installer_->settings.wait_slice_ms = 50;
    installer_->settings.progman_timeout_ms = 70;
    installer_->settings.clock = [] { return LocalTime{2026, 12, 16, 8, 22, 16}; };
    if (registry_ != nullptr) installer_->EnableUninstall(*registry_, "uninstaller program", program_files_);
    installer_->settings.field_list_lock = field_list_lock_;
    installer_->settings.field_list_wait_ms = 400;
    const ExitCode code = installer_->Install(values_, host_, outcome_);
    EXPECT_EQ(code, outcome_.exit_code());
    // The host's record of the run ends with its end, as the window closes on it.
    if (!host_.gone) host_.log.push_back("end " + std::to_string(static_cast<int>(code)));
    return static_cast<int>(code);
  }
  int Run() { return Run(fs_); }

  // Writes the checksum list of the archive <stem>.BCK (and its volumes)
  // that lies in the set, as `bck create` writes it beside the archive.
  void WriteChecksumList(const std::string& stem, const std::vector<ArchiveFile>& files) {
    bck::ChecksumList list;
    for (int i = 1;; ++i) {
      std::string name = stem + "." + (i == 1 ? std::string("BCK") : PadNumberLeft(i, 3, "0"));
      if (!src_.Exists(name)) break;
      std::string bytes = src_.Read(name);
      list.volumes.push_back({name, {static_cast<int64_t>(bytes.size()), bck::Sha256Of(bytes)}});
    }
    for (const auto& f : files) {
      list.entries.push_back({"C:\\build\\" + f.name, {static_cast<int64_t>(f.contents.size()), bck::Sha256Of(f.contents)}});
    }
    src_.Write(stem + ".SUM", bck::FormatChecksumList(list));
  }

  // A previous installation of SIS: files with their dates, a sub-folder,
  // the language files in intl.
  void MakePreviousInstallation() {
    c_.MakeDir("Quentaro/SIS/intl");
    c_.MakeDir("Quentaro/SIS/dados");
    // Dated well before the layer's clock, which dates what the installation writes.
    const DosTime previous = PackDosTime({2023, 10, 2, 9, 30, 0});
    for (const auto& [name, bytes] : PreviousFiles()) c_.Write("Quentaro/SIS/" + name, bytes, previous);
    const Text record = MakePreviousRecord();
    c_.Write("Quentaro/SIS/SYSARQ.DB", ScrambleText(record) + "\r\n");
    // What the previous installation wrote, as its list names it; the
    // customer's data is not in it.
    FileList list;
    for (const char* name : {"SIS.exe", "antigo.dll", "config.exe", "intl\\fbintl.dll", "SYSARQ.DB", kPreviousLog}) {
      list.AddWritten(fs_, "C:\\Quentaro\\SIS", name);
    }
    WriteFileList(fs_, "C:\\Quentaro\\SIS", list);
    previous_dates_.clear();
    for (const auto& [name, bytes] : PreviousFiles()) {
      previous_dates_[name] = c_.Date("Quentaro/SIS/" + name);
    }
  }
  static Text MakePreviousRecord() { return PlainRecord(); }
  // The log copy that the previous installation left.
  static constexpr char kPreviousLog[] = "Setup SIS 2026-01-02 10.00.00.log";
  static std::vector<std::pair<std::string, std::string>> PreviousFiles() {
    return {{"SIS.exe", "old program"}, {"antigo.dll", "old library"}, {"config.exe", "old config"},
            {"intl/fbintl.dll", "old intl"}, {"dados/cadastro.dat", "customer data"}, {kPreviousLog, "earlier log"}};
  }
  // The previous installation exactly as it was: bytes and dates, and nothing
  // of the new one beside it.
  void ExpectPreviousInstallation() {
    for (const auto& [name, bytes] : PreviousFiles()) {
      ASSERT_TRUE(c_.Exists("Quentaro/SIS/" + name)) << name;
      EXPECT_EQ(c_.Read("Quentaro/SIS/" + name), bytes) << name;
      EXPECT_EQ(c_.Date("Quentaro/SIS/" + name), previous_dates_[name]) << name;
    }
    EXPECT_EQ(c_.Files("Quentaro/SIS"), (std::vector<std::string>{"Desinstalar.lst", "SIS.exe", "SYSARQ.DB",
                                                                  kPreviousLog, "antigo.dll", "config.exe"}));
    EXPECT_EQ(c_.Files("Quentaro/SIS/intl"), std::vector<std::string>{"fbintl.dll"});
    EXPECT_FALSE(c_.IsDir(std::string("Quentaro/SIS/") + kSetAsideFolder));
  }

  // A fresh case of a loop: a new host and shell, no target folder, the
  // process back at the drive root.
  void StartOver() {
    host_ = RecordingHost();
    shell_ = FakeShell();
    fs_.SetCurrentDir("C:\\");
    c_.Remove("Quentaro");
  }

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

  MemoryFileSystem fs_{"CD"};
  MemoryTree src_;
  MemoryTree c_;
  InstallValues values_;
  RecordingHost host_;
  FakeShell shell_;
  FakeProcesses processes_;
  std::unique_ptr<Installer> installer_;
  InstallOutcome outcome_;
  std::map<std::string, DosTime> previous_dates_;
  RegistryWriter* registry_ = nullptr;  // set: the installation leaves its uninstall data
  Text program_files_;                  // set: it leaves them under this folder
  InstallationLock* field_list_lock_ = nullptr;
  std::vector<ArchiveFile> system_files_;
  std::vector<ArchiveFile> engine_files_;
  int volumes_ = 0;
  size_t installer_files_listed_ = 0;
};

TEST_F(InstallTest, SetInOneFolder) {
  WriteArchives(2500);
  ASSERT_GE(volumes_, 3);
  bool campos_while_running = false;
  Text folder_while_running;
  shell_.on_start = [&] {
    campos_while_running = c_.Exists("campos.txt");
    folder_while_running = fs_.CurrentDir();
    processes_.ordem_running = 1;
  };
  shell_.on_wait = [&] { processes_.ordem_running = 0; };
  Run();

  const Text upd = kUpdatingConfig, chk = kChecking;
  EXPECT_EQ(Steps(), (std::vector<std::string>{
                         kStarting, kCheckingSet, kCreatingFolder + Text("C:\\Quentaro\\SIS"), upd, upd + "..",
                         upd + "....", upd + "......", upd + "........",
                         kUpdatingProgram, chk + Text(10, '.'), chk + Text(12, '.'), texts::kCreatingGroup,
                         texts::kSystemItem, texts::kHelpItem, texts::kMaintenanceItem,
                         texts::kOrderingItem, texts::kCreatingShortcut}));
  EXPECT_EQ(host_.log.front(), "disable navigation");
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_TRUE(Questions().empty());
  const auto progress = host_.Lines("status: ");
  EXPECT_NE(std::find(progress.begin(), progress.end(), kInstallingFile + Text("C:\\Quentaro\\SIS\\SIS.exe")),
            progress.end());
  EXPECT_NE(std::find(progress.begin(), progress.end(), kInstallingFile), progress.end());  // end of an archive

  // The restored files with their archived dates; the engine's language
  // files moved into intl.
  for (const auto& f : system_files_) {
    EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
    EXPECT_EQ(fs_.FileAge("C:\\Quentaro\\SIS\\" + f.name), f.date) << f.name;
  }
  EXPECT_EQ(c_.Read("Quentaro/SIS/fbclient.dll"), "client");
  EXPECT_EQ(c_.Files("Quentaro/SIS/intl"), (std::vector<std::string>{"fbintl.conf", "fbintl.dll"}));
  EXPECT_EQ(c_.Read("Quentaro/SIS/intl/fbintl.dll"), engine_files_[0].contents);
  EXPECT_EQ(fs_.FileAge("C:\\Quentaro\\SIS\\intl\\fbintl.conf"), kDate2);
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
  EXPECT_EQ(fs_.CurrentDir(), "C:\\Quentaro\\SIS");

  // Each Program Manager command was awaited.
  EXPECT_EQ(shell_.commands.size(), 5u);
  EXPECT_EQ(shell_.timeouts, std::vector<uint32_t>(5, 70));
  ASSERT_EQ(shell_.shortcuts.size(), 1u);
  EXPECT_EQ(outcome_.exit_code(), ExitCode::kSuccess);
  EXPECT_EQ(host_.log.back(), "end 0");
  EXPECT_EQ(shell_.shortcuts[0].path, "C:\\Quentaro\\SIS\\SIS.EXE");
  // The company name as the installed record holds it, for a support call.
  const auto& lines = host_.step_log.lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Configura\xE7\xE3o gravada: C:\\Quentaro\\SIS\\SYSARQ.DB (Raz\xE3o Social: " + Text(kCompany) + ")"),
            lines.end());
}

// A successful installation lists every file it wrote into the target (the
// language files where they were moved to, the uninstaller itself), leaves
// the uninstaller and registers the system; files of the folder it did not
// write are not listed.
// Another system's installation may make the target's parent folder just
// before this one does: the installation goes on in it, and one that fails
// afterwards takes back only its own folder.
TEST_F(InstallTest, AParentFolderMadeMeanwhileIsUsedAndNotTakenBack) {
  using Change = FaultInjectingFileSystem::Change;
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the installation fails" : "it succeeds");
    StartOver();
    WriteArchives();
    FaultInjectingFileSystem fs(fs_);
    fs.before_change = [&](Change change, const Text& path) {
      if (change == Change::kFolder && path == "C:\\Quentaro" && !fs_.DirExists(path)) {
        ASSERT_TRUE(fs_.CreateDir(path));
        c_.Write("Quentaro/OUTRO.txt", "the other system's");
      }
    };
    if (fails) fs.fail_create_dir = "\\intl";
    EXPECT_EQ(Run(fs) == 0, !fails);
    EXPECT_TRUE(fs_.DirExists("C:\\Quentaro"));
    EXPECT_EQ(c_.Read("Quentaro/OUTRO.txt"), "the other system's");
    EXPECT_EQ(fs_.DirExists("C:\\Quentaro\\SIS"), !fails);
    if (!fails) {
      EXPECT_EQ(c_.Read("Quentaro/SIS/config.exe"), "config program");
    }
  }
}

TEST_F(InstallTest, LeavesWhatTheUninstallerNeeds) {
  WriteArchives();
  c_.Write("Quentaro/SIS/intl/antigo.dat", "from before");
  MemoryRegistry registry;
  registry_ = &registry;
  Run();
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_EQ(c_.Read("Quentaro/SIS/Desinstalar.exe"), "uninstaller program");

  auto read = ReadFileList(fs_, values_.target_folder);
  ASSERT_TRUE(std::holds_alternative<FileList>(read));
  std::vector<Text> listed;
  for (const InstalledFile& f : std::get<FileList>(read).files()) listed.push_back(f.path);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<Text>{"Desinstalar.exe", "Ordem.exe", "SIS.exe", "SIS.hlp", "SYSARQ.DB", "config.exe",
                                       "dados.dat", "fbclient.dll", "intl\\fbintl.conf", "intl\\fbintl.dll"}));
  UninstallPlan plan = PlanUninstall(fs_, values_.target_folder, std::get<FileList>(read));
  EXPECT_EQ(plan.remove.size(), listed.size()) << "every listed file is as written";
  EXPECT_EQ(plan.kept, std::vector<Text>{"intl\\antigo.dat"});

  const Text key = UninstallKeyPath("Quentaro SIS");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayName"), "Sistema Comercial");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "InstallLocation"), "C:\\Quentaro\\SIS");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayVersion"), "2019.03.14");
  // The day of the installation, as Windows' list shows it.
  const Text date = registry.ReadText(RegistryRoot::kLocalMachine, key, "InstallDate").value_or("");
  EXPECT_EQ(date.size(), 8u) << date;
  EXPECT_EQ(date.find_first_not_of("0123456789"), Text::npos) << date;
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

// The log tells the ordering tool's run: its start (program and folder) and
// its end with the exit code and how long it ran. An exit code other than 0
// is a warning; the installation's outcome stands.
TEST_F(InstallTest, TheLogTellsTheOrderingToolsRun) {
  struct Case {
    const char* name;
    bool starts;
    uint32_t exit_code;
    std::vector<std::string> lines;  // beginnings, in order
  };
  const std::string started = "Programa de ordena\xE7\xE3o iniciado: C:\\Quentaro\\SIS\\Ordem.exe (pasta C:\\Quentaro\\SIS)";
  const Case cases[] = {
      {"ends well", true, 0, {started, "Programa de ordena\xE7\xE3o terminou: c\xF3" "digo de sa\xED" "da 0, "}},
      {"exits 7", true, 7, {started, "AVISO Programa de ordena\xE7\xE3o terminou com o c\xF3" "digo de sa\xED" "da 7 ("}},
      {"does not start", false, 0, {"Programa de ordena\xE7\xE3o n\xE3o iniciado: C:\\Quentaro\\SIS\\Ordem.exe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    WriteArchives();
    shell_.program_starts = c.starts;
    shell_.program_exit_code = c.exit_code;
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kSuccess));
    std::vector<std::string> found;
    for (const Text& line : host_.step_log.lines) {
      if (line.find("Programa de ordena\xE7\xE3o") == Text::npos) continue;
      for (const std::string& want : c.lines) {
        if (line.starts_with(want)) found.push_back(want);
      }
    }
    EXPECT_EQ(found, c.lines);
    EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  }
}

// While the ordering tool runs the installation cannot be cancelled. A
// window that goes all the same (the session ends) takes the installation
// back only once the tool has ended: nothing is removed under it.
TEST_F(InstallTest, NothingIsTakenBackUnderTheOrderingTool) {
  for (bool window_goes : {false, true}) {
    SCOPED_TRACE(window_goes ? "the window goes" : "the tool ends");
    StartOver();
    processes_ = FakeProcesses();
    WriteArchives();
    shell_.program_ends_after_waits = 3;
    std::vector<bool> held, target_there;
    shell_.on_start = [&] {
      processes_.ordem_running = 1;
      host_.end_at_pump = window_goes;
    };
    shell_.on_wait = [&] {
      held.push_back(host_.cancel_held);
      target_there.push_back(c_.Exists("Quentaro/SIS/SIS.exe"));
      if (shell_.waits.size() >= 3) processes_.ordem_running = 0;
    };
    const int code = Run();
    EXPECT_EQ(target_there, std::vector<bool>(3, true));
    EXPECT_EQ(held, std::vector<bool>(3, true));
    if (window_goes) {
      EXPECT_EQ(code, static_cast<int>(ExitCode::kCancelledDuringInstallation));
      EXPECT_FALSE(c_.IsDir("Quentaro"));
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_FALSE(host_.cancel_held);
      EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
    }
  }
}

// A set that does not take the record back (a CD; a write-protected floppy
// or a share without write access, where the write is refused) is normal:
// nobody is told, the log says why, the installation succeeds with the
// company name in the target's record.
TEST_F(InstallTest, ReadOnlySetKeepsItsRecordQuietly) {
  class LinesLog final : public StepLog {
   public:
    void Line(const Text& text) override { lines.push_back(text); }
    void Failure(const StepFailure&) override {}
    std::vector<Text> lines;
  };
  class LoggingHost : public RecordingHost {
   public:
    StepLog& Log() override { return log_lines; }
    LinesLog log_lines;
  };
  struct Case {
    const char* name;
    bool read_only_medium;
    std::string refused_write;  // creating files under this fails
    Text why;
  };
  const Text back = "D:\\set\\sysarq.db";
  const Case cases[] = {
      {"a CD", true, "", back + " (" + kReadOnlyMedium + ")"},
      {"a write-protected floppy", false, "D:\\set\\sysarq.db.~cp", kCannotCreateFile + back + " (write protected)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    values_.config_record = PlainRecord();
    WriteArchives();
    const std::string set_record = src_.Read("SYSARQ.DB");
    FaultInjectingFileSystem fs(fs_);
    if (c.read_only_medium) fs.read_only_medium = "D:\\set";
    fs.fail_create = c.refused_write;
    fs.error_text = "write protected";
    LoggingHost host;
    outcome_ = InstallOutcome();
    Installer installer(fs, shell_, processes_);
    installer.settings.wait_slice_ms = 50;
    int code = -1;
    code = static_cast<int>(installer.Install(values_, host, outcome_));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(host.Lines("info: "), std::vector<std::string>{kSucceeded});
    EXPECT_EQ(src_.Read("SYSARQ.DB"), set_record);
    EXPECT_EQ(src_.Files(), (std::vector<std::string>{"SIS.BCK", "SYSARQ.DB", "campos.txt", "config.exe", "fire2.BCK", "setup.exe"}));
    EXPECT_EQ(c_.Read("Quentaro/SIS/SYSARQ.DB"), RebuildConfigRecord(PlainRecord(), kCompany) + "\r\n");
    const auto& lines = host.log_lines.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), kRecordNotWrittenBack + c.why), lines.end());
  }
}

// The set takes the record back once the installation is in place and disk 1
// is back, and only when it does not hold it already: twenty deployments
// from one shared folder write it once.
TEST_F(InstallTest, SetRecordIsWrittenBackOnceInPlaceAndOnlyWhenItDiffers) {
  const std::string rebuilt = RebuildConfigRecord(PlainRecord(), kCompany) + "\r\n";
  struct Case {
    const char* name;
    bool set_holds_it;    // the set's record is the rebuilt one already
    bool disk1_back;      // the last "disk 1" prompt finds the disk
    bool written;         // the set's record is replaced
    const char* log_end;  // a line of the log ends so
  };
  const Case cases[] = {
      {"a set with the earlier company name", false, true, true, "SIS\\sysarq.db -> D:\\set\\sysarq.db"},
      {"a set that holds the record already", true, true, false, "Conjunto de instala\xE7\xE3o j\xE1 atualizado: D:\\set\\sysarq.db"},
      {"disk 1 not back at the end", false, false, false, "D:\\set\\sysarq.db (o disco 1 n\xE3o est\xE1 no drive)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    values_.config_record = PlainRecord();
    WriteArchives();
    src_.Write("SYSARQ.DB", c.set_holds_it ? rebuilt : ScrambleText(PlainRecord()) + "\r\n");
    const std::string before = src_.Read("SYSARQ.DB");
    const DosTime before_date = src_.Date("SYSARQ.DB");
    // Disk 1 leaves the drive with the set's record and setup.exe on it.
    const MemoryTree away(fs_, "D:\\away");
    src_.MoveTo("setup.exe", away.Path("setup.exe"));
    src_.MoveTo("SYSARQ.DB", away.Path("SYSARQ.DB"));
    host_.answers = {c.disk1_back};
    host_.on_question = [&](const Text&) {
      if (!c.disk1_back) return;
      away.MoveTo("setup.exe", src_.Path("setup.exe"));
      away.MoveTo("SYSARQ.DB", src_.Path("SYSARQ.DB"));
    };
    // A write of the set's record is seen by its temporary copy.
    FaultInjectingFileSystem fs(fs_);
    if (!c.written) fs.fail_create = "set\\sysarq.db.~cp";
    EXPECT_EQ(Run(fs), 0);
    EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
    if (c.disk1_back) {
      EXPECT_EQ(src_.Read("SYSARQ.DB"), c.written ? rebuilt : before);
      if (!c.written) {
        EXPECT_EQ(src_.Date("SYSARQ.DB"), before_date);
      }
    } else {
      EXPECT_EQ(away.Read("SYSARQ.DB"), before);
      EXPECT_FALSE(src_.Exists("SYSARQ.DB"));
    }
    const auto& lines = host_.step_log.lines;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Text& l) { return testing::EndsWith(l, c.log_end); }))
        << c.log_end;
    for (const Text& line : lines) EXPECT_EQ(line.find(kCannotCreateFile), Text::npos) << line;
  }
}

// Volumes on floppies: each prompt appears while the volume that the restore
// needs is missing, and the volume is looked for under the archive being
// restored. The "user" inserts a disk by moving its files into the set.
TEST_F(InstallTest, FloppiesAskForTheVolumeTheRestoreNeeds) {
  WriteArchives(2500);
  ASSERT_GE(volumes_, 3);
  const MemoryTree away(fs_, "D:\\floppies");
  for (const char* v : {"SIS.002", "SIS.003", "setup.exe"}) src_.MoveTo(v, away.Path(v));
  // Disk 2 holds SIS.002; disk 3 SIS.003; the first "insert" finds no disk.
  std::vector<std::vector<std::string>> disks = {{}, {"SIS.002"}, {"SIS.003"}, {"setup.exe"}};
  size_t next = 0;
  std::vector<Text> folders;  // the current folder at each question
  host_.answers = {true, true, true, true};
  host_.on_question = [&](const Text&) {
    folders.push_back(fs_.CurrentDir());
    for (const auto& f : disks[next]) away.MoveTo(f, src_.Path(f));
    ++next;
  };
  Run();

  const Text letter(1, values_.source_folder[0]);
  // Without a checksum list the prompt cannot count the disks.
  const std::string need2 = "ask: Instala\xE7\xE3o | Coloque o disco 2 (SIS.002) no drive " + letter +
                            ": e clique em Confirma. -> yes";
  const std::string need3 = "ask: Instala\xE7\xE3o | Coloque o disco 3 (SIS.003) no drive " + letter +
                            ": e clique em Confirma. -> yes";
  const std::string disk1 =
      "ask: Instala\xE7\xE3o | Coloque novamente o disco 1 da Instala\xE7\xE3o no drive <" + letter + "> -> yes";
  std::vector<std::string> asked;
  for (const auto& l : host_.log) {
    if (l.rfind("ask: ", 0) == 0) asked.push_back(l);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{need2, need2, need3, disk1}));
  // The volumes after the third lie in the set: no one disk to name.
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  // The restore runs in the target folder; disk 1 is asked for from the root.
  EXPECT_EQ(folders, (std::vector<Text>{"C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS", "C:\\Quentaro\\SIS", "C:\\"}));
  EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
  EXPECT_EQ(c_.Read("Quentaro/SIS/dados.dat"), system_files_[3].contents);
}

// Each disk is checked against the checksum list of disk 1 before anything of
// it is read: a disk 2 of another set, then disk 3 of this set in place of
// disk 2, are named as such and the disk is asked for again; the right disks
// then install the system whole. Disks are swapped as in a floppy drive: the
// files of the disk taken out leave the drive. Disk 1 holds what the README
// puts on it (the engine's archive, campos.txt, setup.exe...): after the last
// volume it is asked for by its name before any of them is looked for.
TEST_F(InstallTest, DisksOfAnotherSetOrOutOfTurnAreRefused) {
  WriteArchives(2500);
  ASSERT_EQ(volumes_, 4);
  WriteChecksumList("SIS", system_files_);
  // Another set's disk 2: the same system, other contents.
  const MemoryTree other(fs_, "D:\\other");
  std::vector<ArchiveFile> other_files = system_files_;
  other_files[0].contents = Pattern(6000, 9);
  ASSERT_EQ(WriteArchive(other, "", "SIS", other_files, 2500), 4);
  const MemoryTree away(fs_, "D:\\floppies");
  // Each disk's files wait outside the drive as "<disk>_<file>".
  std::map<std::string, std::vector<std::string>> disks = {
      {"2", {"SIS.002"}}, {"3", {"SIS.003"}}, {"4", {"SIS.004"}}, {"foreign", {"SIS.002"}}};
  for (const char* v : {"SIS.002", "SIS.003", "SIS.004"}) src_.MoveTo(v, away.Path(v[6] + std::string("_") + v));
  other.MoveTo("SIS.002", away.Path("foreign_SIS.002"));
  std::string in_drive = "1";
  auto insert = [&](const std::string& disk) {
    disks[in_drive] = src_.Files();
    for (const auto& f : disks[in_drive]) src_.MoveTo(f, away.Path(in_drive + "_" + f));
    for (const auto& f : disks[disk]) away.MoveTo(disk + "_" + f, src_.Path(f));
    in_drive = disk;
  };
  const std::vector<std::string> inserted = {"foreign", "3", "2", "3", "4", "1"};
  size_t next = 0;
  host_.answers = {true, true, true, true, true, true};
  host_.on_question = [&](const Text&) { insert(inserted[next++]); };
  EXPECT_EQ(Run(), 0);

  const std::string prompt = "ask: Instala\xE7\xE3o | Coloque o disco ";
  const std::string end = " no drive D: e clique em Confirma. -> yes";
  std::vector<std::string> asked;
  for (const auto& l : host_.log) {
    if (l.rfind("ask: ", 0) == 0 || l.rfind("info: ", 0) == 0) asked.push_back(l);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{
                       prompt + "2 de 4 (SIS.002)" + end,
                       "info: O disco no drive D: n\xE3o confere com este conjunto de instala\xE7\xE3o: SIS.002 \xE9 de "
                       "outro conjunto, de outra vers\xE3o ou est\xE1 danificado.",
                       prompt + "2 de 4 (SIS.002)" + end,
                       "info: O disco no drive D: \xE9 o disco 3 de 4 (SIS.003) deste conjunto, n\xE3o o disco 2.",
                       prompt + "2 de 4 (SIS.002)" + end,
                       prompt + "3 de 4 (SIS.003)" + end,
                       prompt + "4 de 4 (SIS.004)" + end,
                       prompt + "1 de 4 (SIS.BCK)" + end,
                       std::string("info: ") + kSucceeded}));
  for (const auto& f : system_files_) EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
}

// A disk is read once: its volume is checked against the list as it comes
// in, and the restore reads what was read then, not the disk again.
TEST_F(InstallTest, EachDiskIsReadOnce) {
  class CountingOpens : public FaultInjectingFileSystem {
   public:
    using FaultInjectingFileSystem::FaultInjectingFileSystem;
    OpenResult OpenRead(const Text& path, Share share) override {
      ++opened[FileNamePart(path)];
      return FaultInjectingFileSystem::OpenRead(path, share);
    }
    std::map<Text, int> opened;
  };
  WriteArchives(2500);
  ASSERT_EQ(volumes_, 4);
  WriteChecksumList("SIS", system_files_);
  const MemoryTree away(fs_, "D:\\floppies");
  for (const char* v : {"SIS.002", "SIS.003", "SIS.004", "setup.exe"}) src_.MoveTo(v, away.Path(v));
  const std::vector<std::string> disks = {"SIS.002", "SIS.003", "SIS.004", "setup.exe"};
  size_t next = 0;
  host_.answers = {true, true, true, true};
  host_.on_question = [&](const Text&) {
    if (next > 0 && next < 4) src_.MoveTo(disks[next - 1], away.Path(disks[next - 1]));
    away.MoveTo(disks[next], src_.Path(disks[next]));
    ++next;
  };
  CountingOpens fs(fs_);
  EXPECT_EQ(Run(fs), 0);
  for (const auto& f : system_files_) EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
  for (const char* v : {"SIS.002", "SIS.003", "SIS.004"}) EXPECT_EQ(fs.opened[v], 1) << v;
}

// With nobody to ask (a silent run), a disk of another set in the drive
// stops the restore as a failure naming the volume, and the installation is
// taken back.
TEST_F(InstallTest, DiskOfAnotherSetWithNobodyToAsk) {
  class SilentHost : public RecordingHost {
   public:
    bool AsksQuestions() const override { return false; }
  };
  SilentHost silent;
  WriteArchives(2500);
  WriteChecksumList("SIS", system_files_);
  const std::string held = src_.Read("SIS.002");
  src_.Remove("SIS.002");
  silent.on_status = [&](const Text& text) {
    // After the set check, another set's disk 2 is in the drive.
    if (text == kUpdatingProgram) src_.Write("SIS.002", held + "x");
  };
  outcome_ = InstallOutcome();
  Installer installer(fs_, shell_, processes_);
  int code = -1;
  code = static_cast<int>(installer.Install(values_, silent, outcome_));
  EXPECT_EQ(code, static_cast<int>(ExitCode::kInstallationFailed));
  ASSERT_FALSE(outcome_.failures().empty());
  EXPECT_EQ(outcome_.failures()[0].subject, src_.Path("SIS.002"));
  EXPECT_EQ(outcome_.failures()[0].error, kVolumeForeign);
  EXPECT_TRUE(silent.Lines("ask: ").empty());
  EXPECT_FALSE(c_.IsDir("Quentaro"));
}

// The second volume in the set does not stop the prompt for a third that is
// missing, nor for a volume of the engine's archive.
TEST_F(InstallTest, AsksWhileTheNeededVolumeIsMissing) {
  struct Case {
    const char* name;
    std::string missing;  // the volume that is not in the set
    std::string stem;     // of the archive that spans volumes
    std::vector<std::string> infos;
  };
  const Case cases[] = {
      // Two volumes lie there: no disk to name.
      {"third volume of the system", "SIS.003", "SIS", {kSucceeded}},
      // The engine's first volume alone, as on its disk.
      {"second volume of the engine", "fire2.002", "fire2",
       {"O disco no drive D: \xE9 o disco 1 (fire2.BCK) deste conjunto, n\xE3o o disco 2.", kSucceeded}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    MemoryTree src(fs_, "D:\\set-" + c.stem);
    values_.source_folder = src.Path();
    src.Write("config.exe", "x");
    src.Write("campos.txt", "x");
    src.Write("setup.exe", "x");
    int n = WriteArchive(src, "", c.stem, c.stem == "SIS" ? system_files_ : engine_files_, 2000);
    ASSERT_GE(n, c.stem == "SIS" ? 3 : 2);
    if (c.stem != "SIS") WriteArchive(src, "", "SIS", {{"SIS.exe", "x", kDate1}, {"Ordem.exe", "x", kDate1}}, 0);
    src.Write("SIS.002", src.Exists("SIS.002") ? src.Read("SIS.002") : "a stray second volume");
    const std::string held = src.Read(c.missing);
    src.Remove(c.missing);
    host_ = RecordingHost();
    host_.answers = {true, true};
    int asked = 0;
    host_.on_question = [&](const Text&) {
      if (++asked == 2) src.Write(c.missing, held);
    };
    Run();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Infos(), c.infos);
  }
}

// A cancel at a volume prompt takes the installation back: a new one leaves
// no folder, a reinstallation gets the previous files back.
TEST_F(InstallTest, CancelAtAVolumePromptTakesTheInstallationBack) {
  for (bool reinstall : {false, true}) {
    SCOPED_TRACE(reinstall ? "reinstallation" : "new installation");
    StartOver();
    if (reinstall) MakePreviousInstallation();
    WriteArchives(2500);
    const std::string held = src_.Read("SIS.002");
    src_.Remove("SIS.002");
    host_.answers = {false};
    const std::string set_record = src_.Read("SYSARQ.DB");
    const DosTime set_record_date = src_.Date("SYSARQ.DB");
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kCancelledDuringInstallation));
    EXPECT_EQ(Infos(), std::vector<std::string>{kInstallationCancelled});
    EXPECT_EQ(src_.Read("SYSARQ.DB"), set_record);
    EXPECT_EQ(src_.Date("SYSARQ.DB"), set_record_date);
    // The log says a cancel, not a failure of the missing volume.
    EXPECT_TRUE(outcome_.failures().empty());
    const auto& lines = host_.step_log.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Cancelada pelo usu\xE1rio no pedido do disco de D:\\set\\SIS.002"),
              lines.end());
    for (const Text& line : lines) EXPECT_EQ(line.find("SIS.002: "), Text::npos) << line;
    EXPECT_TRUE(shell_.commands.empty());
    EXPECT_TRUE(shell_.shortcuts.empty());
    EXPECT_TRUE(shell_.started.empty());
    if (reinstall) {
      ExpectPreviousInstallation();
    } else {
      EXPECT_FALSE(c_.IsDir("Quentaro"));
    }
    src_.Write("SIS.002", held);
  }
}

// Disk 1 asked for after the last volume comes before the engine's archive
// and the field list are read: a cancel there takes the installation back;
// with nobody to ask (a silent run) disk 1 is a missing volume, a failure.
TEST_F(InstallTest, CancelWhenDiskOneIsAskedForAfterTheLastVolume) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "nobody asked" : "cancelled");
    StartOver();
    WriteArchives(2500);
    const MemoryTree away(fs_, "D:\\floppies");
    // Disk 2 comes in: every file of disk 1 leaves the drive.
    host_.answers = {true, false};
    host_.asks_questions = !silent;
    for (const char* v : {"SIS.003", "SIS.004"}) {
      if (src_.Exists(v)) src_.MoveTo(v, away.Path(v));
    }
    src_.MoveTo("SIS.002", away.Path("SIS.002"));
    host_.on_question = [&, first = true](const Text&) mutable {
      if (!first) return;
      first = false;
      for (const auto& f : src_.Files()) src_.MoveTo(f, away.Path(f));
      for (const char* v : {"SIS.002", "SIS.003", "SIS.004"}) {
        if (away.Exists(v)) away.MoveTo(v, src_.Path(v));
      }
    };
    Run();
    if (silent) {
      EXPECT_EQ(outcome_.exit_code(), ExitCode::kInstallationFailed);
    } else {
      EXPECT_EQ(outcome_.exit_code(), ExitCode::kCancelledDuringInstallation);
      ASSERT_EQ(Questions().size(), 2u);
      EXPECT_NE(Questions().back().find("Coloque o disco 1 (SIS.BCK) no drive D: e clique em Confirma."), Text::npos)
          << Questions().back();
    }
    EXPECT_FALSE(c_.IsDir("Quentaro"));
    EXPECT_TRUE(shell_.started.empty());
  }
}

// The last prompt for disk 1 comes once everything is installed: a cancel
// there only stops the asking; the installation is complete.
TEST_F(InstallTest, CancelAtTheLastDiskOnePromptKeepsTheInstallation) {
  WriteArchives();
  src_.Remove("setup.exe");
  host_.answers = {false};
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Questions().size(), 1u);
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_EQ(shell_.commands.size(), 5u);
  EXPECT_EQ(shell_.shortcuts.size(), 1u);
  EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
}

// The field list leaves the drive root as soon as the ordering tool has
// ended, before disk 1 is asked for, and once more at the very end if it has
// turned up there again in the meantime.
TEST_F(InstallTest, FieldListLeavesTheRootAfterTheToolAndAtTheEnd) {
  WriteArchives();
  src_.Remove("setup.exe");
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

// A campos.txt of the customer's own at the drive root waits aside while the
// set's is there for the ordering tool, and is back afterwards, whether the
// installation succeeds or is cancelled while the tool runs.
TEST_F(InstallTest, CustomersFieldListAtTheRootIsKept) {
  for (bool cancel_while_running : {false, true}) {
    SCOPED_TRACE(cancel_while_running ? "cancelled while the tool runs" : "installed");
    StartOver();
    WriteArchives();
    c_.Write("campos.txt", "the customer's own");
    std::string at_root_while_running;
    shell_.on_start = [&] {
      at_root_while_running = c_.Read("campos.txt");
      if (cancel_while_running) host_.end_at_pump = true;  // the window is closed
    };
    const int code = Run();
    EXPECT_EQ(at_root_while_running, "campo1\r\ncampo2\r\n");
    EXPECT_EQ(c_.Read("campos.txt"), "the customer's own");
    EXPECT_EQ(c_.Files(""), std::vector<std::string>{"campos.txt"});
    EXPECT_EQ(code, static_cast<int>(cancel_while_running ? ExitCode::kCancelledDuringInstallation : ExitCode::kSuccess));
    EXPECT_EQ(c_.IsDir("Quentaro/SIS"), !cancel_while_running);
  }
}

// The machine's lock of the ordering step as other installations hold it:
// held elsewhere for the first `held_for` tries (for ever when negative),
// then this run's.
class MachineLock final : public InstallationLock {
 public:
  LockResult Take(const Text& name, Text&) override {
    EXPECT_EQ(name, kFieldListLockName);
    if (held_for != 0) {
      if (held_for > 0) --held_for;
      if (while_held_elsewhere) while_held_elsewhere();
      return LockResult::kHeldElsewhere;
    }
    if (!held && on_taken) on_taken();
    held = true;
    return LockResult::kTaken;
  }
  void Release() override { held = false; }
  int held_for = 0;
  bool held = false;
  std::function<void()> while_held_elsewhere, on_taken;
};

// One ordering step at a time on the machine: while another installation's
// field list lies at the drive's root this one waits, touching nothing
// there, and goes on once the other is done; past the limit it ends with exit
// code 6 and is taken back. Once its own step is over, a field list at the
// root is no longer its to remove.
TEST_F(InstallTest, OneOrderingStepAtATimeOnTheMachine) {
  const std::string others = "the other system's fields";
  struct Case {
    const char* name;
    int held_for;
    ExitCode code;
  };
  for (const Case& c : {Case{"the other ends", 3, ExitCode::kSuccess},
                        Case{"the other outlasts the limit", -1, ExitCode::kAnotherInstallationRunning}}) {
    SCOPED_TRACE(c.name);
    StartOver();
    WriteArchives();
    MachineLock lock;
    field_list_lock_ = &lock;
    c_.Write("campos.txt", others);
    lock.held_for = c.held_for;
    int waits = 0;
    lock.while_held_elsewhere = [&] {
      ++waits;
      EXPECT_EQ(c_.Read("campos.txt"), others);
    };
    // The other installation takes its field list away as it lets go.
    lock.on_taken = [&] { c_.Remove("campos.txt"); };
    std::string at_root_while_running;
    shell_.on_start = [&] { at_root_while_running = c_.Read("campos.txt"); };
    EXPECT_EQ(Run(), static_cast<int>(c.code));
    EXPECT_FALSE(lock.held);
    const auto& lines = host_.step_log.lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Aguardando a ordena\xE7\xE3o de arquivos de outra instala\xE7\xE3o (C:\\campos.txt)"),
              lines.end());
    const auto steps = Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), kWaitingForFieldList), steps.end());
    if (c.code == ExitCode::kSuccess) {
      EXPECT_EQ(waits, 3);
      EXPECT_EQ(at_root_while_running, "campo1\r\ncampo2\r\n");
      EXPECT_FALSE(c_.Exists("campos.txt"));
      EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
    } else {
      EXPECT_GE(waits, 8);  // 400 ms in slices of 50
      EXPECT_TRUE(shell_.started.empty());
      EXPECT_EQ(c_.Read("campos.txt"), others);
      EXPECT_EQ(c_.Files(""), std::vector<std::string>{"campos.txt"});
      EXPECT_FALSE(c_.IsDir("Quentaro"));
      ASSERT_FALSE(outcome_.failures().empty());
      EXPECT_EQ(outcome_.failures().front().step, InstallStep::kFieldListLock);
      EXPECT_EQ(Infos(), std::vector<std::string>{kAnotherOrderingRunning});
    }
  }

  // The step over, the lock goes; another installation's field list at the
  // root at the end stays where it is.
  StartOver();
  WriteArchives();
  MachineLock lock;
  field_list_lock_ = &lock;
  src_.Remove("setup.exe");
  host_.answers = {true};
  host_.on_question = [&](const Text&) {
    EXPECT_FALSE(lock.held);
    c_.Write("campos.txt", others);
    lock.held_for = -1;
    src_.Write("setup.exe", "setup program");
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(c_.Read("campos.txt"), others);
  field_list_lock_ = nullptr;
}

TEST_F(InstallTest, SourceAtTheRootOfADrive) {
  MemoryTree d(fs_, "D:\\");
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

// Links planted in the target (to a file and a folder elsewhere, one named
// like the set-aside folder, one named like a file of the archive): a
// reinstallation, whether it succeeds or fails and is taken back, neither
// follows, moves nor removes through them; what they point at stays byte
// for byte and date for date.
TEST_F(InstallTest, LinksInTheTargetAreNeverFollowed) {
  MemoryTree outside(fs_, "D:\\fora");
  const DosTime then = PackDosTime({2020, 5, 6, 7, 8, 10});
  struct Outside {
    std::string name, bytes;
  };
  const Outside files[] = {{"vitima.txt", "not the system's"}, {"dados.txt", "not the system's either"},
                           {"pasta/interno.txt", "inside a folder elsewhere"}};
  // Also where removing or moving a link's name reaches what it points at.
  const std::pair<bool, bool> variants[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const auto& [fails, through] : variants) {
    SCOPED_TRACE(std::string(fails ? "a reinstallation that fails" : "a reinstallation") +
                 (through ? ", changes through links" : ""));
    StartOver();
    fs_.changes_through_links = through;
    outside.Remove("");
    for (const auto& f : files) outside.Write(f.name, f.bytes, then);
    WriteArchives();
    MakePreviousInstallation();
    ASSERT_TRUE(fs_.AddLink("C:\\Quentaro\\SIS\\ligado.dll", "D:\\fora\\vitima.txt"));
    ASSERT_TRUE(fs_.AddLink("C:\\Quentaro\\SIS\\dados.dat", "D:\\fora\\dados.txt"));
    ASSERT_TRUE(fs_.AddLink("C:\\Quentaro\\SIS\\pasta", "D:\\fora\\pasta"));
    ASSERT_TRUE(fs_.AddLink(Text("C:\\Quentaro\\SIS\\") + kSetAsideFolder, "D:\\fora\\pasta"));
    FaultInjectingFileSystem faulty(fs_);
    if (fails) faulty.short_write = "SIS\\SIS.hlp";  // a full disk
    const int code = Run(faulty);

    EXPECT_EQ(code, static_cast<int>(fails ? ExitCode::kInstallationFailed : ExitCode::kSuccess));
    for (const auto& f : files) {
      EXPECT_EQ(outside.Read(f.name), f.bytes) << f.name;
      EXPECT_EQ(outside.Date(f.name), then) << f.name;
    }
    EXPECT_EQ(outside.Files(), (std::vector<std::string>{"dados.txt", "vitima.txt"}));
    EXPECT_EQ(outside.Files("pasta"), std::vector<std::string>{"interno.txt"});
    EXPECT_TRUE(fs_.IsLink("C:\\Quentaro\\SIS\\ligado.dll"));
    EXPECT_TRUE(fs_.IsLink("C:\\Quentaro\\SIS\\pasta"));
    EXPECT_TRUE(fs_.IsLink(Text("C:\\Quentaro\\SIS\\") + kSetAsideFolder));
    // The set-aside folder was one of the installation's own, and is gone.
    EXPECT_FALSE(fs_.DirExists(Text("C:\\Quentaro\\SIS\\") + kSetAsideFolder + " (2)"));
    EXPECT_FALSE(fs_.FileExists(Text("C:\\Quentaro\\SIS\\") + kJournalName));
    if (fails) {
      EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), "old program");
      EXPECT_EQ(c_.Read("Quentaro/SIS/antigo.dll"), "old library");
    } else {
      // The restore put the archive's file in place of the link of its name.
      EXPECT_FALSE(fs_.IsLink("C:\\Quentaro\\SIS\\dados.dat"));
      EXPECT_EQ(c_.Read("Quentaro/SIS/dados.dat"), system_files_[3].contents);
      EXPECT_FALSE(c_.Exists("Quentaro/SIS/antigo.dll"));
    }
  }
}

// A target folder, a folder on its way or an intl that is a link would take
// the installation elsewhere: refused before anything changes.
TEST_F(InstallTest, ALinkForTheTargetIsRefused) {
  MemoryTree outside(fs_, "D:\\fora");
  for (const char* link : {"C:\\Quentaro\\SIS", "C:\\Quentaro", "C:\\Quentaro\\SIS\\intl"}) {
    SCOPED_TRACE(link);
    StartOver();
    outside.Remove("");
    outside.Write("arquivo.txt", "elsewhere");
    WriteArchives();
    if (Text(link) != "C:\\Quentaro") c_.MakeDir("Quentaro");
    if (Text(link).ends_with("intl")) c_.Write("Quentaro/SIS/SIS.exe", "old program");
    ASSERT_TRUE(fs_.AddLink(link, "D:\\fora"));
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kTargetNotPrepared));
    ASSERT_FALSE(outcome_.failures().empty());
    EXPECT_EQ(outcome_.failures()[0].subject, link);
    EXPECT_EQ(outcome_.failures()[0].error, kLinkRefused);
    EXPECT_EQ(outside.Files(), std::vector<std::string>{"arquivo.txt"});
    EXPECT_EQ(outside.Read("arquivo.txt"), "elsewhere");
  }
}

// The lines a recovery logs.
class LinesLog : public StepLog {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  void Failure(const StepFailure& failure) override { lines.push_back(failure.subject + ": " + failure.error); }
  std::vector<Text> lines;
};

// Stops the run where it stands, as a power cut or an ended process would:
// nothing of the sequence's own catches it, nothing is taken back.
struct Interruption {};

// An installation cut short at any point is recovered by the next run: the
// previous installation back exactly (bytes and dates) with nothing left
// set aside, or, once the new one was complete, the new one; the log says
// what was recovered. The next installation then runs as asked.
TEST_F(InstallTest, AnInterruptedInstallationIsRecovered) {
  struct Case {
    const char* name;
    bool reinstall;
    std::string status;  // the run stops when the status line shows this
    RecoveryResult result;
    bool lists = false;  // the set holds its checksum lists
  };
  const Case cases[] = {
      {"while setting aside", true, kSettingAside + std::string("config.exe"), RecoveryResult::kPreviousPutBack},
      {"while restoring", true, kInstallingFile + std::string("C:\\Quentaro\\SIS\\SIS.hlp"),
       RecoveryResult::kPreviousPutBack},
      {"after the restore", true, kChecking + std::string(10, '.'), RecoveryResult::kPreviousPutBack},
      {"while keeping the customer's files", true, kKeepingFile + std::string("config.exe"),
       RecoveryResult::kPreviousPutBack},
      {"while removing the previous files", true, kRemovingPrevious, RecoveryResult::kCompleted},
      {"a new installation while restoring", false, kInstallingFile + std::string("C:\\Quentaro\\SIS\\SIS.hlp"),
       RecoveryResult::kPreviousPutBack},
      // With the checksum lists, the files written before are not yet
      // reported (their volume is still being read): the journal names them.
      {"while restoring, with the checksum lists", true,
       kInstallingFile + std::string("C:\\Quentaro\\SIS\\dados.dat"), RecoveryResult::kPreviousPutBack, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    c_.Remove("campos.txt");
    c_.Write("campos.txt", "the customer's own");
    WriteArchives();
    if (c.lists) {
      WriteChecksumList("SIS", system_files_);
      WriteChecksumList("fire2", engine_files_);
    }
    if (c.reinstall) {
      MakePreviousInstallation();
      // The customer touched config.exe since it was installed: it is kept.
      c_.Write("Quentaro/SIS/config.exe", "old config", PackDosTime({2024, 1, 2, 3, 4, 6}));
      previous_dates_["config.exe"] = c_.Date("Quentaro/SIS/config.exe");
    }
    host_.on_status = [&](const Text& text) {
      if (text != c.status) return;
      if (c.lists) {
        // A power cut here leaves the files written so far, which the
        // restore has not reported yet: the journal names them already.
        JournalState written_so_far;
        JournalError error;
        ASSERT_EQ(ReadJournal(fs_, values_.target_folder, written_so_far, error), JournalRead::kRead);
        for (const char* name : {"SIS.exe", "SIS.hlp", "Ordem.exe"}) {
          EXPECT_NE(std::find(written_so_far.written.begin(), written_so_far.written.end(), Text(name)),
                    written_so_far.written.end())
              << name;
        }
      }
      throw Interruption();
    };
    installer_ = std::make_unique<Installer>(fs_, shell_, processes_);
    installer_->settings.clock = [] { return LocalTime{2026, 12, 16, 8, 22, 16}; };
    EXPECT_THROW(installer_->Install(values_, host_, outcome_), Interruption);
    host_.on_status = nullptr;
    installer_.reset();
    fs_.SetCurrentDir("C:\\");
    ASSERT_TRUE(c_.Exists(std::string("Quentaro/SIS/") + kJournalName));

    LinesLog log;
    EXPECT_EQ(RecoverInterruptedInstallation(fs_, values_.target_folder, log), c.result);
    EXPECT_FALSE(log.lines.empty());
    EXPECT_EQ(c_.Read("campos.txt"), "the customer's own");
    EXPECT_FALSE(c_.Exists("campos.txt.~setup"));
    if (c.result == RecoveryResult::kCompleted) {
      for (const auto& f : system_files_) EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
      EXPECT_FALSE(c_.Exists("Quentaro/SIS/antigo.dll"));
      EXPECT_EQ(c_.Files(std::string("Quentaro/SIS/") + kSetAsideFolder), std::vector<std::string>{});
      EXPECT_FALSE(c_.IsDir(std::string("Quentaro/SIS/") + kSetAsideFolder));
      // The customer's files, kept before the interruption, stay kept; the
      // earlier log stays in its place.
      EXPECT_EQ(c_.Files("Quentaro/SIS/Arquivos anteriores 2026-12-16 08.22"),
                (std::vector<std::string>{"config.exe"}));
      EXPECT_EQ(c_.Read(std::string("Quentaro/SIS/") + kPreviousLog), "earlier log");
    } else if (c.reinstall) {
      ExpectPreviousInstallation();
      EXPECT_FALSE(c_.IsDir("Quentaro/SIS/Arquivos anteriores 2026-12-16 08.22"));
      EXPECT_EQ(c_.Read("Quentaro/SIS/dados/cadastro.dat"), "customer data");
    } else {
      EXPECT_FALSE(c_.IsDir("Quentaro/SIS"));
    }
    EXPECT_FALSE(c_.Exists(std::string("Quentaro/SIS/") + kJournalName));
    // Nothing pending any more; the next installation goes as asked.
    EXPECT_EQ(RecoverInterruptedInstallation(fs_, values_.target_folder, log), RecoveryResult::kNothingPending);
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kSuccess));
    EXPECT_EQ(c_.Read("campos.txt"), "the customer's own");
  }
}

// Every file and folder of drive C: bytes and dates ("<dir>" for a folder).
using DriveTree = std::map<Text, std::pair<std::string, DosTime>>;
void SnapshotInto(MemoryFileSystem& fs, const Text& dir, DriveTree& tree) {
  for (const DirEntry& e : fs.List(dir)) {
    const Text path = JoinPath(dir, e.name);
    if (e.is_dir) {
      tree[path] = {"<dir>", kNoDosTime};
      SnapshotInto(fs, path, tree);
    } else {
      tree[path] = {fs.Contents(path).value_or("<unreadable>"), fs.FileAge(path)};
    }
  }
}
// The paths where two trees differ, for a failure's message.
std::string Differences(const DriveTree& a, const DriveTree& b) {
  std::string out;
  for (const auto& [path, v] : a) {
    auto at = b.find(path);
    if (at == b.end()) out += "  only now: " + path + "\n";
    else if (at->second != v) {
      out += "  differs: " + path + " " + std::to_string(v.second) + " " + std::to_string(at->second.second) + "\n";
      if (v.first.size() < 2000) out += v.first + "\n--\n" + at->second.first + "\n";
    }
  }
  for (const auto& [path, v] : b) {
    if (!a.count(path)) out += "  missing: " + path + "\n";
  }
  return out;
}
DriveTree SnapshotOfC(MemoryFileSystem& fs) {
  DriveTree tree;
  SnapshotInto(fs, "C:\\", tree);
  return tree;
}

// A power cut at every change the installation makes to the disk (each file
// created, written, moved or removed, each folder, each fact of its record),
// then at every change of the recovery that follows, then a whole recovery:
// the end is the previous installation exactly (bytes and dates, the
// customer's files, its field list at the root, its uninstaller and entry),
// or the whole new one with its own. For a reinstallation over customer
// files (data, a changed file of the set, a file the set writes over) and
// for a new installation; with a set that has checksum lists (the record
// then announces the files ahead, many in one flush) and one without.
TEST_F(InstallTest, CutAtEveryStepAndAgainDuringTheRecovery) {
  MemoryRegistry registry;
  const Text key = UninstallKeyPath("Quentaro SIS");
  const Text target = values_.target_folder;
  DriveTree before, after;
  const InstallValues values = values_;
  bool listed = false;
  auto arrange = [&](bool reinstall) {
    StartOver();
    values_ = values;
    // The set as it came: a run that ends installed writes its record back.
    src_.Write("SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    registry = MemoryRegistry();
    c_.Remove("campos.txt");
    c_.Write("campos.txt", "the customer's own", PackDosTime({2022, 2, 2, 2, 2, 2}));
    WriteArchives();
    if (listed) {
      WriteChecksumList("SIS", system_files_);
      WriteChecksumList("fire2", engine_files_);
    }
    if (!reinstall) return;
    MakePreviousInstallation();
    c_.Write("Quentaro/SIS/Desinstalar.exe", "old uninstaller", PackDosTime({2023, 10, 2, 9, 30, 0}));
    FileList list = std::get<FileList>(ReadFileList(fs_, target));
    list.AddWritten(fs_, target, "Desinstalar.exe");
    c_.Write("Quentaro/SIS/Desinstalar.lst", FormatFileList(list), PackDosTime({2023, 10, 2, 9, 30, 2}));
    c_.Write("Quentaro/SIS/config.exe", "old config", PackDosTime({2024, 1, 2, 3, 4, 6}));
    c_.Write("Quentaro/SIS/empresa.dat", "the system's data", PackDosTime({2024, 1, 2, 3, 4, 8}));
    c_.Write("Quentaro/SIS/dados.dat", "the customer's own dados", PackDosTime({2024, 1, 2, 3, 4, 10}));
    registry.WriteValues(RegistryRoot::kLocalMachine, key, {{"InstallLocation", target}, {"DisplayVersion", "old"}});
  };
  auto run = [&](FileSystem& fs) {
    outcome_ = InstallOutcome();
    host_ = RecordingHost();
    installer_ = std::make_unique<Installer>(fs, shell_, processes_);
    installer_->settings.wait_slice_ms = 1;
    installer_->settings.clock = [] { return LocalTime{2026, 12, 16, 8, 22, 16}; };
    installer_->EnableUninstall(registry, "uninstaller program");
    installer_->Install(values_, host_, outcome_);
    installer_.reset();
    fs_.SetCurrentDir("C:\\");
  };
  auto previous_entry = [&] {
    return registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayVersion") == std::optional<Text>("old");
  };
  // The previous state exactly, or the new installation whole: its files
  // as an uncut run leaves them (its list may lack the shortcuts, made after
  // the commit, but names every file), its uninstaller and its entry.
  auto expect_whole = [&](bool reinstall) {
    DriveTree now = SnapshotOfC(fs_);
    // The folder every system of the maker shares, made for a new
    // installation cut short before its own folder was: empty, it stays.
    if (!reinstall && fs_.List("C:\\Quentaro").empty()) now.erase("C:\\Quentaro");
    if (now == before && (reinstall ? previous_entry() : !registry.KeyExists(RegistryRoot::kLocalMachine, key))) {
      return;
    }
    const Text list_path = JoinPath(target, kFileListName);
    ASSERT_TRUE(now.count(list_path)) << "neither the previous installation nor the new one:\n"
                                      << Differences(now, before);
    now[list_path] = after.at(list_path);
    // The list being written again with the shortcuts, cut short: the
    // uninstaller removes what is left of it with the list.
    now.erase(list_path + ".new");
    ASSERT_TRUE(now == after) << "neither the previous installation:\n"
                              << Differences(now, before) << "nor the new one:\n"
                              << Differences(now, after);
    auto list = ReadFileList(fs_, target);
    ASSERT_TRUE(std::holds_alternative<FileList>(list));
    EXPECT_EQ(std::get<FileList>(list).files().size(), installer_files_listed_);
    ASSERT_TRUE(registry.KeyExists(RegistryRoot::kLocalMachine, key) ||
                registry.KeyExists(RegistryRoot::kCurrentUser, key));
  };
  using Change = FaultInjectingFileSystem::Change;
  const Text record_path = JoinPath(target, kJournalName);
  for (const auto& [with_list, reinstall] : {std::pair{false, true}, {false, false}, {true, true}, {true, false}}) {
    SCOPED_TRACE(reinstall ? "a reinstallation" : "a new installation");
    SCOPED_TRACE(with_list ? "with checksum lists" : "without checksum lists");
    listed = with_list;
    arrange(reinstall);
    before = SnapshotOfC(fs_);
    // An uncut run: its changes, and those right after a fact of its record
    // is on the disk.
    FaultInjectingFileSystem counting(fs_);
    int changes = 0;
    std::vector<int> after_facts;
    counting.before_change = [&](Change change, const Text& path) {
      ++changes;
      if (change == Change::kFlushed && path == record_path) after_facts.push_back(changes);
    };
    run(counting);
    ASSERT_EQ(outcome_.exit_code(), ExitCode::kSuccess);
    after = SnapshotOfC(fs_);
    installer_files_listed_ = std::get<FileList>(ReadFileList(fs_, target)).files().size();
    ASSERT_GT(after_facts.size(), 10u);

    // Cut at `cut`, then the recovery cut at its change `second` (none: -1),
    // then a whole recovery. Whether the cut recovery reached its end.
    auto cut_twice = [&](int cut, int second) {
      SCOPED_TRACE("installation cut at change " + std::to_string(cut) + ", recovery at " + std::to_string(second));
      arrange(reinstall);
      FaultInjectingFileSystem faults(fs_);
      int n = 0;
      faults.before_change = [&](Change, const Text&) {
        if (n++ == cut) throw Interruption();
      };
      EXPECT_THROW(run(faults), Interruption);
      installer_.reset();
      fs_.SetCurrentDir("C:\\");
      bool recovery_ended = true;
      if (second >= 0) {
        n = 0;
        faults.before_change = [&](Change, const Text&) {
          if (n++ == second) throw Interruption();
        };
        LinesLog log;
        try {
          RecoverInterruptedInstallation(faults, target, log, &registry, key);
        } catch (const Interruption&) {
          recovery_ended = false;
        }
      }
      LinesLog log;
      const RecoveryResult result = RecoverInterruptedInstallation(fs_, target, log, &registry, key);
      EXPECT_NE(result, RecoveryResult::kIncomplete);
      EXPECT_NE(result, RecoveryResult::kRefused);
      expect_whole(reinstall);
      return recovery_ended;
    };
    for (int cut = 0; cut < changes && !HasFailure(); ++cut) cut_twice(cut, -1);
    for (int cut : after_facts) {
      for (int second = 0; !HasFailure() && !cut_twice(cut, second); ++second) {
      }
    }
  }
}

// Before the record says the installation committed, every file the record
// says it wrote is on the disk (flushed), under its name or the temporary
// one it was written under: after a power cut the commit never names a
// file the cache had not written yet.
TEST_F(InstallTest, WhatTheCommitNamesIsOnTheDisk) {
  using Change = FaultInjectingFileSystem::Change;
  MemoryRegistry registry;
  registry_ = &registry;
  MakePreviousInstallation();
  WriteArchives();
  const Text target = values_.target_folder;
  const Text record = JoinPath(target, kJournalName);
  std::set<Text> flushed;
  bool committed = false;
  FaultInjectingFileSystem fs(fs_);
  fs.before_change = [&](Change change, const Text& path) {
    if (change != Change::kFlushed) return;
    if (path != record) {
      flushed.insert(path);
      return;
    }
    JournalState state;
    JournalError error;
    ASSERT_EQ(ParseJournal(fs_.Contents(record).value_or(""), target, state, error), JournalRead::kRead);
    if (!state.committed || committed) return;
    committed = true;
    for (const Text& relative : state.written) {
      const Text file = JoinPath(target, relative);
      EXPECT_TRUE(flushed.count(file) || flushed.count(file + ".new") || flushed.count(file + ".~new") ||
                  flushed.count(file + ".~cp"))
          << relative;
    }
  };
  EXPECT_EQ(Run(fs), 0);
  EXPECT_TRUE(committed);
  registry_ = nullptr;
}

// With the set's checksum lists the record announces the files of an
// archive ahead of its restore, many in one flush: a reinstallation over the
// customer's files flushes the record once for them all, not once a file.
TEST_F(InstallTest, WithChecksumListsOneFlushOfTheRecordAnnouncesManyFiles) {
  using Change = FaultInjectingFileSystem::Change;
  const Text record = JoinPath(values_.target_folder, kJournalName);
  const InstallValues values = values_;
  auto record_flushes = [&](bool listed) {
    StartOver();
    values_ = values;
    src_.Write("SYSARQ.DB", ScrambleText(PlainRecord()) + "\r\n");
    MakePreviousInstallation();
    WriteArchives();
    if (listed) {
      WriteChecksumList("SIS", system_files_);
      WriteChecksumList("fire2", engine_files_);
    }
    int flushes = 0;
    FaultInjectingFileSystem fs(fs_);
    fs.before_change = [&](Change change, const Text& path) { flushes += change == Change::kFlushed && path == record; };
    EXPECT_EQ(Run(fs), 0);
    return flushes;
  };
  const int one_a_file = record_flushes(false);
  const int listed = record_flushes(true);
  EXPECT_EQ(listed + static_cast<int>(system_files_.size() + engine_files_.size()) - 2, one_a_file);
}

// Whatever fails before the files are all in place takes the installation
// back: a new one leaves no folder, a reinstallation finds the previous files
// back exactly (bytes and dates); the closing message names what failed and
// the exit code says so. Nothing reaches the shell.
TEST_F(InstallTest, FailuresTakeTheInstallationBack) {
  struct Case {
    const char* name;
    void (*arrange)(InstallTest&, FaultInjectingFileSystem&);
    InstallStep step;         // of the first failure
    std::string subject_end;  // the first failure's subject ends so
  };
  const Case cases[] = {
      {"record cannot be created in the target",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.fail_create = "SIS\\SYSARQ.DB.~new"; },
       InstallStep::kWriteRecord, "\\SIS\\SYSARQ.DB"},
      {"record cut short (disk full)",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.short_write = "SIS\\SYSARQ.DB.~new"; },
       InstallStep::kWriteRecord, "\\SIS\\SYSARQ.DB"},
      {"no config.exe in the set",
       [](InstallTest& t, FaultInjectingFileSystem&) { t.src_.Remove("config.exe"); },
       InstallStep::kCopyFile, "config.exe"},
      {"a damaged entry",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         bck::Input in;
         in.contents = Pattern(1000, 9) + std::string(20000, 'a');
         in.stored_name = "C:\\build\\SIS.exe";
         in.date = kDate1;
         bck::Input ordem;
         ordem.contents = "ordering tool";
         ordem.stored_name = "C:\\build\\Ordem.exe";
         std::string archive = bck::WriteArchiveToMemory({ordem, in}, bck::WriterOptions())[0];
         archive[archive.size() - 40] ^= 0x55;  // inside the last block of SIS.exe's coded data
         t.src_.Write("SIS.BCK", archive);
       },
       InstallStep::kRestoreArchive, "\\SIS\\SIS.exe"},
      {"an entry that cannot be written (a full disk)",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.short_write = "SIS\\dados.dat"; },
       InstallStep::kRestoreArchive, "\\SIS\\dados.dat"},
      {"an archive of another system under the name",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         WriteArchive(t.src_, "", "SIS", {{"OUTRO.exe", "x", kDate1}, {"Ordem.exe", "x", kDate1}}, 0);
       },
       InstallStep::kRestoreArchive, "\\SIS\\SIS.exe"},
      {"a language file that cannot go into intl",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.fail_create = "intl\\fbintl.conf.~cp"; },
       InstallStep::kMoveLanguageFiles, "intl\\fbintl.conf"},
      {"campos.txt missing from the set",
       [](InstallTest& t, FaultInjectingFileSystem&) { t.src_.Remove("campos.txt"); },
       InstallStep::kCopyFile, "campos.txt"},
  };
  for (bool reinstall : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reinstall ? ", reinstallation" : ", new installation"));
      InstallTest& t = *this;
      values_.config_record = PlainRecord();
      src_.Write("config.exe", "config program");
      src_.Write("campos.txt", "campo1\r\ncampo2\r\n");
      StartOver();
      RemoveArchives();
      if (reinstall) MakePreviousInstallation();
      WriteArchives();
      FaultInjectingFileSystem fs(fs_);
      c.arrange(t, fs);
      const std::string set_record = src_.Read("SYSARQ.DB");
      const DosTime set_record_date = src_.Date("SYSARQ.DB");
      EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kInstallationFailed));
      // The company name typed for a run that failed stays out of the set.
      EXPECT_EQ(src_.Read("SYSARQ.DB"), set_record);
      EXPECT_EQ(src_.Date("SYSARQ.DB"), set_record_date);
      EXPECT_FALSE(outcome_.installed());
      ASSERT_FALSE(outcome_.failures().empty());
      const StepFailure& first = outcome_.failures().front();
      EXPECT_EQ(first.step, c.step);
      EXPECT_TRUE(testing::EndsWith(first.subject, c.subject_end)) << first.subject;
      ASSERT_FALSE(Infos().empty());
      EXPECT_TRUE(Infos().back().starts_with(kInstallationFailed)) << Infos().back();
      EXPECT_NE(Infos().back().find(first.subject), std::string::npos);
      // Each failure is listed once.
      for (size_t i = 0; i < outcome_.failures().size(); ++i) {
        for (size_t j = i + 1; j < outcome_.failures().size(); ++j) {
          EXPECT_FALSE(outcome_.failures()[i].subject == outcome_.failures()[j].subject &&
                       outcome_.failures()[i].error == outcome_.failures()[j].error)
              << outcome_.failures()[i].subject << ": " << outcome_.failures()[i].error;
        }
      }
      EXPECT_TRUE(shell_.commands.empty());
      EXPECT_TRUE(shell_.shortcuts.empty());
      EXPECT_FALSE(c_.Exists("campos.txt"));
      if (reinstall) {
        ExpectPreviousInstallation();
      } else {
        EXPECT_FALSE(c_.IsDir("Quentaro"));
      }
    }
  }
}

// The set check looks at the volumes' sizes only: damage that keeps a
// volume's size is found by the restore, file by file against the checksum
// list; the file fails, a failure names the volume, and the installation is
// taken back.
TEST_F(InstallTest, ADamagedVolumeIsNamedAndTheInstallationTakenBack) {
  struct Case {
    const char* name;
    void (*arrange)(InstallTest&);
    std::string volume;
  } cases[] = {
      {"a damaged volume",
       [](InstallTest& t) {
         std::string v = t.src_.Read("SIS.002");
         v[v.size() / 2] ^= 1;
         t.src_.Write("SIS.002", v);
       },
       "\\SIS.002"},
      {"a damaged first volume",
       [](InstallTest& t) {
         std::string v = t.src_.Read("SIS.BCK");
         v[v.size() - 10] ^= 1;
         t.src_.Write("SIS.BCK", v);
       },
       "\\SIS.BCK"},
      {"volumes of one size swapped",
       [](InstallTest& t) {
         std::string v2 = t.src_.Read("SIS.002"), v3 = t.src_.Read("SIS.003");
         t.src_.Write("SIS.002", v3);
         t.src_.Write("SIS.003", v2);
       },
       "\\SIS.002"},
  };
  for (bool reinstall : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reinstall ? ", reinstallation" : ", new installation"));
      StartOver();
      RemoveArchives();
      if (reinstall) MakePreviousInstallation();
      WriteArchives(2500);
      WriteChecksumList("SIS", system_files_);
      c.arrange(*this);
      EXPECT_EQ(Run(), static_cast<int>(ExitCode::kInstallationFailed));
      bool named = false;
      for (const StepFailure& f : outcome_.failures()) {
        named = named || (testing::EndsWith(f.subject, c.volume) && f.error == kVolumeForeign);
      }
      EXPECT_TRUE(named);
      if (reinstall) {
        ExpectPreviousInstallation();
      } else {
        EXPECT_FALSE(c_.IsDir("Quentaro"));
      }
    }
  }
}

// The set is checked before anything on the target changes: a failed check
// ends with exit code 3 and the target as it was.
TEST_F(InstallTest, SetCheckChangesNothing) {
  struct Case {
    const char* name;
    void (*arrange)(InstallTest&, FaultInjectingFileSystem&);
    InstallStep step;
    std::string subject_end;
  };
  const Case cases[] = {
      {"no system archive (misnamed)",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.src_.MoveTo("SIS.BCK", t.src_.Path("SISTEMA.BCK"));
       },
       InstallStep::kCheckSet, "SIS.BCK"},
      {"fire2.BCK gone, its checksum list there",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.WriteChecksumList("fire2", t.engine_files_);
         t.src_.Remove("fire2.BCK");
       },
       InstallStep::kCheckSet, "fire2.BCK"},
      {"fire2.BCK gone, the installation being replaced has the engine",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.c_.Write("Quentaro/SIS/fbclient.dll", "old client");
         t.src_.Remove("fire2.BCK");
       },
       InstallStep::kCheckSet, "fire2.BCK"},
      {"a volume of a set in one folder missing",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.WriteChecksumList("SIS", t.system_files_);
         t.src_.Remove("SIS.003");
       },
       InstallStep::kCheckSet, "SIS.003"},
      {"a volume of another set",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.WriteChecksumList("SIS", t.system_files_);
         std::string v = t.src_.Read("SIS.002");
         t.src_.Write("SIS.002", v.substr(0, v.size() - 1));
       },
       InstallStep::kCheckSet, "SIS.002"},
      {"a damaged checksum list",
       [](InstallTest& t, FaultInjectingFileSystem&) { t.src_.Write("SIS.SUM", "not a list"); },
       InstallStep::kCheckSet, "SIS.SUM"},
      {"an archive whose header cannot be read",
       [](InstallTest& t, FaultInjectingFileSystem&) { t.src_.Write("SIS.BCK", "EC"); },
       InstallStep::kCheckSet, "SIS.BCK"},
      {"too little free space",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.free_space = kFreeSpaceMargin; },
       InstallStep::kFreeSpace, ""},
  };
  for (bool reinstall : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reinstall ? ", reinstallation" : ", new installation"));
      InstallTest& t = *this;
      values_.config_record = PlainRecord();
      StartOver();
      RemoveArchives();
      if (reinstall) MakePreviousInstallation();
      WriteArchives(2500);
      FaultInjectingFileSystem fs(fs_);
      c.arrange(t, fs);
      EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kTargetNotPrepared));
      ASSERT_FALSE(outcome_.failures().empty());
      EXPECT_EQ(outcome_.failures().front().step, c.step);
      EXPECT_TRUE(testing::EndsWith(outcome_.failures().front().subject, c.subject_end))
          << outcome_.failures().front().subject;
      ASSERT_EQ(Infos().size(), 1u);
      EXPECT_TRUE(Infos()[0].starts_with(kTargetNotPrepared)) << Infos()[0];
      EXPECT_TRUE(Questions().empty());
      if (std::string(c.name).find("has the engine") != std::string::npos) {
        EXPECT_EQ(c_.Read("Quentaro/SIS/fbclient.dll"), "old client");
      } else if (reinstall) {
        ExpectPreviousInstallation();
      } else {
        EXPECT_FALSE(c_.IsDir("Quentaro"));
      }
      EXPECT_EQ(src_.Read("SYSARQ.DB"), ScrambleText(PlainRecord()) + "\r\n");  // not even the set's record
    }
  }
}

// A set over 2 GiB: the header keeps its total modulo 2^32 (an int32 that
// reads negative), which the set check takes as the size to make room for,
// not as a damaged archive.
TEST_F(InstallTest, SetOver2GiBIsMeasuredByItsHeadersTotal) {
  WriteArchives();
  const int64_t set_size = int64_t{3} << 30;
  std::string archive = src_.Read("SIS.BCK");
  const uint32_t field = static_cast<uint32_t>(bck::TotalSizeField(set_size));
  for (int i = 0; i < 4; ++i) archive[4 + i] = static_cast<char>(field >> (8 * i));  // after an empty title
  src_.Write("SIS.BCK", archive);
  int64_t engine = 0;
  for (const auto& f : engine_files_) engine += static_cast<int64_t>(f.contents.size());
  FaultInjectingFileSystem fs(fs_);
  fs.free_space = int64_t{2} << 30;
  EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kTargetNotPrepared));
  ASSERT_EQ(outcome_.failures().size(), 1u);
  EXPECT_EQ(outcome_.failures()[0].step, InstallStep::kFreeSpace);
  const int64_t needed_kb = (set_size + engine + kFreeSpaceMargin + 1023) / 1024;
  EXPECT_NE(outcome_.failures()[0].error.find(std::to_string(needed_kb) + " KB necess\xE1rios"), std::string::npos)
      << outcome_.failures()[0].error;
  EXPECT_FALSE(c_.IsDir("Quentaro"));
}

// A set that never had the engine's archive (no fire2.BCK, no checksum list
// of it, no engine in the target) installs without it.
TEST_F(InstallTest, SetWithoutTheEngineArchive) {
  WriteArchives();
  src_.Remove("fire2.BCK");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded});
  EXPECT_TRUE(c_.Files("Quentaro/SIS/intl").empty());
}

// An engine archive without the language configuration: fbintl.dll goes into
// intl, the missing file is reported (exit code 4) and the installation,
// new or replacing one, stays complete with its shell entries.
TEST_F(InstallTest, MissingLanguageConfigurationIsReportedAndTheInstallationStays) {
  for (bool reinstall : {false, true}) {
    SCOPED_TRACE(reinstall ? "reinstallation" : "new installation");
    values_.config_record = PlainRecord();
    StartOver();
    if (reinstall) MakePreviousInstallation();
    engine_files_ = {{"fbintl.dll", Pattern(2000, 3), kDate1}, {"fbclient.dll", "client", kDate1}};
    WriteArchives();
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kInstallationFailed));
    EXPECT_TRUE(outcome_.installed());
    ASSERT_EQ(outcome_.failures().size(), 1u);
    EXPECT_EQ(outcome_.failures()[0].step, InstallStep::kMoveLanguageFiles);
    EXPECT_EQ(outcome_.failures()[0].subject, "C:\\Quentaro\\SIS\\intl\\fbintl.conf");
    EXPECT_EQ(outcome_.failures()[0].error, kNotInArchive);
    ASSERT_EQ(Infos().size(), 1u);
    EXPECT_TRUE(Infos()[0].starts_with(kInstallationFailed)) << Infos()[0];
    EXPECT_NE(Infos()[0].find("intl\\fbintl.conf"), std::string::npos) << Infos()[0];
    for (const auto& f : system_files_) EXPECT_EQ(c_.Read("Quentaro/SIS/" + f.name), f.contents) << f.name;
    EXPECT_EQ(c_.Files("Quentaro/SIS/intl"), std::vector<std::string>{"fbintl.dll"});
    EXPECT_EQ(c_.Read("Quentaro/SIS/intl/fbintl.dll"), engine_files_[0].contents);
    EXPECT_FALSE(c_.Exists("Quentaro/SIS/fbintl.dll"));
    EXPECT_FALSE(c_.IsDir(std::string("Quentaro/SIS/") + kSetAsideFolder));
    EXPECT_EQ(shell_.commands.size(), 5u);
    EXPECT_EQ(shell_.shortcuts.size(), 1u);
  }
}

// A reinstallation that succeeds replaces what installations wrote: the
// previous files are replaced (those the new set does not have are gone, as
// before) and the set-aside folder is removed. What no installation wrote
// (not in the previous list: the system's data, a sub-folder) stays where
// it is, untouched; a file of the set the customer changed since it was
// installed, or one no installation wrote that the set writes over, is kept
// in a dated folder, bytes and dates, and named by the closing message.
TEST_F(InstallTest, ReinstallationReplacesThePreviousFiles) {
  const std::string kept = "Quentaro/SIS/Arquivos anteriores 2026-12-16 08.22";
  const DosTime data_date = PackDosTime({2024, 1, 2, 3, 4, 6});
  for (bool with_list : {true, false}) {
    SCOPED_TRACE(with_list ? "with the list of installed files" : "without a list");
    StartOver();
    MakePreviousInstallation();
    c_.Write("Quentaro/SIS/empresa.dat", "the system's data", data_date);
    std::vector<std::string> want_kept, aside;
    if (with_list) {
      c_.Write("Quentaro/SIS/config.exe", "the customer's own config", data_date);
      want_kept = {"config.exe"};
      aside = {"Desinstalar.lst", "SIS.exe", "SYSARQ.DB", "antigo.dll", "config.exe"};
    } else {
      // Nothing is known to be an installation's: only what the set writes
      // over moves, and is kept.
      c_.Remove("Quentaro/SIS/Desinstalar.lst");
      want_kept = {"SIS.exe", "SYSARQ.DB", "config.exe"};
      aside = want_kept;
    }
    std::map<std::string, std::pair<std::string, DosTime>> before;
    for (const std::string& name : want_kept) {
      before[name] = {c_.Read("Quentaro/SIS/" + name), c_.Date("Quentaro/SIS/" + name)};
    }
    WriteArchives();
    std::vector<std::string> aside_while_restoring;
    shell_.on_start = [&] { aside_while_restoring = c_.Files(std::string("Quentaro/SIS/") + kSetAsideFolder); };
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(aside_while_restoring, aside);
    EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
    EXPECT_EQ(c_.Read("Quentaro/SIS/config.exe"), "config program");
    EXPECT_EQ(c_.Exists("Quentaro/SIS/antigo.dll"), !with_list);
    EXPECT_EQ(c_.Read("Quentaro/SIS/dados/cadastro.dat"), "customer data");
    EXPECT_EQ(c_.Read("Quentaro/SIS/empresa.dat"), "the system's data");
    EXPECT_EQ(c_.Date("Quentaro/SIS/empresa.dat"), data_date);
    EXPECT_EQ(c_.Read("Quentaro/SIS/intl/fbintl.dll"), engine_files_[0].contents);
    EXPECT_FALSE(c_.IsDir(std::string("Quentaro/SIS/") + kSetAsideFolder));
    EXPECT_EQ(c_.Files(kept), want_kept);
    for (const auto& [name, was] : before) {
      EXPECT_EQ(c_.Read(kept + "/" + name), was.first) << name;
      EXPECT_EQ(c_.Date(kept + "/" + name), was.second) << name;
    }
    EXPECT_EQ(c_.Files(kept + "/intl"),
              with_list ? std::vector<std::string>{} : std::vector<std::string>{"fbintl.dll"});
    // In the order the installation wrote over them.
    const Text named = with_list ? "\r\n- config.exe" : "\r\n- SYSARQ.DB\r\n- config.exe\r\n- SIS.exe\r\n- intl\\fbintl.dll";
    EXPECT_EQ(Infos(), std::vector<std::string>{kSucceeded + ("\r\n\r\n" + Text(kKeptPrevious)) +
                                                "C:\\Quentaro\\SIS\\Arquivos anteriores 2026-12-16 08.22" + named});
    // The earlier installation's log stays where it was, bytes and date,
    // and is the new installation's to remove.
    const std::string log = std::string("Quentaro/SIS/") + kPreviousLog;
    EXPECT_EQ(c_.Read(log), "earlier log");
    EXPECT_EQ(c_.Date(log), previous_dates_[kPreviousLog]);
    const std::vector<InstalledFile>& listed = installer_->written_files()->list().files();
    EXPECT_TRUE(
        std::any_of(listed.begin(), listed.end(), [](const InstalledFile& f) { return f.path == kPreviousLog; }));
  }
}

// A file of the previous installation that cannot be moved (the system is
// running) stops the installation before anything is written over.
TEST_F(InstallTest, PreviousFileInUseStopsBeforeAnythingIsWritten) {
  MakePreviousInstallation();
  WriteArchives();
  FaultInjectingFileSystem fs(fs_);
  fs.fail_replace = "\\antigo.dll";
  EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kTargetNotPrepared));
  EXPECT_EQ(outcome_.failures().front().step, InstallStep::kPrepareTarget);
  EXPECT_TRUE(testing::EndsWith(outcome_.failures().front().subject, "\\antigo.dll"));
  ExpectPreviousInstallation();
}

// The window closed in the middle of the restore ("Cancelar" confirmed):
// the installation is taken back and the program ends with exit code 5.
TEST_F(InstallTest, WindowClosedDuringTheRestore) {
  MakePreviousInstallation();
  WriteArchives(2500);
  int progress = 0;
  host_.on_status = [&](const Text& text) {
    if (text.starts_with(kInstallingFile) && ++progress == 2) host_.end_at_pump = true;
  };
  EXPECT_EQ(Run(), static_cast<int>(ExitCode::kCancelledDuringInstallation));
  EXPECT_TRUE(Infos().empty());  // the window is gone
  ExpectPreviousInstallation();
}

// The uninstaller and its list are written before the commit: one that
// cannot be written (a full disk) takes the installation back, so that the
// previous installation stands with its own uninstaller and entry, or a new
// one leaves nothing, not even its entry. A failure after the commit (the
// shortcut not saved) leaves the new installation with its uninstaller,
// list and entry, and names what failed.
// Once the installation is in place its uninstaller leaves the target, where
// every user may write, before anything waits for the shell or the user: a
// cut while the shortcuts are made finds it where only administrators write.
// The shortcuts then join its list there.
TEST_F(InstallTest, TheUninstallerLeavesTheTargetRightAfterTheCommit) {
  MemoryRegistry registry;
  registry_ = &registry;
  program_files_ = "C:\\Program Files";
  WriteArchives();
  int saves = 0;
  shell_.on_save = [&] {
    ++saves;
    EXPECT_FALSE(c_.Exists("Quentaro/SIS/Desinstalar.exe"));
    EXPECT_FALSE(c_.Exists("Quentaro/SIS/Desinstalar.lst"));
    EXPECT_EQ(c_.Read("Program Files/Quentaro/SIS/Desinstalar.exe"), "uninstaller program");
    EXPECT_NE(registry.ReadText(RegistryRoot::kLocalMachine, UninstallKeyPath("Quentaro SIS"), "QuietUninstallString")
                  .value_or("")
                  .find("C:\\Program Files\\Quentaro\\SIS\\Desinstalar.exe"),
              Text::npos);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_GT(saves, 0);
  auto read = ReadFileList(fs_, "C:\\Program Files\\Quentaro\\SIS");
  ASSERT_TRUE(std::holds_alternative<FileList>(read));
  EXPECT_EQ(std::get<FileList>(read).shortcuts().size(), shell_.shortcuts.size());
  EXPECT_EQ(std::get<FileList>(read).target(), values_.target_folder);
}

// Each shortcut is on the uninstall list before it is saved: a run cut
// short while the shell writes one leaves none that its uninstaller does not
// know (the uninstaller removes a listed one it cannot read).
TEST_F(InstallTest, EachShortcutIsListedBeforeItIsSaved) {
  MemoryRegistry registry;
  registry_ = &registry;
  program_files_ = "C:\\Program Files";
  WriteArchives();
  // Program Manager does not answer: the group's items are saved too.
  shell_.progman_answers = false;
  int saves = 0;
  shell_.on_save = [&] {
    ++saves;
    auto read = ReadFileList(fs_, "C:\\Program Files\\Quentaro\\SIS");
    ASSERT_TRUE(std::holds_alternative<FileList>(read));
    EXPECT_EQ(std::get<FileList>(read).shortcuts().size(), shell_.shortcuts.size() + 1);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_GT(saves, 1);
}

TEST_F(InstallTest, TheUninstallDataIsPartOfTheInstallation) {
  const Text key = UninstallKeyPath("Quentaro SIS");
  const struct {
    const char* name;
    bool reinstall;
    const char* full_disk;  // writing this file fails
    bool shortcut_fails;
    ExitCode code;
    const char* subject_end;
  } cases[] = {
      {"reinstall, the uninstaller not written", true, "SIS\\Desinstalar.exe.new", false, ExitCode::kInstallationFailed,
       "\\Desinstalar.exe"},
      {"new, the list not written", false, "SIS\\Desinstalar.lst.new", false, ExitCode::kInstallationFailed,
       "\\Desinstalar.lst"},
      {"reinstall, the shortcut not saved", true, "", true, ExitCode::kInstallationFailed,
       "Sistema Comercial.lnk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    values_.config_record = PlainRecord();
    MemoryRegistry registry;
    registry_ = &registry;
    shell_.shortcut_saves = !c.shortcut_fails;
    WriteArchives();
    if (c.reinstall) {
      MakePreviousInstallation();
      c_.Write("Quentaro/SIS/Desinstalar.exe", "old uninstaller");
      registry.WriteValues(RegistryRoot::kLocalMachine, key, {{"InstallLocation", values_.target_folder}});
    }
    const DriveTree before = SnapshotOfC(fs_);
    FaultInjectingFileSystem fs(fs_);
    fs.short_write = c.full_disk;
    EXPECT_EQ(Run(fs), static_cast<int>(c.code));
    ASSERT_FALSE(outcome_.failures().empty());
    EXPECT_TRUE(testing::EndsWith(outcome_.failures()[0].subject, c.subject_end)) << outcome_.failures()[0].subject;
    EXPECT_NE(Infos().back().find(c.subject_end), std::string::npos) << Infos().back();
    if (c.shortcut_fails) {
      EXPECT_EQ(c_.Read("Quentaro/SIS/Desinstalar.exe"), "uninstaller program");
      EXPECT_TRUE(std::holds_alternative<FileList>(ReadFileList(fs_, values_.target_folder)));
      EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"),
                "\"C:\\Quentaro\\SIS\\Desinstalar.exe\"");
      EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
    } else if (c.reinstall) {
      EXPECT_TRUE(SnapshotOfC(fs_) == before) << Differences(SnapshotOfC(fs_), before);
      EXPECT_TRUE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
      EXPECT_FALSE(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString").has_value());
    } else {
      EXPECT_FALSE(c_.IsDir("Quentaro/SIS"));
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kCurrentUser, key));
    }
  }
  registry_ = nullptr;
}

// Once the files are in place, a shell entry that cannot be made is told and
// gives exit code 4, but the installed system stays: it works, and its
// entries can be made again. The closing message says that only shortcuts
// are missing.
TEST_F(InstallTest, ShellFailuresAreToldAndTheInstallationStays) {
  struct Case {
    const char* name;
    void (*arrange)(FakeShell&);
    std::string subject;
  };
  const Case cases[] = {
      {"no Program Manager and no Start menu",
       [](FakeShell& s) {
         s.progman_answers = false;
         s.programs.clear();
       },
       kGroupName},
      {"the shortcut not saved", [](FakeShell& s) { s.shortcut_saves = false; },
       "C:\\users\\u\\Desktop\\Sistema Comercial.lnk"},
      {"no shell-link object", [](FakeShell& s) { s.shell_link_available = false; },
       "C:\\users\\u\\Desktop\\Sistema Comercial.lnk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    values_.config_record = PlainRecord();
    c.arrange(shell_);
    WriteArchives();
    EXPECT_EQ(Run(), static_cast<int>(ExitCode::kInstallationFailed));
    EXPECT_TRUE(outcome_.installed());  // the log's copy and the uninstaller's list stay with it
    ASSERT_EQ(outcome_.failures().size(), 1u);
    EXPECT_EQ(outcome_.failures()[0].subject, c.subject);
    EXPECT_TRUE(outcome_.only_shell_entries_failed());
    EXPECT_EQ(outcome_.ResultMeaning(), kExitShortcutsFailed);
    EXPECT_TRUE(Infos().back().starts_with(kShortcutsFailed));
    EXPECT_NE(Infos().back().find(c.subject), std::string::npos);
    EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
  }
}

// Where the group and the desktop shortcut go: the account that runs the
// installation decides (LocalSystem, as deployment tools run installers: all
// users' places), unless /ALLUSERS or /CURRENTUSER says. A silent run never
// asks Program Manager. Every shortcut made directly is in the list of
// installed files, for the uninstaller.
TEST_F(InstallTest, ShortcutsGoWhereTheAccountOrTheSwitchSays) {
  using S = ShortcutScope;
  const struct {
    const char* name;
    bool local_system;
    std::optional<S> asked;
    bool use_progman;
    S where;
  } cases[] = {
      {"LocalSystem", true, std::nullopt, true, S::kAllUsers},
      {"LocalSystem, /CURRENTUSER", true, S::kCurrentUser, false, S::kCurrentUser},
      {"a user, /ALLUSERS", false, S::kAllUsers, true, S::kAllUsers},
      {"a user, silent", false, std::nullopt, false, S::kCurrentUser},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    MemoryRegistry registry;
    registry_ = &registry;
    values_.config_record = PlainRecord();
    shell_.local_system = c.local_system;
    shell_.saves_into = &fs_;
    ASSERT_TRUE(ForceDirectories(fs_, shell_.desktop) && ForceDirectories(fs_, shell_.public_desktop));
    WriteArchives();
    outcome_ = InstallOutcome();
    installer_ = std::make_unique<Installer>(fs_, shell_, processes_);
    installer_->settings.wait_slice_ms = 50;
    installer_->settings.use_progman = c.use_progman;
    installer_->settings.shortcut_scope = c.asked;
    installer_->EnableUninstall(registry, "uninstaller program");
    EXPECT_EQ(installer_->Install(values_, host_, outcome_), ExitCode::kSuccess);
    // Program Manager keeps the current user's groups only.
    EXPECT_EQ(shell_.opens, 0);
    const Text programs = c.where == S::kAllUsers ? shell_.common_programs : shell_.programs;
    const Text desktop = c.where == S::kAllUsers ? shell_.public_desktop : shell_.desktop;
    ASSERT_EQ(shell_.shortcuts.size(), 5u);  // four items and the desktop's
    std::vector<Text> made;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(DirPart(shell_.shortcuts[i].file), programs + "\\Quentaro Ltda");
      made.push_back(shell_.shortcuts[i].file);
    }
    EXPECT_EQ(shell_.shortcuts[4].file, desktop + "\\Sistema Comercial.lnk");
    made.push_back(shell_.shortcuts[4].file);
    auto read = ReadFileList(fs_, values_.target_folder);
    ASSERT_TRUE(std::holds_alternative<FileList>(read));
    EXPECT_EQ(std::get<FileList>(read).shortcuts(), made);
    registry_ = nullptr;
  }
}

// Whether `want` stands in `lines` in this order (other lines between).
bool InOrder(const std::vector<Text>& lines, const std::vector<std::string>& want) {
  auto at = lines.begin();
  for (const std::string& line : want) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) {
      ADD_FAILURE() << "not in the log, or out of order: " << line;
      return false;
    }
    ++at;
  }
  return true;
}

// Every volume opened is logged, the first one too, with the kind of drive
// that holds it where the system tells.
TEST_F(InstallTest, TheLogNamesEachVolumeOpenedAndItsDrive) {
  struct Case {
    Medium medium;
    std::string said;
  };
  const Case cases[] = {
      {Medium::kRemovable, " (disquete ou disco remov\xEDvel)"},
      {Medium::kCdRom, " (CD ou DVD)"},
      {Medium::kNetwork, " (rede)"},
      {Medium::kFixed, " (disco local)"},
      {Medium::kUnknown, ""},
  };
  WriteArchives(2500);
  ASSERT_GE(volumes_, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    StartOver();
    FaultInjectingFileSystem fs(fs_);
    fs.medium = c.medium;
    EXPECT_EQ(Run(fs), 0);
    std::vector<std::string> opened, want;
    for (const Text& line : host_.step_log.lines) {
      if (line.starts_with("Volume aberto: ")) opened.push_back(line);
    }
    for (int v = 1; v <= volumes_; ++v) {
      want.push_back("Volume aberto: " + src_.Path(v == 1 ? "SIS.BCK" : "SIS." + PadNumberLeft(v, 3, "0")) + c.said);
    }
    want.push_back("Volume aberto: " + src_.Path("fire2.BCK") + c.said);
    EXPECT_EQ(opened, want);
  }
}

// A take-back (here of a cancel at a disk prompt) logs each step: what it
// removes, what it puts back, and whether the previous installation is whole
// again or what could not be put back and where it stays.
TEST_F(InstallTest, TheLogTellsEachStepOfATakeBack) {
  const std::string t = "C:\\Quentaro\\SIS";
  const std::string aside = t + "\\" + kSetAsideFolder;
  const std::string undoing = "Desfazendo a instala\xE7\xE3o em " + t;
  struct Case {
    const char* name;
    bool reinstall;
    std::string fail_put_back;       // the put-back of this file fails
    std::vector<std::string> lines;  // in this order in the log
  };
  const Case cases[] = {
      {"a new installation", false, "", {undoing, "Instala\xE7\xE3o nova desfeita: " + t + " removida"}},
      {"a reinstallation",
       true,
       "",
       {undoing, "Arquivo removido: " + t + "\\SYSARQ.DB", "Arquivo removido: " + t + "\\config.exe",
        "Arquivo recolocado: " + t + "\\SIS.exe", "Arquivo recolocado: " + t + "\\antigo.dll",
        "Arquivo recolocado: " + t + "\\config.exe", "Arquivo recolocado: " + t + "\\intl\\fbintl.dll",
        "Arquivo recolocado: " + t + "\\SYSARQ.DB", "Instala\xE7\xE3o anterior recolocada em " + t}},
      {"a previous file that cannot be put back",
       true,
       "SIS\\antigo.dll",
       {undoing, "Arquivo recolocado: " + t + "\\SIS.exe",
        "Arquivo n\xE3o recolocado: " + t + "\\antigo.dll (Acesso negado); ele continua em " + aside +
            "\\antigo.dll",
        "Arquivo recolocado: " + t + "\\config.exe",
        "Pasta de arquivos preservados n\xE3o p\xF4" "de ser removida: " + aside,
        "A instala\xE7\xE3o anterior n\xE3o p\xF4" "de ser recolocada por completo em " + t}},
  };
  WriteArchives(2500);
  const std::string held = src_.Read("SIS.002");
  src_.Remove("SIS.002");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    if (c.reinstall) MakePreviousInstallation();
    FaultInjectingFileSystem fs(fs_);
    fs.fail_replace = c.fail_put_back;
    fs.error_text = "Acesso negado";
    host_.answers = {false};
    EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kCancelledDuringInstallation));
    EXPECT_TRUE(InOrder(host_.step_log.lines, c.lines)) << ::testing::PrintToString(host_.step_log.lines);
    // The final word comes last.
    EXPECT_EQ(host_.step_log.lines.back(), c.lines.back());
  }
  src_.Write("SIS.002", held);
}

// The restore's reasons reach the log and the closing message in the
// wizard's words, by the kind of error, with the system's own text where
// the system refused a call: none of the restore's own texts, which are
// English, stands in a line of the log.
TEST_F(InstallTest, RestoreFailuresAreToldInTheWizardsWords) {
  struct Case {
    const char* name;
    void (*arrange)(InstallTest&, FaultInjectingFileSystem&);
    std::string subject_end;
    std::string reason;
  };
  const Case cases[] = {
      {"a damaged entry",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         bck::Input in;
         in.contents = Pattern(1000, 9) + std::string(20000, 'a');
         in.stored_name = "C:\\build\\SIS.exe";
         bck::Input ordem;
         ordem.contents = "ordering tool";
         ordem.stored_name = "C:\\build\\Ordem.exe";
         std::string archive = bck::WriteArchiveToMemory({ordem, in}, bck::WriterOptions())[0];
         archive[archive.size() - 40] ^= 0x55;  // inside the last block of SIS.exe's coded data
         t.src_.Write("SIS.BCK", archive);
       },
       "\\SIS\\SIS.exe", "arquivo danificado (bloco comprimido inv\xE1lido)"},
      {"an entry that does not match its checksum list",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         std::vector<ArchiveFile> listed = t.system_files_;
         listed[3].contents += "x";
         t.WriteChecksumList("SIS", listed);
       },
       "\\SIS\\dados.dat", "arquivo danificado (diferente da lista de verifica\xE7\xE3o)"},
      {"an entry the disk refuses, the system saying why",
       [](InstallTest&, FaultInjectingFileSystem& fs) {
         fs.short_write = "SIS\\dados.dat";  // a full disk
         fs.error_text = "Espa\xE7o insuficiente no disco";
       },
       "\\SIS\\dados.dat", "n\xE3o foi poss\xEDvel gravar o arquivo (Espa\xE7o insuficiente no disco)"},
      {"an entry the disk refuses, the system silent",
       [](InstallTest&, FaultInjectingFileSystem& fs) { fs.short_write = "SIS\\dados.dat"; },
       "\\SIS\\dados.dat", kNotWritten},
      {"a name Windows refuses",
       [](InstallTest& t, FaultInjectingFileSystem&) {
         t.system_files_.push_back({"CON", "device", kDate1});
         WriteArchive(t.src_, "", "SIS", t.system_files_, 0);
       },
       "CON", kNameRefused},
  };
  const char* const english[] = {"error", "cannot", "checksum", "refused", "no such", "stopped", "does not", "name"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    system_files_ = SystemFiles();
    if (src_.Exists("SIS.SUM")) src_.Remove("SIS.SUM");
    WriteArchives();
    FaultInjectingFileSystem fs(fs_);
    c.arrange(*this, fs);
    EXPECT_EQ(Run(fs), static_cast<int>(ExitCode::kInstallationFailed));
    ASSERT_FALSE(outcome_.failures().empty());
    const StepFailure& first = outcome_.failures().front();
    EXPECT_TRUE(testing::EndsWith(first.subject, c.subject_end)) << first.subject;
    EXPECT_EQ(first.error, c.reason);
    // The failure is in the log once, as a failure.
    EXPECT_EQ(std::count(host_.step_log.lines.begin(), host_.step_log.lines.end(), "ERRO " + c.reason), 1);
    EXPECT_EQ(std::count_if(outcome_.failures().begin(), outcome_.failures().end(),
                            [&](const StepFailure& f) { return f.subject == first.subject; }),
              1);
    for (const Text& line : host_.step_log.lines) {
      EXPECT_FALSE(line.starts_with("Arquivo n\xE3o gravado: ")) << line;
      for (const char* word : english) EXPECT_EQ(line.find(word), Text::npos) << line;
    }
  }
}
// A folder or a file that the system refuses to make or move stops the
// installation with the installation's text and the system's own reason.
TEST_F(InstallTest, RefusalsCarryTheSystemsReason) {
  struct Case {
    const char* name;
    std::string fail_create_dir, fail_replace;
    std::string subject, error;
  };
  const Case cases[] = {
      {"the target folder", "\\Quentaro", "", "C:\\Quentaro", kFolderNotCreated + std::string(" (Acesso negado)")},
      {"its intl folder", "SIS\\intl", "", "C:\\Quentaro\\SIS\\intl",
       kFolderNotCreated + std::string(" (Acesso negado)")},
      {"the customer's field list, moved aside", "", "campos.txt.~setup", "C:\\campos.txt",
       kFileInUse + std::string(" (Acesso negado)")},
  };
  WriteArchives();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    c_.Write("campos.txt", "the customer's own");
    FaultInjectingFileSystem fs(fs_);
    fs.fail_create_dir = c.fail_create_dir;
    fs.fail_replace = c.fail_replace;
    fs.error_text = "Acesso negado";
    EXPECT_NE(Run(fs), 0);
    ASSERT_FALSE(outcome_.failures().empty());
    EXPECT_EQ(outcome_.failures().front().subject, c.subject);
    EXPECT_EQ(outcome_.failures().front().error, c.error);
    EXPECT_EQ(c_.Read("campos.txt"), "the customer's own");
    c_.Remove("campos.txt");
  }
}
// The system's program open in the target folder when a reinstallation
// starts: settled before anything changes; a run that ends for it leaves the
// previous installation as it was.
TEST_F(InstallTest, ProgramOpenInTheTarget) {
  struct Case {
    const char* name;
    bool asks;
    CloseApplications close;
    bool closes;
    int code;
  } cases[] = {
      {"silent, closes", false, CloseApplications::kDefault, true, 0},
      {"silent, /NOCLOSEAPPLICATIONS", false, CloseApplications::kNoClose, true, 3},
      {"silent, does not close", false, CloseApplications::kDefault, false, 3},
      {"wizard, Cancelar", true, CloseApplications::kDefault, true, 2},
  };
  WriteArchives();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    MakePreviousInstallation();
    testing::FakePrograms programs;
    programs.Add(7, "C:\\Quentaro\\SIS\\SIS.exe");
    if (c.closes) programs.At(7).closes_after = 400;
    host_.asks_questions = c.asks;
    installer_.reset();
    outcome_ = InstallOutcome();
    installer_ = std::make_unique<Installer>(fs_, shell_, processes_);
    installer_->settings.open_programs = &programs;
    installer_->settings.open_programs_policy.close = c.close;
    installer_->settings.open_programs_policy.limit_ms = 2000;
    int code = -1;
    code = static_cast<int>(installer_->Install(values_, host_, outcome_));
    EXPECT_EQ(code, c.code);
    if (c.code != 0) {
      ExpectPreviousInstallation();
      EXPECT_FALSE(outcome_.changes_started());
    } else {
      EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
      ASSERT_EQ(Infos().size(), 1u);
      EXPECT_TRUE(Infos()[0].starts_with(kSucceeded));
      EXPECT_TRUE(testing::EndsWith(Infos()[0], FillText(kProgramsClosed, "SIS.exe")));
    }
  }
}

// A signed setup.exe with a set that its vendor did not sign ends the run
// before anything changes (here over a previous installation, which stays as
// it was); the same set with its lists signed installs, and the log names the
// signer.
TEST_F(InstallTest, ASignedSetupRefusesAnUnsignedSetBeforeAnythingChanges) {
  testing::FakeSignatures platform;
  const Certificate vendor{"vendor certificate", "CN=Quentaro Setup"};
  for (bool lists_signed : {false, true}) {
    SCOPED_TRACE(lists_signed ? "lists signed" : "lists unsigned");
    values_.config_record = PlainRecord();
    StartOver();
    RemoveArchives();
    MakePreviousInstallation();
    WriteArchives();
    WriteChecksumList("SIS", system_files_);
    WriteChecksumList("fire2", engine_files_);
    src_.Write("setup.exe", testing::ProgramImage(0x20B, 16, 0x180, 0x40));
    platform.programs[src_.Path("setup.exe")] = vendor;
    for (const char* stem : {"SIS", "fire2"}) {
      const std::string list = src_.Read(std::string(stem) + ".SUM");
      if (lists_signed) src_.Write(std::string(stem) + ".SUM.p7s", testing::FakeSignatures::Sign(vendor, list));
    }
    installer_.reset();
    outcome_ = InstallOutcome();
    installer_ = std::make_unique<Installer>(fs_, shell_, processes_);
    installer_->settings.wait_slice_ms = 50;
    installer_->settings.signing = ReadProgramSigning(fs_, &platform, src_.Path("setup.exe"));
    int code = -1;
    code = static_cast<int>(installer_->Install(values_, host_, outcome_));
    if (lists_signed) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(c_.Read("Quentaro/SIS/SIS.exe"), system_files_[0].contents);
      const std::vector<Text>& lines = host_.step_log.lines;
      EXPECT_NE(std::find(lines.begin(), lines.end(), FillPlaceholders(kLogSetSigned, {"CN=Quentaro Setup"})),
                lines.end());
      continue;
    }
    EXPECT_EQ(code, static_cast<int>(ExitCode::kTargetNotPrepared));
    ASSERT_FALSE(outcome_.failures().empty());
    EXPECT_EQ(outcome_.failures()[0].subject, src_.Path("SIS.SUM"));
    EXPECT_EQ(outcome_.failures()[0].error, Text(kSetSignatureFails) + kListNotSigned);
    EXPECT_FALSE(outcome_.changes_started());
    ExpectPreviousInstallation();
  }
}

}  // namespace
}  // namespace qs
