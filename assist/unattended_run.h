// A run of setup.exe without a person at the keyboard (/SILENT, /VERYSILENT):
// the wizard's two pages go by without being shown, each question takes the
// command line's answer or the safe one, and every message goes to the log.
//
// UnattendedView is the view WizardController drives in such a run: page 1
// gets the installation set (/SOURCE or setup.exe's folder) and drive C,
// page 2 the company name (/COMPANY or the record's own). What the
// installation shows goes to a ProgressDisplay, the /SILENT progress window,
// or nowhere with /VERYSILENT. Nothing here touches a window.
#ifndef QS_ASSIST_UNATTENDED_RUN_H_
#define QS_ASSIST_UNATTENDED_RUN_H_

#include <cstdint>
#include <optional>

#include "assist/command_line.h"
#include "assist/outcome.h"
#include "assist/step_log.h"
#include "assist/wizard.h"
#include "assist/wizard_view.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// The progress window of /SILENT.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void SetCaption(const Text& caption) = 0;
  // The status line; the display draws it only when it changes.
  virtual void SetStatus(const Text& text) = 0;
  // `done` of `total` bytes of both archives restored.
  virtual void SetProgress(int64_t done, int64_t total) = 0;
  // Lets the window process what is waiting (at its own pace); false once
  // the user has pressed "Cancelar" or closed the window.
  virtual bool ProcessMessages() = 0;
  // While `held`, "Cancelar" is disabled and the close box does nothing.
  virtual void HoldCancel(bool held) { (void)held; }
};

class UnattendedView final : public WizardView {
 public:
  // `display` may be null (/VERYSILENT); `log` and `display` must outlive
  // the view.
  UnattendedView(const CommandLineOptions& options, StepLog& log, ProgressDisplay* display);

  // Messages.
  bool AskConfirmation(const Text& text, const Text& caption) override;
  bool Ask(Question question, const Text& text, const Text& caption) override;
  bool AsksQuestions() const override { return false; }
  void ShowInformation(const Text& text) override;
  void ShowOccurrence(const Text& text) override;
  void ProcessMessages() override;
  StepLog& Log() override { return log_; }
  // InstallHost.
  void ShowProgress(int64_t done, int64_t total) override;
  void DisableNavigation() override {}
  void HoldCancel(bool held) override {
    if (display_ != nullptr) display_->HoldCancel(held);
  }
  // The progress window's "Cancelar" was pressed.
  bool WindowGone() const override { return cancelled_; }
  // WizardView.
  void ShowPage(WizardPage) override {}
  void EnableButton(WizardButton, bool) override {}
  void SetCaption(const Text& caption) override;
  void SetText(WizardText control, const Text& text) override;
  Text CompanyNameText() override;
  void SetSourceFolder(const Text& folder) override { source_ = folder; }
  Text SelectedFolder() override { return source_; }
  void SetTargetDrive(char letter) override { drive_ = letter; }
  char TargetDrive() override { return drive_; }
  void Focus(WizardFocus) override {}
  void ShowStatusGroup() override {}
  void ShowPlainMessage(const Text& text) override;
  void CloseWindow() override;

 private:
  const CommandLineOptions& options_;
  StepLog& log_;
  ProgressDisplay* display_;
  Text source_;
  char drive_ = 'C';
  Text record_company_;
  bool cancelled_ = false;
};

// Runs the wizard's pages and the installation through `controller`, whose
// view is an UnattendedView: the installation set is /SOURCE or `program_folder`. A
// silent run needs a company name: /COMPANY or the set record's own;
// without either it ends before anything is changed (exit code 1).
// Every failure goes to the controller's outcome; returns the exit code the
// run ends with.
ExitCode RunUnattended(WizardController& controller, FileSystem& fs,
                       const CommandLineOptions& options, const Text& program_folder);

}  // namespace qs

#endif  // QS_ASSIST_UNATTENDED_RUN_H_
