// Windows names are not case-sensitive: the file layer finds a file or folder
// under any ASCII case, natively as on Windows, also when the file was made
// by someone else after the layer last looked into its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/fs.h"
#include "tests/test_support.h"

namespace qs {
namespace {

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
  ASSERT_EQ(f->Write(bytes.data(), bytes.size()), bytes.size());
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

}  // namespace
}  // namespace qs
