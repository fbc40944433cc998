// The record of one installation's changes to its target folder, written
// ahead of each change, and the recovery of an installation that was cut
// short (a power cut, the process ended).
//
// While an installation changes its target folder it keeps this record
// there, kJournalName. Each fact is appended and flushed to the disk BEFORE
// the change it announces is made: a folder made, the set-aside folder, each
// file about to be moved into it (the installation's, or the customer's,
// which is kept at the commit), each file about to be written, the folder
// that keeps the customer's files, the customer's field list moved aside at
// the drive's root, a new entry in Windows' list of installed programs, and
// the commit. Facts written together (the files a restore writes next,
// announced ahead) keep that rule: all of them on the disk first, then the
// changes. The record is held open from its first fact to its removal.
// Undoing reads nothing else: the take-back of a failed run, the recovery
// after a cut and a recovery cut in its turn all come from the record
// (UndoInstallation). The undoing is itself recorded:
// before a file is removed or put back, a fact says so, so that a second cut
// never takes a file put back for one the new installation wrote. The record
// goes when the installation committed and the set-aside folder is gone, or
// once it has been taken back whole.
//
// The record lies in a folder every user of the PC may write: it is read as
// hostile input. A line out of form, an unknown fact, a path that is not a
// relative one inside the target (the installed-files list's rule), a folder
// that is not the target or one above it: the record is refused whole and
// named, and nothing is undone from it.
//
// Windows-1252 text, CR LF after each line: kJournalHeader, then one line
// per fact: its name, a tab and its value. A last line without its line
// break was being written at the cut and is not read.
#ifndef QS_ASSIST_JOURNAL_H_
#define QS_ASSIST_JOURNAL_H_

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "assist/step_log.h"
#include "common/fs.h"
#include "common/registry.h"
#include "common/text.h"

namespace qs {

inline constexpr char kJournalName[] = "~instalacao em andamento.txt";
inline constexpr char kJournalHeader[] = "Quentaro Setup: instalacao em andamento 2";

// The folder inside the target folder where a previous installation's files
// wait until the new one is known good (" (2)", " (3)"... are added while a
// folder of that name is there already).
inline constexpr char kSetAsideFolder[] = "~instalacao anterior";

// The facts of the record, each with one name in the file (kFactNames).
// Paths are relative to the target unless said otherwise.
enum class Fact {
  kCreatedFolder,   // a full path: the target, or a folder above it, made by a new installation
  kCreatedIntl,     // "intl" made by the installation
  kAsideFolder,     // the set-aside folder's name, in the target
  kSetAside,        // a file written by an installation, about to be set aside: goes at the commit
  kSetAsideKept,    // a file of the customer's about to be set aside: kept at the commit
  kWritten,         // a file about to be written (it was not there, or was set aside)
  kKeepFolder,      // the folder that keeps the customer's files, in the target
  kFieldListAside,  // a full path at the drive's root: the customer's campos.txt moved there
  kOurFieldList,    // the installation's campos.txt is about to be at the drive's root
  kNewEntry,        // the entry in the list of installed programs is about to be made
  kCommitted,       // the new installation is complete, with its uninstaller
  kRemoved,         // undoing: a file the installation wrote, about to be removed
  kPutBack,         // undoing: a set-aside file about to be moved back
};
inline constexpr const char* kFactNames[] = {
    "pasta criada", "intl criada", "pasta reservada", "reservado", "reservado do cliente", "gravado",
    "pasta guardada", "campos reservado", "campos nosso", "entrada nova", "confirmada", "removido", "recolocado"};
// The value of the facts that are true or not.
inline constexpr char kFactYes[] = "sim";

// What a record says.
struct JournalState {
  std::vector<Text> created_folders;  // full paths, outermost first
  bool created_intl = false;
  Text aside;                  // the set-aside folder's name, empty when none
  std::vector<Text> set_aside;  // every file set aside, in order
  std::vector<Text> customers;  // of set_aside: the customer's
  std::vector<Text> written;
  // Of written: each name upper-cased, to tell a name in it at once.
  std::set<Text> written_names;
  Text keep_folder;
  Text field_list_aside;  // full path
  bool our_field_list = false;
  bool new_entry = false;
  bool committed = false;
  std::vector<Text> removed, put_back;
};

// Whether `names` holds `name`, letters compared without case as Windows
// compares names.
bool NamesFile(const std::vector<Text>& names, const Text& name);

// Whether `state` says the installation wrote `relative` (letters compared
// without case).
inline bool Wrote(const JournalState& state, const Text& relative) {
  return state.written_names.count(WindowsUpperCase(relative)) > 0;
}

// Applies one fact to `state`.
void ApplyFact(JournalState& state, Fact fact, const Text& value);

// Why a fact's value is refused for the record of `target`; empty when it
// is sound.
Text FactFault(const Text& target, const JournalState& state, Fact fact, const Text& value);

struct JournalError {
  size_t line = 0;  // 1-based; 0 for the file as a whole
  Text reason;
};
enum class JournalRead { kNone, kRead, kRefused };

// Writes the record of one installation in `target`, and holds what it says.
class Journal {
 public:
  Journal(FileSystem& fs, Text target) : fs_(fs), target_(std::move(target)) {}
  // Starts the record anew with `facts` (written whole, flushed, then moved
  // into place). The failure when it cannot be written.
  Status Begin(const std::vector<std::pair<Fact, Text>>& facts);
  // Reads the record there, to go on with it (a recovery); see ReadJournal.
  JournalRead Read(JournalError& error);
  // Appends one fact and flushes it to the disk; only then may the change
  // it announces be made. The failure when it cannot be written. The record
  // stays open from its first fact to its removal: one handle for the run.
  Status Note(Fact fact, const Text& value);
  Status Note(Fact fact) { return Note(fact, kFactYes); }
  // Appends `facts` in one write and one flush: each may be undone once it
  // succeeded. The failure when they cannot be written (none counts then).
  Status Note(const std::vector<std::pair<Fact, Text>>& facts);
  // The installation committed or was taken back.
  void Remove();
  // Lets go of the record, which stays (a later run reads it).
  void Close() { out_.reset(); }
  Text Path() const;
  const JournalState& state() const { return state_; }
  const Text& target() const { return target_; }

 private:
  FileSystem& fs_;
  Text target_;
  JournalState state_;
  // The record, open for appending; null until the first fact after Begin
  // or Read, and after a failed write (the next fact opens it again).
  std::unique_ptr<File> out_;
};

// Reads the record of `target` into `state`; kRefused (with `error`) when
// it is damaged or names what it may not.
JournalRead ReadJournal(FileSystem& fs, const Text& target, JournalState& state, JournalError& error);
// The facts of `bytes`, the record's contents (also for the fuzz target).
JournalRead ParseJournal(const Text& bytes, const Text& target, JournalState& state, JournalError& error);

// What undoing an installation shows and uses: the status line (may be
// empty), and the list of installed programs when the record may name an
// entry to remove (null: left alone).
struct UndoContext {
  StepLog& log;
  std::function<void(const Text&)> status;
  RegistryWriter* registry = nullptr;
  Text entry_key;  // the system's key below the root (UninstallKeyPath)
};

// Takes back what the record of `journal` says the installation did, each
// step recorded first: the files it wrote go, the set-aside ones come back
// (moved: same bytes, same dates), the folders it made go, the customer's
// field list returns to the drive's root, a new entry goes. True when the
// previous state is whole again; the record is then removed, else it stays
// for a later run.
bool UndoInstallation(FileSystem& fs, Journal& journal, UndoContext& context);

// Ends a committed installation: the customer's files are in their folder,
// what is left set aside goes, then the record. False when something stays.
bool FinishCommit(FileSystem& fs, Journal& journal, StepLog& log);

enum class RecoveryResult {
  kNothingPending,
  kPreviousPutBack,  // the interrupted installation was taken back
  kCompleted,        // it had committed: the previous one's files are removed
  kIncomplete,       // something could not be put back: the record stays
  kRefused,          // the record is damaged or crafted: nothing was done
};

// Finds a record in `target` and does what it asks. Every step is logged;
// a refused record is named in the log with the reason.
RecoveryResult RecoverInterruptedInstallation(FileSystem& fs, const Text& target, StepLog& log,
                                              RegistryWriter* registry = nullptr, const Text& entry_key = Text());

}  // namespace qs

#endif  // QS_ASSIST_JOURNAL_H_
