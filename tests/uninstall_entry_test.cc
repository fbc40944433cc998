#include "assist/uninstall_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "assist/file_version.h"
#include "assist/record.h"
#include "common/dostime.h"
#include "common/fault_fs.h"
#include "common/memory_fs.h"
#include "common/memory_registry.h"
#include "tests/file_list_support.h"
#include "tests/test_support.h"

namespace qs {
namespace {

using testing::TempTree;

TEST(UninstallRegistration, ValuesFromTheInstallation) {
  auto values = [](const Text& title, const Text& target) {
    Text plain = PadRight("SISCOM", 10, " ") + Spaces(15) + PadRight("Padaria", 40, " ") +
                 PadRight(title, 40, " ") + Spaces(20) + "12345678901" + "    " + "N";
    InstallValues v;
    v.system_name = "SISCOM";
    v.target_folder = target;
    v.config_record = RebuildConfigRecord(plain, "Padaria");
    return v;
  };
  FileList list = ListOf({{"SISCOM.exe", 1024, kWritten}, {"SYSARQ.DB", 1, kWritten}});
  UninstallRegistration entry =
      MakeUninstallRegistration(values("Sistema Comercial", "C:\\Quentaro\\SISCOM"), list, kWritten);
  EXPECT_EQ(entry.key_name, "Quentaro SISCOM");
  EXPECT_EQ(entry.display_name, "Sistema Comercial");
  EXPECT_EQ(entry.publisher, "Quentaro Ltda.");
  EXPECT_EQ(entry.install_location, "C:\\Quentaro\\SISCOM");
  EXPECT_EQ(entry.display_icon, "C:\\Quentaro\\SISCOM\\SISCOM.exe,0");
  EXPECT_EQ(entry.display_version, "2026.03.14");
  EXPECT_EQ(entry.uninstall_string, "\"C:\\Quentaro\\SISCOM\\Desinstalar.exe\"");
  EXPECT_EQ(entry.quiet_uninstall_string, "\"C:\\Quentaro\\SISCOM\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
  EXPECT_EQ(entry.estimated_size_kib, 2u);  // 1025 bytes, rounded up
  EXPECT_TRUE(entry.no_modify);
  EXPECT_TRUE(entry.no_repair);

  // No title: the system's name; no program date: no version; no files: no size.
  UninstallRegistration bare = MakeUninstallRegistration(values("", "C:\\Quentaro\\SISCOM"), {}, kNoDosTime);
  EXPECT_EQ(bare.display_name, "SISCOM");
  EXPECT_EQ(bare.display_version, "");
  EXPECT_EQ(bare.estimated_size_kib, 0u);

  // The program's own version resource wins over its date.
  EXPECT_EQ(MakeUninstallRegistration(values("T", "C:\\Q"), list, kWritten, "2.1.0.7").display_version, "2.1.0.7");

  // Accents of the title are kept; a tab in it becomes a blank.
  EXPECT_EQ(MakeUninstallRegistration(values("  Gest\xE3o\tFiscal ", "C:\\Q"), list, kWritten).display_name,
            "Gest\xE3o Fiscal");
}

// The program is the uninstaller under the name the installation gives its
// copy, or as the temporary copy that removes that file afterwards.
// A version resource as a linker lays it out: its header (lengths, type),
// the key in UTF-16 with its zero, `pad` bytes to the 32-bit boundary, then
// the fixed part: signature, structure version, file version MS and LS.
std::string VersionBlock(uint32_t ms, uint32_t ls, size_t pad = 2, uint32_t signature = 0xFEEF04BD) {
  auto u32 = [](uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string block("\x5C\x03\x34\x00\x00\x00", 6);
  for (char c : std::string("VS_VERSION_INFO")) block += std::string{c, '\0'};
  block += std::string(2 + pad, '\0');
  return block + u32(signature) + u32(0x00010000) + u32(ms) + u32(ls) + std::string(40, '\0');
}

TEST(FileVersionOf, TheFixedPartsFileVersion) {
  const std::string exe = "MZ\x90" + std::string(300, '\x01');
  const std::string real = VersionBlock(0x00020001, 0x00030004);
  struct Case {
    std::string bytes;
    const char* want;
  } const cases[] = {
      {exe + real, "2.1.3.4"},
      {exe + VersionBlock(0x00070000, 0, 0), "7.0.0.0"},
      {exe + VersionBlock(0xFFFFFFFF, 0xFFFFFFFF, 3), "65535.65535.65535.65535"},
      // A program without one, a block without the signature, an empty
      // version, a block cut short: nothing to show.
      {exe, ""},
      {exe + VersionBlock(1, 1, 2, 0x12345678), ""},
      {exe + VersionBlock(0, 0), ""},
      {exe + real.substr(0, real.size() - 48), ""},
      // The key in a text before the resource itself.
      {exe + VersionBlock(1, 1, 2, 0) + real, "2.1.3.4"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileVersionOf(c.bytes), c.want);

  MemoryFileSystem fs("C");
  ASSERT_TRUE(fs.AddFile("C:\\SIS.exe", exe + real));
  EXPECT_EQ(ProgramFileVersion(fs, "C:\\SIS.exe"), "2.1.3.4");
  EXPECT_EQ(ProgramFileVersion(fs, "C:\\missing.exe"), "");
}

TEST(RunsAsUninstaller, ByTheProgramsName) {
  const struct {
    const char* file;
    bool uninstaller;
  } cases[] = {
      {"C:\\Quentaro\\SISCOM\\Desinstalar.exe", true},
      {"DESINSTALAR.EXE", true},
      {"C:\\Users\\x\\AppData\\Local\\Temp\\Des1A2B.tmp", true},
      {"des1a2b.TMP", true},
      {"D:\\setup.exe", false},
      {"D:\\Desinstalar.exe\\setup.exe", false},
      {"Desinstalar.exe.bak", false},
      {"Des.tmp", false},
      {"setup.tmp", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RunsAsUninstaller(c.file), c.uninstaller) << c.file;
}

// The lines of a log, a failure as "ERRO <subject>".
class LinesLog : public StepLog {
 public:
  void Line(const Text& text) override { lines.push_back(text); }
  void Failure(const StepFailure& failure) override { lines.push_back("ERRO " + failure.subject); }
  std::vector<Text> lines;
};

TEST(RegisterUninstallEntry, HklmOrTheUsersOwnWhenHklmIsRefused) {
  UninstallRegistration entry;
  entry.key_name = "Quentaro SIS";
  entry.display_name = "Sistema";
  entry.uninstall_string = "\"C:\\Quentaro\\SIS\\Desinstalar.exe\"";
  entry.estimated_size_kib = 7;
  const Text key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quentaro SIS";
  struct Case {
    std::set<RegistryRoot> read_only;
    std::optional<RegistryRoot> written;
  };
  const Case cases[] = {
      {{}, RegistryRoot::kLocalMachine},
      {{RegistryRoot::kLocalMachine}, RegistryRoot::kCurrentUser},
      {{RegistryRoot::kLocalMachine, RegistryRoot::kCurrentUser}, std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryRegistry registry;
    registry.read_only = c.read_only;
    auto result = RegisterUninstallEntry(registry, entry);
    if (!c.written) {
      ASSERT_TRUE(std::holds_alternative<RegistryError>(result));
      EXPECT_EQ(std::get<RegistryError>(result).kind, RegistryErrorKind::kAccessDenied);
      EXPECT_EQ(std::get<RegistryError>(result).key, "HKCU\\" + key);
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
      EXPECT_FALSE(registry.KeyExists(RegistryRoot::kCurrentUser, key));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<RegistryRoot>(result));
    EXPECT_EQ(std::get<RegistryRoot>(result), *c.written);
    EXPECT_EQ(registry.ReadText(*c.written, key, "DisplayName"), "Sistema");
    EXPECT_EQ(registry.ReadText(*c.written, key, "UninstallString"), entry.uninstall_string);
    EXPECT_EQ(registry.Value(*c.written, key, "EstimatedSize"), (std::variant<Text, uint32_t>(7u)));
    EXPECT_EQ(registry.Value(*c.written, key, "NoModify"), (std::variant<Text, uint32_t>(1u)));
    EXPECT_FALSE(registry.Value(*c.written, key, "DisplayVersion")) << "no version, no value";
  }
}

// The key is only written when the uninstaller and the list are in place:
// an entry whose uninstaller is missing could only fail.
TEST(WriteUninstallData, NoKeyWithoutTheUninstallerAndTheList) {
  InstallValues values;
  values.target_folder = "C:\\Quentaro\\SIS";
  values.system_name = "SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  struct Case {
    const char* name;
    std::string FaultInjectingFileSystem::*fault;
    const char* pattern;
    const char* program;
    InstallStep step;
  };
  const Case cases[] = {
      {"uninstaller not created", &FaultInjectingFileSystem::fail_create, "Desinstalar.exe.new", "program",
       InstallStep::kUninstallData},
      {"no uninstaller to write", &FaultInjectingFileSystem::fail_create, "nothing", "", InstallStep::kUninstallData},
      {"list not written", &FaultInjectingFileSystem::fail_replace, "Desinstalar.lst", "program",
       InstallStep::kUninstallData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem memory("C");
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
    FaultInjectingFileSystem fs(memory);
    fs.*c.fault = c.pattern;
    MemoryRegistry registry;
    InstallationRecord record(fs, values.target_folder);
    record.Written("C:\\Quentaro\\SIS\\SIS.exe");
    LinesLog log;
    UninstallDataResult result = WriteUninstallData(fs, registry, c.program, values, record, log);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].step, c.step);
    EXPECT_FALSE(result.registered_under);
    EXPECT_FALSE(registry.KeyExists(RegistryRoot::kLocalMachine, key));
    EXPECT_FALSE(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.exe.new"));
    EXPECT_FALSE(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.lst"));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "ERRO " + result.failures[0].subject);
  }

  // All in place: the uninstaller is listed, so that it goes too.
  MemoryFileSystem fs("C");
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
  MemoryRegistry registry;
  InstallationRecord record(fs, values.target_folder);
  record.Written("C:\\Quentaro\\SIS\\SIS.exe");
  UninstallDataResult result = WriteUninstallData(fs, registry, "program", values, record, NoStepLog());
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.registered_under, RegistryRoot::kLocalMachine);
  EXPECT_EQ(fs.Contents("C:\\Quentaro\\SIS\\Desinstalar.exe"), "program");
  FileList listed = Parsed(ReadFileList(fs, values.target_folder));
  ASSERT_EQ(listed.files().size(), 2u);
  EXPECT_EQ(listed.files()[1].path, "Desinstalar.exe");
  // The installation's log, copied in afterwards, joins the list.
  ASSERT_TRUE(fs.AddFile("C:\\Quentaro\\SIS\\Setup SIS.log", "log"));
  EXPECT_TRUE(AddToFileList(fs, values.target_folder, "Setup SIS.log"));
  EXPECT_EQ(Parsed(ReadFileList(fs, values.target_folder)).files().size(), 3u);
  EXPECT_FALSE(AddToFileList(fs, "C:\\Quentaro\\OUTRO", "Setup SIS.log"));
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
            "\"C:\\Quentaro\\SIS\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
}

// Once the installation is in place its uninstaller and list go where only
// administrators write: under Program Files, the list naming the target, the
// key starting it there; where that cannot be written (no administrator's
// rights), they stay in the target, and the log says why.
TEST(MoveUninstaller, TheInstallationsToTheUninstallFolderOrElseItStays) {
  InstallValues values;
  values.target_folder = "C:\\Quentaro\\SIS";
  values.system_name = "SIS";
  const Text folder = "C:\\Program Files\\Quentaro\\SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "Program Files writable" : "Program Files refused");
    MemoryFileSystem memory("C");
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\SIS.exe", "system"));
    FaultInjectingFileSystem fs(memory);
    if (!writable) fs.fail_create_dir = "Program Files\\Quentaro";
    MemoryRegistry registry;
    InstallationRecord record(fs, values.target_folder);
    record.Written("C:\\Quentaro\\SIS\\SIS.exe");
    LinesLog log;
    UninstallDataResult result = WriteUninstallData(fs, registry, "program", values, record, log, "20270102");
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(MoveUninstaller(fs, registry, "program", values.target_folder, folder, log), writable);
    const Text where = writable ? folder : values.target_folder;
    EXPECT_EQ(memory.Contents(where + "\\Desinstalar.exe"), "program");
    EXPECT_EQ(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.exe"), !writable);
    EXPECT_EQ(memory.FileExists("C:\\Quentaro\\SIS\\Desinstalar.lst"), !writable);
    FileList listed = Parsed(ReadFileList(fs, where));
    EXPECT_EQ(listed.target(), writable ? values.target_folder : Text());
    // The uninstaller is listed only where it lies in the target.
    EXPECT_EQ(listed.files().size(), writable ? 1u : 2u);
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"),
              "\"" + where + "\\Desinstalar.exe\"");
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
              "\"" + where + "\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
    EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "InstallLocation"), values.target_folder);
    const bool told = std::any_of(log.lines.begin(), log.lines.end(), [](const Text& line) {
      return line.find("sem direitos de administrador") != Text::npos;
    });
    EXPECT_EQ(told, !writable);
    // The installation's log, copied into the target afterwards, joins the
    // list wherever it lies.
    ASSERT_TRUE(memory.AddFile("C:\\Quentaro\\SIS\\Setup SIS.log", "log"));
    EXPECT_TRUE(AddToFileList(fs, where, "Setup SIS.log"));
    FileList after = Parsed(ReadFileList(fs, where));
    EXPECT_EQ(after.files().back().path, "Setup SIS.log");
    EXPECT_EQ(after.target(), listed.target());
    // A reinstallation finds the list of the installation in the target.
    EXPECT_EQ(Parsed(ReadInstallationList(fs, values.target_folder, folder)).files().size(), after.files().size());
  }
}

// An earlier installation's uninstaller in the target goes to the uninstall
// folder: this program's bytes, not the target's file, with the list that
// now names the target; the key's commands follow; another system's key
// and a target without an uninstaller are left alone.
TEST(MoveUninstaller, ThisProgramAndTheListGoWhereOnlyAdministratorsWrite) {
  MemoryFileSystem fs("C");
  MemoryRegistry registry;
  const Text target = "C:\\Quentaro\\SIS", folder = "C:\\Program Files\\Quentaro\\SIS";
  const Text key = UninstallKeyPath("Quentaro SIS");
  ASSERT_TRUE(fs.AddFile(target + "\\SIS.exe", "system"));
  ASSERT_TRUE(fs.AddFile(target + "\\Desinstalar.exe", "changed by someone"));
  FileList earlier;
  ASSERT_TRUE(earlier.AddWritten(fs, target, "SIS.exe"));
  ASSERT_TRUE(earlier.AddWritten(fs, target, "Desinstalar.exe"));
  ASSERT_TRUE(WriteFileList(fs, target, earlier));
  ASSERT_FALSE(registry.WriteValues(RegistryRoot::kLocalMachine, key,
                                    {{"InstallLocation", target}, {"UninstallString", "\"" + target + "\\Desinstalar.exe\""},
                                     {"DisplayName", "Sistema"}}));
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, "", NoStepLog())) << "no uninstall folder";
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, target, NoStepLog()));

  LinesLog log;
  EXPECT_TRUE(MoveUninstaller(fs, registry, "program", target, folder, log));
  EXPECT_EQ(fs.Contents(folder + "\\Desinstalar.exe"), "program");
  EXPECT_FALSE(fs.FileExists(target + "\\Desinstalar.exe"));
  EXPECT_FALSE(fs.FileExists(target + "\\Desinstalar.lst"));
  FileList moved = Parsed(ReadFileList(fs, folder));
  EXPECT_EQ(moved.target(), target);
  ASSERT_EQ(moved.files().size(), 1u);
  EXPECT_EQ(moved.files()[0].path, "SIS.exe");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"), "\"" + folder + "\\Desinstalar.exe\"");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "QuietUninstallString"),
            "\"" + folder + "\\Desinstalar.exe\" /VERYSILENT /SUPPRESSMSGBOXES");
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "DisplayName"), "Sistema");
  ASSERT_FALSE(log.lines.empty());
  EXPECT_NE(log.lines.back().find("Desinstalador movido"), Text::npos);
  EXPECT_FALSE(MoveUninstaller(fs, registry, "program", target, folder, NoStepLog())) << "nothing left to move";

  // The key of the same name that speaks of another folder keeps its commands.
  ASSERT_TRUE(fs.AddFile(target + "\\Desinstalar.exe", "old"));
  ASSERT_TRUE(WriteFileList(fs, target, earlier));
  ASSERT_FALSE(registry.WriteValues(RegistryRoot::kLocalMachine, key,
                                    {{"InstallLocation", "D:\\Quentaro\\SIS"}, {"UninstallString", "other"}}));
  EXPECT_TRUE(MoveUninstaller(fs, registry, "program", target, folder, NoStepLog()));
  EXPECT_EQ(registry.ReadText(RegistryRoot::kLocalMachine, key, "UninstallString"), "other");
}
}  // namespace
}  // namespace qs
