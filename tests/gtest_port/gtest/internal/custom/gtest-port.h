// GoogleTest's settings for the Windows build of the tests, found before its
// own (empty) file of the same name.
//
// The Windows programs are built without a threading runtime, so the
// standard library has no std::mutex or std::condition_variable there.
// GoogleTest locks with Windows' own means everywhere but in Notification,
// which it uses only to start threads of its own; here Notification waits on
// a flag. <windows.h> is not included: its macros would rename the tests'
// own functions (ReplaceFile...).
#ifndef QS_TESTS_GTEST_PORT_CUSTOM_GTEST_PORT_H_
#define QS_TESTS_GTEST_PORT_CUSTOM_GTEST_PORT_H_

#ifdef _WIN32
#include <atomic>

extern "C" __declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_ = true; }
  void WaitForNotification() {
    while (!notified_) Sleep(1);
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace internal
}  // namespace testing
#endif  // _WIN32

#endif  // QS_TESTS_GTEST_PORT_CUSTOM_GTEST_PORT_H_
