// The installation's transaction on its target folder: the previous
// installation set aside, then either committed or taken back.
//
// Nothing of a previous installation is lost before the new one is known
// good, and nothing of the customer's is moved that the installation does
// not write over. Prepare moves the files a previous installation wrote (by
// its list of installed files, the list itself with them) into a folder of
// the installation's own inside the target folder (kSetAsideFolder); a file
// no installation wrote stays where it is, untouched, unless the new
// installation writes over it: then it is set aside first (WillWrite), as
// the customer's. TakeBack puts them back exactly (same bytes, same dates:
// they are moved, never copied) and removes what the installation wrote;
// Commit removes the installation's, once the customer's among them (those
// no installation wrote, or changed since they were written) have gone into
// a dated folder of their own inside the target (kKeptFolder +
// "yyyy-mm-dd hh.mm"). A new installation's folders are made by Prepare and
// removed by TakeBack. The logs that earlier installations left in the
// folder ("Setup *.log") stay where they are.
//
// Every change is announced in the record (assist/journal.h) and flushed
// before it is made; the take-back reads the record as the recovery of a
// run cut short does (UndoInstallation), so that both do the same.
//
// A link in the target (to a file or a folder) stays where it stands and is
// neither followed, moved nor removed; a target, or an "intl", that is itself
// a link is refused before anything changes; the set-aside folder is one the
// transaction made, checked to be a folder of its own. Every step of a
// take-back is logged: what is removed, what is put back, and whether the
// previous installation is whole again.
#ifndef QS_ASSIST_TARGET_TRANSACTION_H_
#define QS_ASSIST_TARGET_TRANSACTION_H_

#include <vector>

#include "assist/install_host.h"
#include "assist/install_log.h"
#include "assist/installed_files.h"
#include "assist/journal.h"
#include "assist/outcome.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

// The database engine's language folder in the target folder, and the files
// of a previous installation there that the installation writes over.
inline constexpr char kIntlFolder[] = "intl";
inline constexpr const char* kLanguageFiles[] = {"fbintl.dll", "fbintl.conf"};

// The window that runs an installation and the run's outcome, as the
// installation's parts report to them. The window may close while the run
// ends; from then on nothing more is shown.
struct InstallRun {
  // What the steps report to: a window gone there ends the steps.
  InstallHost* host = nullptr;
  InstallOutcome* outcome = nullptr;
  // The window itself, which Status shows on without ending anything (null:
  // `host`).
  InstallHost* window = nullptr;
  // The window has gone (closed during the installation).
  bool window_gone = false;

  // The status line while the window may already be gone: a window closed
  // meanwhile is a cancel, and the caller goes on unseen.
  void Status(const Text& text);
  void Fail(InstallStep step, const Text& subject, const Text& error);
};

// One installation's changes to the folder `target` (a full path); `fs` and
// `run` must outlive it. Prepare first, then Commit or TakeBack once.
class TargetTransaction {
 public:
  TargetTransaction(FileSystem& fs, InstallRun& run, Text target)
      : fs_(fs), run_(run), target_(target), journal_(fs, std::move(target)) {}

  // Makes the target ready: refuses a link on its path or in place of its
  // "intl"; makes the folder (and each missing one on its path), or sets the
  // previous installation aside; makes "intl" when it is missing. The logs
  // of earlier installations are listed in `record`. False, with the
  // failure in the run's outcome, when the target cannot be made ready;
  // what was done by then is taken back by TakeBack.
  bool Prepare(InstallationRecord& record);
  // Where the previous installation's list of installed files may lie
  // outside the target (UninstallFolder); set before Prepare.
  Text uninstall_folder;

  // `file` (a full path) is about to be written by the installation: a file
  // of the customer's under its name is set aside first; then it is in the
  // record (before its first byte, so that a run cut short while it is
  // written leaves nothing the recovery does not know), and removed when the
  // installation is taken back. False, with the failure in the run's
  // outcome, when it may not be written. Once per file; a file outside the
  // target is not the transaction's.
  bool WillWrite(const Text& file);
  // For the facts of the installation's other changes (the field list, the
  // entry in the list of installed programs).
  Journal& journal() { return journal_; }
  // The customer's files set aside so far (relative to the target).
  std::vector<Text> CustomerFiles() const;

  // The new installation is in place: the customer's files among those set
  // aside move into their dated folder (dated by `clock`), named in the
  // outcome's kept_folder, and the set-aside folder goes. When that folder
  // cannot be made, or a file cannot be moved into it, the set-aside folder
  // stays whole and is named instead.
  void Commit(const Clock& clock);
  // Takes back what the installation did: the files it wrote, the folders
  // it made, a new entry in the list of installed programs (`context`'s
  // registry and key), and puts the previous installation's files back.
  void TakeBack(RegistryWriter* registry = nullptr, const Text& entry_key = Text());

 private:
  bool SetAsidePreviousFiles(InstallationRecord& record);
  // Announces `fact`; false (and a failure of `subject`) when the record
  // cannot take it.
  bool Note(Fact fact, const Text& value, const Text& subject);
  // Moves <target>\`relative` into the set-aside folder, announced as `fact`.
  bool SetAside(const Text& relative, Fact fact);
  // Moves the customer's files among those set aside into their dated
  // folder; false when the folder cannot be made (the set-aside folder then
  // stays, holding everything).
  bool KeepCustomerFiles(const Clock& clock);

  FileSystem& fs_;
  InstallRun& run_;
  const Text target_;
  Journal journal_;
  // Folders a new installation made while it had no record yet.
  std::vector<Text> unrecorded_folders_;
};

// `text`, and the system's reason after it when there is one.
Text Explained(const Text& text, const Text& why);

// Moves `from` back over `to`, logging either way in `log`; false when it
// stays where it is.
bool PutBackFile(FileSystem& fs, StepLog& log, const Text& from, const Text& to);

}  // namespace qs

#endif  // QS_ASSIST_TARGET_TRANSACTION_H_
