// Windows names are not case-sensitive: the file layer finds a file or folder
// under any ASCII case, natively as on Windows, also when the file was made
// by someone else after the layer last looked into its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <string>
#include <vector>

#include "common/dostime.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "tests/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#endif

namespace qs {
namespace {

using testing::MemoryTree;
using testing::TempTree;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<std::string> LowerNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(Lower(n));
  return out;
}

void WriteThrough(FileSystem& fs, const Text& path, const std::string& bytes) {
  auto f = fs.Create(path);
  ASSERT_TRUE(f) << path;
  ASSERT_TRUE(f->Write(bytes.data(), bytes.size()));
  ASSERT_TRUE(f->Close());
}

TEST(FileLayerCase, FindsFilesAndFoldersUnderAnyCase) {
  TempTree t("layercase");
  FileSystem& fs = RealFileSystem();
  t.Write("QsPasta/Sub/Dados.DAT", "dados");
  EXPECT_TRUE(fs.DirExists(t.Path("QSPASTA\\sub")));
  EXPECT_TRUE(fs.FileExists(t.Path("qspasta\\SUB\\dados.dat")));
  EXPECT_FALSE(fs.FileExists(t.Path("qspasta\\SUB\\dados.da")));
  auto f = fs.OpenRead(t.Path("QSPASTA\\SUB\\DADOS.DAT"), Share::kDenyWrite);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Size(), 5);
  f.reset();

  // A new file in a folder written in another case lands in that folder.
  WriteThrough(fs, t.Path("qspasta\\SUB\\Novo.txt"), "novo");
  EXPECT_EQ(t.Read("QsPasta/Sub/Novo.txt"), "novo");
  EXPECT_FALSE(t.Exists("qspasta"));
}

// The layer has looked into the folder (the file was missing then); the file
// is made behind its back; writing it again must not make a second one.
TEST(FileLayerCase, FileMadeBehindItsBackIsNotWrittenTwice) {
  TempTree t("layercase");
  FileSystem& fs = RealFileSystem();
  t.MakeDir("QsPasta");
  ASSERT_FALSE(fs.FileExists(t.Path("qspasta\\DADOS.DAT")));
  ASSERT_FALSE(fs.FileExists(t.Path("qspasta\\X.TMP")));

  t.Write("QsPasta/dados.dat", "velho");
  EXPECT_TRUE(fs.FileExists(t.Path("qspasta\\DADOS.DAT")));
  WriteThrough(fs, t.Path("qspasta\\DADOS.DAT"), "novo");
  EXPECT_EQ(t.Files("QsPasta"), std::vector<std::string>{"dados.dat"});
  EXPECT_EQ(t.Read("QsPasta/dados.dat"), "novo");

  // Written beside the target, then moved over it: one file, the new bytes.
  WriteThrough(fs, t.Path("QSPASTA\\x.tmp"), "outro");
  ASSERT_TRUE(fs.ReplaceFile(t.Path("qspasta\\X.TMP"), t.Path("QSPASTA\\Dados.Dat")));
  EXPECT_EQ(LowerNames(t.Files("QsPasta")), std::vector<std::string>{"dados.dat"});
  EXPECT_EQ(t.Read("QsPasta/" + t.Files("QsPasta").front()), "outro");

  // Removed behind its back, then made again through the layer.
  std::filesystem::remove(t.Native("QsPasta/" + t.Files("QsPasta").front()));
  EXPECT_FALSE(fs.FileExists(t.Path("qspasta\\dados.dat")));
  WriteThrough(fs, t.Path("qspasta\\Dados.dat"), "terceiro");
  EXPECT_EQ(t.Files("QsPasta"), std::vector<std::string>{"Dados.dat"});
  EXPECT_TRUE(fs.RemoveFile(t.Path("QSPASTA\\DADOS.DAT")));
  EXPECT_TRUE(t.Files("QsPasta").empty());
}

// A failed call gives back its own failure: the kind callers decide on, the
// path it concerns and, from the machine's layer, the system's text; the
// in-memory layer has no system to give one.
TEST(FileLayerFailures, EachCallTellsItsOwnKindPathAndText) {
  TempTree real_tree("failures");
  MemoryFileSystem memory;
  MemoryTree memory_tree(memory, "C:\\failures");
  struct Layer {
    FileSystem& fs;
    std::function<Text(const std::string&)> path;
    bool system_text;
  } layers[] = {
      {RealFileSystem(), [&](const std::string& rel) { return real_tree.Path(rel); }, true},
      {memory, [&](const std::string& rel) { return memory_tree.Path(rel); }, false},
  };
  using Kind = Status::Kind;
  for (Layer& layer : layers) {
    SCOPED_TRACE(layer.system_text ? "machine" : "memory");
    FileSystem& fs = layer.fs;
    ASSERT_TRUE(fs.CreateDir(layer.path("full")));
    WriteThrough(fs, layer.path("full/f.txt"), "x");
    const Text missing = layer.path("missing/f.txt"), file = layer.path("full/f.txt"), full = layer.path("full");
    const struct {
      const char* call;
      Status status;
      Kind kind;
      Text path;
    } cases[] = {
        {"open a missing file", fs.OpenRead(missing, Share::kReadWrite).status(), Kind::kNotFound, missing},
        {"create in a missing folder", fs.Create(missing).status(), Kind::kNotFound, missing},
        {"create anew over a file", fs.CreateNew(file).status(), Kind::kExists, file},
        {"make a folder that exists", fs.CreateDir(full), Kind::kExists, full},
        {"remove a folder that holds a file", fs.RemoveDir(full), Kind::kNotEmpty, full},
        {"remove a missing file", fs.RemoveFile(missing), Kind::kNotFound, missing},
        {"move a missing file", fs.ReplaceFile(missing, file), Kind::kNotFound, file},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.call);
      EXPECT_FALSE(c.status);
      EXPECT_EQ(c.status.kind(), c.kind);
      EXPECT_EQ(c.status.path(), c.path);
      EXPECT_EQ(!c.status.text().empty(), layer.system_text) << c.status.text();
    }
  }
}

#ifndef _WIN32
// Where the file system tells case apart, a name that stands as written is the
// one meant, also when other spellings of it stand beside it.
TEST(FileLayerCase, TheSpellingAsWrittenComesFirst) {
  TempTree t("layercase");
  FileSystem& fs = RealFileSystem();
  t.Write("P/dados.dat", "lower");
  t.Write("P/DADOS.DAT", "upper");
  t.Write("P/Dados.dat", "mixed");
  for (const char* name : {"dados.dat", "DADOS.DAT", "Dados.dat"}) {
    SCOPED_TRACE(name);
    auto made = fs.CreateNew(t.Path("P\\x.tmp"));
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->Write(name, 4));
    ASSERT_TRUE(made->Close());
    made.reset();
    EXPECT_FALSE(fs.CreateNew(t.Path(std::string("P\\") + name))) << "it stands";
    ASSERT_TRUE(fs.ReplaceFile(t.Path("P\\x.tmp"), t.Path(std::string("P\\") + name)));
    EXPECT_EQ(t.Read(std::string("P/") + name), std::string(name, 4));
  }
  EXPECT_EQ(t.Files("P").size(), 3u);
}

// A file's date is the local time it names, in any zone, also beside a clock
// change: what mktime gives for it.
TEST(FileLayerDates, LocalTimesAsMktimeGivesThemInEveryZone) {
  TempTree t("layerdates");
  FileSystem& fs = RealFileSystem();
  const char* old_tz = std::getenv("TZ");
  std::string saved = old_tz ? old_tz : "";
  const DosFields dates[] = {
      {2019, 3, 4, 10, 20, 30}, {1980, 1, 1, 0, 0, 0},  {2107, 12, 31, 23, 59, 58},
      {2024, 3, 31, 2, 30, 0},  {2024, 3, 31, 1, 59, 58}, {2024, 3, 31, 3, 0, 0},  // Berlin: 02:00-03:00 missing
      {2024, 10, 27, 2, 30, 0}, {2024, 10, 27, 1, 0, 0}, {2024, 10, 27, 3, 0, 0},  // Berlin: 02:00-03:00 twice
      {2018, 11, 4, 0, 30, 0},  {2019, 2, 16, 23, 30, 0}, {2024, 6, 15, 12, 0, 0}};  // Sao Paulo
  for (const char* zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo"}) {
    setenv("TZ", zone, 1);
    tzset();
    for (const DosFields& f : dates) {
      SCOPED_TRACE(std::string(zone) + " " + FormatDosTime(PackDosTime(f)));
      t.Write("d.txt", "x");
      auto file = fs.OpenWrite(t.Path("d.txt"));
      ASSERT_TRUE(file);
      ASSERT_TRUE(file->SetDosTime(PackDosTime(f)));
      ASSERT_TRUE(file->Close());
      struct tm tm {};
      tm.tm_year = f.year - 1900;
      tm.tm_mon = f.month - 1;
      tm.tm_mday = f.day;
      tm.tm_hour = f.hour;
      tm.tm_min = f.minute;
      tm.tm_sec = f.second;
      tm.tm_isdst = -1;
      struct stat st {};
      ASSERT_EQ(::stat(t.Native("d.txt").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtime, mktime(&tm));
    }
  }
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
#endif

}  // namespace
}  // namespace qs
