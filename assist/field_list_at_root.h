// The field list campos.txt at the root of the target drive while the
// system's ordering tool runs.
//
// Contract. The ordering tool reads the field list at the drive's root: Place
// sets the customer's own campos.txt there aside (under a free name beside
// it) and copies the set's in, each change noted in the record of the
// installation first, so that a run cut short is put back by the next one.
// PutBack removes ours and puts the customer's back. One ordering step at a
// time on the machine: the lock kFieldListLockName (when there is one) is
// held from Place until the customer's list is back (Hold, Release); another
// installation's step is waited for up to `wait_ms`, then the step fails
// (exit code 6). Once the lock went, nothing at the root is touched: it may
// be another installation's.
#ifndef QS_ASSIST_FIELD_LIST_AT_ROOT_H_
#define QS_ASSIST_FIELD_LIST_AT_ROOT_H_

#include <cstdint>

#include "assist/journal.h"
#include "assist/target_transaction.h"
#include "common/fs.h"
#include "common/installation_lock.h"
#include "common/shell_platform.h"
#include "common/text.h"

namespace qs {

// The machine-wide lock of the ordering step.
inline constexpr char kFieldListLockName[] = "Quentaro Setup campos.txt";

class FieldListAtRoot {
 public:
  // `root` is the target drive's root ("C:\"); `lock` may be null (no
  // lock). `fs`, `shell`, `run` and `lock` must outlive the object.
  FieldListAtRoot(FileSystem& fs, ShellPlatform& shell, InstallRun& run, Text root, InstallationLock* lock,
                  uint32_t wait_ms, uint32_t slice_ms)
      : fs_(fs), shell_(shell), run_(run), root_(std::move(root)), lock_(lock), wait_ms_(wait_ms),
        slice_ms_(slice_ms) {}

  const Text& root() const { return root_; }
  // The lock: waited for (up to wait_ms), or only tried (`wait` false).
  // False when another installation holds it (after waiting: a failure).
  bool Hold(bool wait);
  void Release();
  // The customer's list aside and the set's (in `source_folder`) in its
  // place. False on a failure (in the run's outcome).
  bool Place(Journal& journal, const Text& source_folder);
  // Ours removed and the customer's back, while the lock can be held.
  void PutBack();
  // The customer's list is aside (not put back yet).
  bool customer_aside() const { return !aside_.empty(); }
  // After the run: what put back can be, and a list of ours that turned up
  // at the root again meanwhile removed; the lock released.
  void Finish();

 private:
  Text Path() const;

  FileSystem& fs_;
  ShellPlatform& shell_;
  InstallRun& run_;
  const Text root_;
  InstallationLock* const lock_;
  const uint32_t wait_ms_;
  const uint32_t slice_ms_;
  Text aside_;  // the customer's own campos.txt, set aside while ours is there
  bool ours_ = false;
};

}  // namespace qs

#endif  // QS_ASSIST_FIELD_LIST_AT_ROOT_H_
