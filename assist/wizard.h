// The wizard's page logic: what its two pages do.
//
// WizardController decides everything the wizard does between the start of
// the program and the installation sequence: which page shows, which buttons are live, the
// check of the installation set, the reading of its SYSARQ.DB and the
// preparation of the target folder. It talks to the window only through
// WizardView and to the disk only through FileSystem, so it runs natively under
// tests. The installation itself is handed to an InstallSequence, which
// returns its exit code once it has ended. Each handler that can end the
// program returns what happened (PageResult); the window, or the silent
// run, closes on it.
#ifndef QS_ASSIST_WIZARD_H_
#define QS_ASSIST_WIZARD_H_

#include <optional>
#include <utility>

#include "assist/install_host.h"
#include "assist/outcome.h"
#include "assist/values.h"
#include "assist/wizard_view.h"
#include "common/fs.h"
#include "common/installation_lock.h"
#include "common/text.h"
#include "assist/texts.h"
#include "common/registry.h"

namespace qs {

// The installation sequence that the forward button on page 2 starts. It reads
// and updates the installation values, reports through `host` and records
// every step's failure, a cancel and the exit code in `outcome`.
class InstallSequence {
 public:
  virtual ~InstallSequence() = default;
  // Returns the exit code the program ends with.
  virtual ExitCode Install(InstallValues& values, InstallHost& host, InstallOutcome& outcome) = 0;
  // The list of installed programs the sequence registers the system in,
  // for the recovery of an installation cut short; null when it has none.
  virtual RegistryWriter* Registry() { return nullptr; }
  // A recovery put the previous installation in `target` back, or finished
  // the new one.
  virtual void Recovered(const Text& /*target*/, StepLog& /*log*/) {}
};

// Whether `name` can stand as the last folder of C:\Quentaro\<name>: not empty,
// not made of dots only (".", ".." would name Quentaro or the drive root), no
// "..", no control character and none of <>:"/\|?*, and not a device name
// (IsDeviceName of common/fs.h). Windows drops trailing dots and blanks from
// a folder's name, so a name ending in either is refused too.
bool IsUsableSystemName(const Text& name);

// A record must reach the serial number's last column: a shorter one would
// move the company name out of its columns when it is rebuilt.
inline constexpr size_t kCompleteRecordLength = 136;

// The lock of one system's installations: "Quentaro Setup <system name>".
Text InstallationLockName(const Text& system_name);

// What "Avançar" did: the wizard went on to the next page, stayed where it
// was (the message shown says why: `refusal`), or the program ends with
// `exit_code`.
struct PageResult {
  enum class Kind { kGoOn, kStay, kEnd };
  Kind kind = Kind::kGoOn;
  ExitCode exit_code = ExitCode::kSuccess;
  Text refusal;

  static PageResult GoOn() { return {}; }
  static PageResult Stay(Text refusal) { return {Kind::kStay, ExitCode::kSuccess, std::move(refusal)}; }
  static PageResult End(ExitCode code) { return {Kind::kEnd, code, Text()}; }
  bool ends() const { return kind == Kind::kEnd; }
};

class WizardController {
 public:
  // `view`, `fs` and `sequence` must outlive the controller.
  WizardController(WizardView& view, FileSystem& fs, InstallSequence& sequence);

  // Shows page 1, the target drive C and `source_folder` (the folder that holds
  // setup.exe: the installation set) in the directory list; the process's
  // current folder when `source_folder` is empty.
  void Start(const Text& source_folder);
  // After the page has switched: the company page sets the caption from the
  // record's title, fills the company-name box with values.company_name and
  // focuses it.
  void OnPageChanged();
  // "Voltar": back to page 1 from page 2; leaves the button disabled.
  void OnBack();
  // "Cancelar": asks, then closes the window when confirmed.
  void OnCancel();
  // The window has closed without the program's end being decided (the
  // close box, "Cancelar"): a cancel. Returns the exit code.
  ExitCode OnWindowClosed();
  // "Avançar": page 1 checks the source and prepares the target, page 2
  // checks the company name and runs the installation sequence (which
  // ends the program).
  PageResult OnNext();

  WizardPage Page() const { return page_; }
  // The company name given on the command line: page 2 shows it in place
  // of the record's (empty: the record's).
  Text company_given;
  InstallValues values;
  // The run's outcome: what page 1 refused and what the installation
  // sequence reported; the exit code and closing message come from it.
  InstallOutcome outcome;
  // One installation at a time: once the record names the system, the lock
  // InstallationLockName(system) is taken; a run that finds it held ends
  // there (exit code 6, nothing changed) after saying so. Null: no lock.
  InstallationLock* lock = nullptr;

 private:
  void SetPage(WizardPage page);
  PageResult NextOnSourcePage();
  PageResult NextOnCompanyPage();
  // Shows `text` in the information dialog: the page stays, and says why.
  PageResult Refuse(const Text& text);
  // Reads a record; on a record outside the format, or with `must_read` on
  // one that cannot be read, tells the user and returns the refusal. A
  // record that cannot be read is otherwise an empty one.
  std::optional<PageResult> ReadRecord(const Text& path, Text& record, bool must_read = false);
  // Takes `lock` for the system; false (the user told) when another run
  // holds it.
  bool TakeInstallationLock(const Text& system_name);

  WizardView& view_;
  FileSystem& fs_;
  InstallSequence& sequence_;
  WizardPage page_ = WizardPage::kSourcePage;
};

}  // namespace qs

#endif  // QS_ASSIST_WIZARD_H_
