// The threads of common/threads.h on other systems: the standard library's.
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "common/threads.h"

namespace qs {

struct Mutex::Impl {
  std::mutex mutex;
};

Mutex::Mutex() : impl_(new Impl) {}
Mutex::~Mutex() = default;
void Mutex::Lock() { impl_->mutex.lock(); }
void Mutex::Unlock() { impl_->mutex.unlock(); }

struct CondVar::Impl {
  std::condition_variable cv;
};

CondVar::CondVar(Mutex& mutex) : mutex_(mutex), impl_(new Impl) {}
CondVar::~CondVar() = default;

void CondVar::Wait() {
  // The caller holds the mutex, and holds it again when Wait returns.
  std::unique_lock<std::mutex> lock(mutex_.impl_->mutex, std::adopt_lock);
  impl_->cv.wait(lock);
  lock.release();
}

void CondVar::Signal() { impl_->cv.notify_one(); }
void CondVar::SignalAll() { impl_->cv.notify_all(); }

struct Thread::Impl {
  std::thread thread;
};

Thread::Thread(void (*run)(void*), void* arg) : impl_(new Impl) {
  try {
    impl_->thread = std::thread(run, arg);
  } catch (const std::system_error&) {
    throw std::bad_alloc();
  }
}

Thread::~Thread() { impl_->thread.join(); }

unsigned ProcessorCount() {
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace qs
