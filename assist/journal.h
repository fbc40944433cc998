// The journal of an installation under way, and recovering one that was
// interrupted (a power cut, the process ended).
//
// While an installation changes its target folder it keeps a small file
// there, kJournalName: what it created, the set-aside folder and every file
// it is about to move there, each file it wrote, and how far it got. Each
// stage is written before the stage begins. The journal goes when the
// installation commits (the previous installation's files removed) or has
// been taken back. A journal that is still there means the run that wrote it
// never finished: the next run puts the previous installation back exactly
// (or, when the new one had committed, finishes removing the previous one)
// before anything else, and the uninstaller refuses to run over it.
//
// Windows-1252 text, CR LF after each line: kJournalHeader, then one line per
// fact, a key, a tab and a value.
#ifndef QS_ASSIST_JOURNAL_H_
#define QS_ASSIST_JOURNAL_H_

#include <vector>

#include "assist/step_log.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

inline constexpr char kJournalName[] = "~instalacao em andamento.txt";
inline constexpr char kJournalHeader[] = "Quentaro Setup: instalacao em andamento 1";

// What a journal says; paths of files and folders in full.
struct JournalState {
  // Folders a new installation made, outermost first.
  std::vector<Text> created_folders;
  bool created_intl = false;
  // The set-aside folder, and the files (relative to the target) moved or
  // about to be moved into it.
  Text aside;
  std::vector<Text> set_aside;
  // The folder inside the target where the customer's files of the previous
  // installation are being moved from the set-aside folder.
  Text keep_folder;
  // The customer's field list at the drive's root, moved to this name while
  // the installation's own is there; whether ours was put there.
  Text field_list_aside;
  bool our_field_list = false;
  // The files the new installation wrote.
  std::vector<Text> written;
  // The new installation is complete: only the set-aside folder is left to
  // remove.
  bool committed = false;
};

// Writes and extends the journal of one installation in `target`.
class Journal {
 public:
  Journal(FileSystem& fs, Text target) : fs_(fs), target_(std::move(target)) {}
  // Writes the journal anew with `state` (whole, then moved into place).
  bool Write(const JournalState& state);
  // Adds one line: a key and its value. False when it cannot be written.
  bool Add(const Text& key, const Text& value);
  bool Written(const Text& file) { return Add("gravado", file); }
  bool Committed() { return Add("etapa", "confirmada"); }
  // The installation committed or was taken back.
  void Remove();
  Text Path() const;

 private:
  FileSystem& fs_;
  Text target_;
};

// Reads the journal of `target`; false when there is none (or it is not a
// journal, which is left alone).
bool ReadJournal(FileSystem& fs, const Text& target, JournalState& state);

enum class RecoveryResult {
  kNothingPending,
  kPreviousPutBack,  // the interrupted installation was taken back
  kCompleted,        // it had committed: the previous one's files are removed
  kIncomplete,       // something could not be put back: the journal stays
};

// Finds a journal in `target` and does what it asks: each file set aside is
// moved back over what the new installation wrote, the new installation's
// files go, the folders it made go; or, after a commit, the set-aside
// folder goes. Links are never followed, moved or removed through. Every
// step is logged.
RecoveryResult RecoverInterruptedInstallation(FileSystem& fs, const Text& target, StepLog& log);

}  // namespace qs

#endif  // QS_ASSIST_JOURNAL_H_
