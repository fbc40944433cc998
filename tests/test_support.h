// Test helpers of the installation tests: temporary folders, drive letters
// pointed at them, a recording host and a file layer that injects faults.
#ifndef QS_TESTS_TEST_SUPPORT_H_
#define QS_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assist/install_host.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs::testing {

namespace stdfs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempTree {
 public:
  explicit TempTree(const std::string& tag);
  // A tree that is the root of drive `drive`: natively a temporary folder
  // that the posix file layer maps to the letter; on Windows the drive itself
  // (C: of the test run's own Wine prefix), where only what the test adds is
  // removed at the end. Path() then gives "X:\..." names.
  TempTree(const std::string& tag, char drive);
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const stdfs::path& root() const { return root_; }
  // The core's name of a file in the tree (relative names use "/" or "\").
  Text Path(const std::string& rel = "") const;
  void Write(const std::string& rel, const std::string& bytes) const;
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  bool IsDir(const std::string& rel) const;
  void MakeDir(const std::string& rel) const;
  // Sorted names of the plain files directly in a folder of the tree.
  std::vector<std::string> Files(const std::string& rel = "") const;
  stdfs::path Native(const std::string& rel) const;

 private:
  stdfs::path root_;
  char drive_ = 0;
  std::vector<stdfs::path> existing_;  // drive trees on Windows: what was there before
};

// Thrown by RecordingHost::EndProgram.
struct ProgramEnded {};

// Records every message as a line; answers AskConfirmation from a script.
class RecordingHost : public InstallHost {
 public:
  bool AskConfirmation(const Text& text, const Text& caption) override;
  void ShowInformation(const Text& text) override { log.push_back("info: " + text); }
  void ShowOccurrence(const Text& text) override { log.push_back("status: " + text); }
  void ProcessMessages() override { ++pumps; }
  void DisableNavigation() override { log.push_back("disable navigation"); }
  [[noreturn]] void EndProgram() override {
    log.push_back("end");
    throw ProgramEnded{};
  }

  // Lines starting with `prefix` ("info: ", "status: ", "ask: ").
  std::vector<std::string> Lines(const std::string& prefix) const;

  std::vector<std::string> log;
  std::deque<bool> answers;  // one per question; a question with none left fails the test
  // Called before each question is answered (a test moves files there).
  std::function<void(const Text& text)> on_question;
  int pumps = 0;
};

// A file layer over another that fails on request, to show what the callers
// do with faults that a real disk gives rarely.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& base) : base_(base) {}

  // Paths are matched by their ending ("\x.txt" matches "C:\d\x.txt").
  std::string fail_read_after;   // reads of this file fail once this many bytes came
  size_t fail_read_bytes = 0;
  std::string short_write;       // writes to files ending so store one byte less
  std::string fail_close;        // closing files ending so reports failure
  std::string fail_create;       // creating files ending so fails
  std::string fail_replace;      // replacing files ending so fails

  std::unique_ptr<File> OpenRead(const Text& path, Share share) override;
  std::unique_ptr<File> Create(const Text& path) override;
  std::unique_ptr<File> OpenWrite(const Text& path) override { return base_.OpenWrite(path); }
  bool FileExists(const Text& path) override { return base_.FileExists(path); }
  bool DirExists(const Text& path) override { return base_.DirExists(path); }
  DosTime FileAge(const Text& path) override { return base_.FileAge(path); }
  bool CreateDir(const Text& path) override { return base_.CreateDir(path); }
  bool RemoveFile(const Text& path) override { return base_.RemoveFile(path); }
  bool ReplaceFile(const Text& from, const Text& to) override;
  std::vector<DirEntry> List(const Text& dir) override { return base_.List(dir); }
  bool SetCurrentDir(const Text& path) override { return base_.SetCurrentDir(path); }
  Text CurrentDir() override { return base_.CurrentDir(); }

 private:
  FileSystem& base_;
};

bool EndsWith(const std::string& text, const std::string& tail);

}  // namespace qs::testing

#endif  // QS_TESTS_TEST_SUPPORT_H_
