// A shell platform that records what it is asked and fails on request.
#ifndef QS_TESTS_FAKE_SHELL_H_
#define QS_TESTS_FAKE_SHELL_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assist/shell.h"
#include "common/error.h"

namespace qs::testing {

class FakeShell : public ShellPlatform {
 public:
  bool OpenProgman() override {
    ++opens;
    connected = connected || progman_answers;
    return connected;
  }
  bool Execute(const Text& command, uint32_t timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (!connected) return false;
    if (!refuse.empty() && command.find(refuse) != Text::npos) return false;
    commands.push_back(command);
    return true;
  }
  bool SaveShortcut(const ShortcutSettings& link) override {
    if (on_save) on_save();
    if (!shell_link_available) throw Error("no shell link");
    if (!shortcut_saves) return false;
    if (saves_into != nullptr) {
      // As the shell-link object: a file named by the link, which
      // ShortcutTarget reads back.
      std::unique_ptr<File> f = saves_into->Create(link.file);
      if (!f || !f->Close()) return false;
      link_targets[link.file] = link.path;
    }
    shortcuts.push_back(link);
    return true;
  }
  Text DesktopFolder(ShortcutScope scope) override {
    return scope == ShortcutScope::kAllUsers ? public_desktop : desktop;
  }
  Text ProgramsFolder(ShortcutScope scope) override {
    return scope == ShortcutScope::kAllUsers ? common_programs : programs;
  }
  bool RunsAsLocalSystem() override { return local_system; }
  Text ShortcutTarget(const Text& file) override {
    auto at = link_targets.find(file);
    return at == link_targets.end() ? Text() : at->second;
  }

  // The started program ends after `ordem_runs_for` waits on it.
  class Program : public StartedProgram {
   public:
    explicit Program(uint32_t code) : code_(code) {}
    std::optional<uint32_t> ExitStatus() const override { return code_; }

   private:
    uint32_t code_;
  };
  std::unique_ptr<StartedProgram> StartHidden(const Text& file, const Text& folder) override {
    started.push_back(folder + "|" + file);
    if (on_start) on_start();
    if (!program_starts) return nullptr;
    return std::make_unique<Program>(program_exit_code);
  }
  bool Wait(StartedProgram* program, uint32_t ms) override {
    waits.push_back({program != nullptr, ms});
    if (on_wait) on_wait();
    return program != nullptr && waits.size() >= static_cast<size_t>(program_ends_after_waits);
  }

  // Settings.
  bool progman_answers = true;
  std::string refuse;  // executes holding this text are not handed over
  bool shell_link_available = true;
  bool shortcut_saves = true;
  Text desktop = "C:\\users\\u\\Desktop";
  Text public_desktop = "C:\\users\\Public\\Desktop";
  Text programs = "C:\\users\\u\\Start Menu\\Programs";
  Text common_programs = "C:\\ProgramData\\Start Menu\\Programs";
  bool local_system = false;
  // Where saved shortcuts become files (null: they are only recorded).
  FileSystem* saves_into = nullptr;
  std::map<Text, Text> link_targets;  // shortcut file -> the program it starts
  bool program_starts = true;
  uint32_t program_exit_code = 0;  // what the started program ends with
  int program_ends_after_waits = 1;
  std::function<void()> on_save;  // before each shortcut is saved
  std::function<void()> on_start;
  std::function<void()> on_wait;

  // What happened.
  bool connected = false;
  int opens = 0;
  std::vector<Text> commands;
  std::vector<uint32_t> timeouts;  // of each awaited command
  std::vector<ShortcutSettings> shortcuts;
  std::vector<Text> started;
  struct WaitCall {
    bool on_program;
    uint32_t ms;
  };
  std::vector<WaitCall> waits;
};

}  // namespace qs::testing

#endif  // QS_TESTS_FAKE_SHELL_H_
