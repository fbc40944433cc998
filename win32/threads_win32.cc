// The threads of common/threads.h on Windows: slim reader/writer locks and
// condition variables of kernel32, and threads of the C runtime's
// _beginthreadex (the reading thread allocates and copies through it).
#include <windows.h>
#include <process.h>

#include <new>

#include "common/threads.h"

namespace qs {

struct Mutex::Impl {
  SRWLOCK lock = SRWLOCK_INIT;
};

Mutex::Mutex() : impl_(new Impl) {}
Mutex::~Mutex() = default;
void Mutex::Lock() { AcquireSRWLockExclusive(&impl_->lock); }
void Mutex::Unlock() { ReleaseSRWLockExclusive(&impl_->lock); }

struct CondVar::Impl {
  CONDITION_VARIABLE cv = CONDITION_VARIABLE_INIT;
};

CondVar::CondVar(Mutex& mutex) : mutex_(mutex), impl_(new Impl) {}
CondVar::~CondVar() = default;
// The caller must hold the mutex; it is released during the sleep and held again on return.
// Wakeups can be spurious, so the caller has to test its condition in a loop.
void CondVar::Wait() { SleepConditionVariableSRW(&impl_->cv, &mutex_.impl_->lock, INFINITE, 0); }
void CondVar::Signal() { WakeConditionVariable(&impl_->cv); }
void CondVar::SignalAll() { WakeAllConditionVariable(&impl_->cv); }

struct Thread::Impl {
  void (*run)(void*);
  void* arg;
  HANDLE handle = nullptr;  // closed by ~Thread

  static unsigned __stdcall Start(void* self) {
    auto* impl = static_cast<Impl*>(self);
    impl->run(impl->arg);
    return 0;
  }
};

Thread::Thread(void (*run)(void*), void* arg) : impl_(new Impl{run, arg}) {
  // The new thread may run at once, so run and arg are set before it starts. If it cannot start,
  // the throw leaves the constructor and ~Thread does not run on a null handle.
  impl_->handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Impl::Start, impl_.get(), 0, nullptr));
  if (impl_->handle == nullptr) throw std::bad_alloc();
}

// Blocks until run returns, as the thread reads impl_ through the pointer it was given.
Thread::~Thread() {
  WaitForSingleObject(impl_->handle, INFINITE);
  CloseHandle(impl_->handle);
}

unsigned ProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned n = 0;
    // Each step clears the lowest set bit: 1011 becomes 1010, 1000 and 0, so n is 3.
    for (; process != 0; process &= process - 1) ++n;
    return n;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

}  // namespace qs
