// One installation at a time: a lock that a run of setup.exe takes, by name,
// for the whole machine (any user, any session), and holds until it ends.
//
// The rule (which name, what a run that finds the lock held does) is the
// wizard's (assist/wizard.h); the lock only answers whether it was taken. On
// Windows it is a named mutex in the Global namespace.
#ifndef QS_COMMON_INSTALLATION_LOCK_H_
#define QS_COMMON_INSTALLATION_LOCK_H_

#include <memory>

#include "common/text.h"

namespace qs {

enum class LockResult {
  kTaken,          // this process holds the lock now
  kHeldElsewhere,  // another process holds it (of this user or another)
  kUnavailable,    // the system could not tell; the text says why
};

class InstallationLock {
 public:
  virtual ~InstallationLock() = default;
  // Takes the lock named `name` (Windows-1252, no "\"), held until the object
  // goes or another name is taken. Taking the name held already is kTaken.
  // `reason` gets the system's text for kUnavailable.
  virtual LockResult Take(const Text& name, Text& reason) = 0;
  // Lets go of the lock held, if any.
  virtual void Release() = 0;
};

// The machine's lock (Windows only).
std::unique_ptr<InstallationLock> NewInstallationLock();

}  // namespace qs

#endif  // QS_COMMON_INSTALLATION_LOCK_H_
