// The installation's lock on Windows: a named mutex in the Global namespace,
// seen from every session. Its owner is this process while it holds the
// handle; the system frees the name when the process ends, however it ends.
#include <windows.h>

#include "common/cp1252.h"
#include "common/installation_lock.h"
#include "win32/scoped_win.h"

namespace qs {

namespace {

class MutexLock final : public InstallationLock {
 public:
  LockResult Take(const Text& name, Text& reason) override {
    if (mutex_ && name == name_) return LockResult::kTaken;
    mutex_.Reset();
    name_.clear();
    const std::wstring object = L"Global\\" + ToWide(name);
    SetLastError(ERROR_SUCCESS);
    win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, object.c_str()));
    const DWORD error = GetLastError();
    // A mutex that another user made is there but cannot be opened with
    // this user's rights: held elsewhere all the same.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) return LockResult::kHeldElsewhere;
    if (!mutex) {
      reason = FromWide(win::SystemMessage(error));
      return LockResult::kUnavailable;
    }
    mutex_ = std::move(mutex);
    name_ = name;
    return LockResult::kTaken;
  }
  void Release() override {
    mutex_.Reset();
    name_.clear();
  }

 private:
  win::UniqueHandle mutex_;
  Text name_;
};

}  // namespace

std::unique_ptr<InstallationLock> NewInstallationLock() { return std::make_unique<MutexLock>(); }

}  // namespace qs
