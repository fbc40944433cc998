// Threads, locks and condition variables for the restore's reading ahead.
//
// On Windows they are the system's own (a slim lock, a condition variable, and
// a thread of the C runtime's _beginthreadex), so the programs carry no
// threading runtime; on other systems they are the standard library's. Both
// behave alike:
// - a Mutex is not recursive, and is held by at most one thread;
// - CondVar::Wait is called with its Mutex held, releases it while it waits
//   and holds it again when it returns; it may return without a Signal, so
//   callers wait in a loop (WaitUntil does);
// - a Thread runs its function once, from its constructor; the destructor
//   waits for it to end.
#ifndef QS_COMMON_THREADS_H_
#define QS_COMMON_THREADS_H_

#include <memory>

namespace qs {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();

 private:
  friend class CondVar;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Holds a Mutex for its scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() { mutex_.Unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

class CondVar {
 public:
  explicit CondVar(Mutex& mutex);
  ~CondVar();
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  void Wait();  // the Mutex held
  template <typename Predicate>
  void WaitUntil(Predicate done) {
    while (!done()) Wait();
  }
  void Signal();
  void SignalAll();

 private:
  Mutex& mutex_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Thread {
 public:
  // Runs run(arg) on a new thread. Throws std::bad_alloc when the system
  // cannot start one (out of memory or of address space).
  Thread(void (*run)(void*), void* arg);
  ~Thread();  // waits for the thread to end
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// How many processors the program may run on, at least 1.
unsigned ProcessorCount();

}  // namespace qs

#endif  // QS_COMMON_THREADS_H_
