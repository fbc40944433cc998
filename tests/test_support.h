// Test helpers of the installation tests: temporary folders, folders of the
// in-memory file layer and a recording host.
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
#include "common/fault_fs.h"
#include "common/fs.h"
#include "common/memory_fs.h"
#include "common/text.h"

namespace qs::testing {

namespace stdfs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempTree {
 public:
  explicit TempTree(const std::string& tag);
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
};

// A folder of an in-memory file layer ("C:\\", "D:\\set"), made when missing,
// with the same helpers as TempTree. Relative names use "/" or "\\".
class MemoryTree {
 public:
  MemoryTree(MemoryFileSystem& fs, const Text& root);

  // The core's name of a file in the tree.
  Text Path(const std::string& rel = "") const;
  // Writes a file dated `time` (the layer's clock when none).
  void Write(const std::string& rel, const std::string& bytes, DosTime time = kNoDosTime) const;
  std::string Read(const std::string& rel) const;
  DosTime Date(const std::string& rel) const;
  bool Exists(const std::string& rel) const;
  bool IsDir(const std::string& rel) const;
  void MakeDir(const std::string& rel) const;
  // Sorted names of the plain files directly in a folder of the tree.
  std::vector<std::string> Files(const std::string& rel = "") const;
  // Takes away a file, or a folder with all it holds.
  void Remove(const std::string& rel) const;
  // Moves a file of this tree to `to` (any name of the layer).
  void MoveTo(const std::string& rel, const Text& to) const;

 private:
  MemoryFileSystem& fs_;
  Text root_;
};


// Records every message as a line; answers AskConfirmation from a script.
class RecordingHost : public InstallHost {
 public:
  bool AskConfirmation(const Text& text, const Text& caption) override;
  void ShowInformation(const Text& text) override { log.push_back("info: " + text); }
  void ShowOccurrence(const Text& text) override {
    log.push_back("status: " + text);
    if (on_status) on_status(text);
  }
  // With end_at_pump set, a pass of the message loop finds the window
  // closed, as the wizard's window does once "Cancelar" was confirmed; it
  // stays gone.
  void ProcessMessages() override {
    ++pumps;
    if (end_at_pump && !gone) {
      log.push_back("end " + std::to_string(static_cast<int>(ExitCode::kCancelledDuringInstallation)));
      gone = true;
    }
  }
  bool WindowGone() const override { return gone; }
  bool AsksQuestions() const override { return asks_questions; }
  void DisableNavigation() override { log.push_back("disable navigation"); }
  void HoldCancel(bool held) override {
    cancel_held = held;
    log.push_back(held ? "hold cancel" : "release cancel");
  }

  // Lines starting with `prefix` ("info: ", "status: ", "ask: ").
  std::vector<std::string> Lines(const std::string& prefix) const;

  std::vector<std::string> log;
  std::deque<bool> answers;  // one per question; a question with none left fails the test
  // Called before each question is answered (a test moves files there).
  std::function<void(const Text& text)> on_question;
  // Called after each status text (a test closes the window there).
  std::function<void(const Text& text)> on_status;
  int pumps = 0;
  bool end_at_pump = false;
  bool gone = false;  // the window went away at a pump
  bool cancel_held = false;
  // False: a silent run, which asks nobody.
  bool asks_questions = true;

  // The run's log, one entry per line ("ERRO <error>" for a failure).
  class StepLines final : public StepLog {
   public:
    void Line(const Text& text) override { lines.push_back(text); }
    void Failure(const StepFailure& failure) override { lines.push_back("ERRO " + failure.error); }
    std::vector<Text> lines;
  };
  StepLog& Log() override { return step_log; }
  StepLines step_log;
};

// A RecordingHost that answers the dialog naming the programs left open from
// a script (`choices`, one per question; a question with none left fails the
// test) and keeps each question.
class ProgramsHost : public RecordingHost {
 public:
  OpenProgramsChoice AskOpenPrograms(const Text& text) override;
  std::deque<OpenProgramsChoice> choices;
  std::vector<Text> program_questions;
  // Called before each such question is answered.
  std::function<void(const Text& text)> on_programs_question;
};

bool EndsWith(const std::string& text, const std::string& tail);

}  // namespace qs::testing

#endif  // QS_TESTS_TEST_SUPPORT_H_
