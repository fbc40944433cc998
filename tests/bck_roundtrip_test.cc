// Archives made by the bck writer, restored by ArchiveRestorer from real files:
// every coding, one to three volumes (a file spread over all three), full and
// plain paths, every restore mode. Files must come back byte for byte, with
// their dates. Runs natively and, in the Windows build, under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "backup/restorer.h"
#include "common/cp1252.h"
#include "common/dostime.h"
#include "common/fs.h"
#include "tools/bck/archive_writer.h"

namespace qs::bck {
namespace {

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

std::string TextLike(size_t n, unsigned seed) {
  static const char* const kWords[] = {"Quentaro ", "cliente ", "valor ", "nota ", "1999 ", "total\r\n"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 6];
  s.resize(n);
  return s;
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    std::random_device rd;
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("bck-rt-" + std::to_string(rd()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(p);
    native_ = p;
#ifdef _WIN32
    path_ = FromWide(p.wstring());
#else
    path_ = p.string();
#endif
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(native_, ec);
  }
  const Text& path() const { return path_; }
  Text operator/(const Text& name) const { return JoinPath(path_, name); }

 private:
  std::filesystem::path native_;
  Text path_;
};

std::string ReadAll(const Text& path) {
  std::unique_ptr<File> f = RealFileSystem().OpenRead(path, Share::kReadWrite);
  if (!f) return "<missing>";
  std::string s(static_cast<size_t>(f->Size()), '\0');
  f->Read(s.data(), s.size());
  return s;
}

void WriteFile(const Text& path, const std::string& bytes, DosTime date) {
  std::unique_ptr<File> f = RealFileSystem().Create(path);
  ASSERT_TRUE(f) << path;
  ASSERT_TRUE(f->Write(bytes.data(), bytes.size()));
  ASSERT_TRUE(f->SetDosTime(date));
  ASSERT_TRUE(f->Close());
}

DosTime Date(int y, int mo, int d, int h, int mi, int s) { return PackDosTime({y, mo, d, h, mi, s}); }

Input Mem(const Text& name, std::string data, DosTime date) {
  Input in;
  in.stored_name = name;
  in.contents = std::move(data);
  in.date = date;
  return in;
}

// The big random file takes most of the archive, so that with three volumes it
// starts in the first and ends in the third.
std::vector<Input> SampleFiles() {
  return {
      Mem("C:\\Quentaro\\SIS\\LEIAME.TXT", TextLike(40000, 1), Date(2003, 4, 5, 6, 7, 8)),
      Mem("C:\\Quentaro\\SIS\\vazio.dat", "", Date(1999, 12, 31, 23, 59, 58)),
      Mem("C:\\Quentaro\\SIS\\dados\\grande.bin", RandomBytes(120000, 2), Date(2010, 1, 2, 3, 4, 6)),
      Mem("D:\\Outro\\acentua\xE7\xE3o.txt", TextLike(5000, 3), Date(2024, 2, 29, 12, 0, 0)),
  };
}

// Writes the sample archive as `volumes` volumes and returns the first one's name.
Text MakeArchive(const TempDir& dir, Coding coding, int volumes, const std::vector<Input>& files) {
  WriterOptions opt;
  opt.coding = coding;
  opt.title = "Teste";
  if (volumes > 1) {
    int64_t whole = static_cast<int64_t>(WriteArchiveToMemory(files, opt)[0].size());
    opt.volume_size = whole / volumes + 400;
  }
  Text first = dir / "SIS.BCK";
  WriteSummary s = WriteArchive(first, files, opt);
  EXPECT_EQ(s.volumes, volumes);
  return first;
}

struct RoundTripCase {
  Coding coding;
  int volumes;
  bool full_path;
};

class RestoreRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RestoreRoundTrip, FilesComeBackWithTheirBytesAndDates) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  std::vector<Input> files = SampleFiles();
  Text archive = MakeArchive(dir, c.coding, c.volumes, files);
  Text dest = dir / "target";

  ArchiveRestorer bf(RealFileSystem());
  bf.full_path = c.full_path;
  std::vector<unsigned> disks;
  bf.on_need_disk = [&](uint16_t disk) {
    disks.push_back(disk);
    return true;
  };
  int last_percent = -1;
  bool percent_rises = true;
  bf.on_progress = [&](const Text&, Percentage p) {
    percent_rises = percent_rises && p >= last_percent;
    last_percent = p;
    return true;
  };

  RestoreSummary summary = bf.Restore(archive, dest);
  ASSERT_TRUE(summary.succeeded);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_FALSE(summary.stop);
  EXPECT_EQ(summary.written, static_cast<int>(files.size()));
  EXPECT_EQ(summary.volumes, c.volumes);
  EXPECT_TRUE(percent_rises);
  EXPECT_EQ(last_percent, 100);
  std::vector<unsigned> want_disks;
  for (int v = 2; v <= c.volumes; ++v) want_disks.push_back(static_cast<unsigned>(v));
  EXPECT_EQ(disks, want_disks);

  for (const Input& in : files) {
    Text target = c.full_path ? JoinPath(dest, in.stored_name.substr(3))
                              : JoinPath(dest, in.stored_name.substr(in.stored_name.rfind('\\') + 1));
    SCOPED_TRACE(target);
    EXPECT_TRUE(ReadAll(target) == *in.contents);
    EXPECT_EQ(FormatDosTime(RealFileSystem().FileAge(target)), FormatDosTime(in.date));
  }
}

INSTANTIATE_TEST_SUITE_P(
    CodingsVolumesPaths, RestoreRoundTrip,
    ::testing::Values(RoundTripCase{Coding::kEc2, 1, false}, RoundTripCase{Coding::kEc2, 2, true},
                      RoundTripCase{Coding::kEc2, 3, false}, RoundTripCase{Coding::kEc2Stored, 1, true},
                      RoundTripCase{Coding::kEc2Stored, 2, false},
                      RoundTripCase{Coding::kEc2Stored, 3, true}, RoundTripCase{Coding::kEcs, 1, false},
                      RoundTripCase{Coding::kEcs, 2, true}, RoundTripCase{Coding::kEcs, 3, true}));

// An ECS section longer than the writer's output buffer: its SectionSize is
// filled in on disk after the blocks have gone out, on one volume and on two.
TEST(RestoreRoundTripLarge, EcsSectionSizeWrittenBackOnDisk) {
  const std::string data = TextLike(3 << 20, 4) + RandomBytes(1 << 20, 5);
  for (int volumes : {1, 2}) {
    SCOPED_TRACE(volumes);
    TempDir dir;
    Text archive = MakeArchive(dir, Coding::kEcs, volumes, {Mem("C:\\grande.txt", data, Date(2020, 5, 6, 7, 8, 10))});
    ArchiveRestorer bf(RealFileSystem());
    bf.on_need_disk = [](uint16_t) { return true; };
    ASSERT_TRUE(bf.Restore(archive, dir / "target").succeeded);
    EXPECT_TRUE(ReadAll(dir / "target\\grande.txt") == data);
  }
}

// Restore modes against a target that is missing, older, equally old or newer
// than the entry. The entry is the big file spread over three volumes, so a
// file that is not written has its continuations passed over.
enum class Target { kMissing, kOlder, kSame, kNewer };

struct ModeCase {
  RestoreMode mode;
  Target target;
  bool written;
};

TEST(RestoreModes, DecideOverSplitFilesInEveryCoding) {
  const DosTime entry_date = Date(2010, 6, 15, 10, 20, 30);
  const ModeCase cases[] = {
      {RestoreMode::kAll, Target::kMissing, true},           {RestoreMode::kAll, Target::kOlder, true},
      {RestoreMode::kAll, Target::kSame, true},              {RestoreMode::kAll, Target::kNewer, true},
      {RestoreMode::kNoOverwrite, Target::kMissing, true},   {RestoreMode::kNoOverwrite, Target::kOlder, false},
      {RestoreMode::kNoOverwrite, Target::kSame, false},     {RestoreMode::kNoOverwrite, Target::kNewer, false},
      {RestoreMode::kNewer, Target::kMissing, true},         {RestoreMode::kNewer, Target::kOlder, true},
      {RestoreMode::kNewer, Target::kSame, false},           {RestoreMode::kNewer, Target::kNewer, false},
      {RestoreMode::kExisting, Target::kMissing, false},     {RestoreMode::kExisting, Target::kOlder, true},
      {RestoreMode::kExisting, Target::kSame, true},         {RestoreMode::kExisting, Target::kNewer, true},
      {RestoreMode::kExistingNewer, Target::kMissing, false}, {RestoreMode::kExistingNewer, Target::kOlder, true},
      {RestoreMode::kExistingNewer, Target::kSame, false},   {RestoreMode::kExistingNewer, Target::kNewer, false},
  };
  const std::string data = RandomBytes(60000, 9);
  const std::string tail = TextLike(3000, 10);
  for (Coding coding : {Coding::kEc2, Coding::kEc2Stored, Coding::kEcs}) {
    TempDir dir;
    std::vector<Input> files = {Mem("C:\\SIS\\split.bin", data, entry_date),
                                Mem("C:\\SIS\\depois.txt", tail, entry_date)};
    Text archive = MakeArchive(dir, coding, 3, files);
    for (const ModeCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "coding " << static_cast<int>(coding) << ", mode "
                                      << static_cast<int>(c.mode) << ", target "
                                      << static_cast<int>(c.target));
      Text dest = dir / "target";
      Text target = JoinPath(dest, "split.bin");
      Text after = JoinPath(dest, "depois.txt");
      RealFileSystem().RemoveFile(target);
      RealFileSystem().RemoveFile(after);
      ForceDirectories(RealFileSystem(), dest);
      const DosTime old_dates[] = {0, Date(2001, 1, 1, 0, 0, 0), entry_date, Date(2020, 1, 1, 0, 0, 0)};
      if (c.target != Target::kMissing) WriteFile(target, "velho", old_dates[static_cast<int>(c.target)]);

      ArchiveRestorer bf(RealFileSystem());
      bf.mode = c.mode;
      bf.on_need_disk = [](uint16_t) { return true; };
      ASSERT_TRUE(bf.Restore(archive, dest).succeeded);
      if (c.written) {
        EXPECT_TRUE(ReadAll(target) == data);
        EXPECT_EQ(RealFileSystem().FileAge(target), entry_date);
      } else {
        EXPECT_EQ(ReadAll(target), c.target == Target::kMissing ? "<missing>" : "velho");
      }
      // The entry after the split file is read from the third volume either way.
      if (c.mode == RestoreMode::kAll || c.mode == RestoreMode::kNoOverwrite || c.mode == RestoreMode::kNewer) {
        EXPECT_EQ(ReadAll(after), tail);
      }
    }
  }
}

}  // namespace
}  // namespace qs::bck
