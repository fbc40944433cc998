// Status: what a call that can fail gives back. Ok, or the failure as the
// call met it: its kind (what callers decide on), the path it concerns and
// the system's own text for it ("No space left on device", "Acesso
// negado."), Windows-1252 as every Text. The call that failed fills it, so
// the reason is always that call's, never a later one's.
//
// `if (!fs.CreateDir(dir))` reads a Status as a bool: true when ok.
#ifndef QS_COMMON_STATUS_H_
#define QS_COMMON_STATUS_H_

#include <utility>

#include "common/text.h"

namespace qs {

class Status {
 public:
  enum class Kind {
    kOk,
    kNotFound,      // the file, or a folder on its way, is missing
    kExists,        // something stands under the name already
    kAccessDenied,  // the system refused (rights, a read-only file or medium)
    kInUse,         // another program holds the file (a sharing violation, a lock)
    kDiskFull,      // no room left on the volume
    kNotEmpty,      // a folder still holds entries
    kLinkInTheWay,  // a link stands where a file or folder was meant
    kOther,
  };

  // Ok.
  Status() = default;
  // A failure; kOk makes an ok Status.
  Status(Kind kind, const Text& path, const Text& text);
  // A failure without the system's text.
  Status(Kind kind, const Text& path);
  Status(const Status& other);
  Status& operator=(const Status& other);
  Status(Status&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  Status& operator=(Status&& other) noexcept {
    std::swap(rep_, other.rep_);
    return *this;
  }
  ~Status() {
    if (rep_ != nullptr) Free();
  }

  bool ok() const { return rep_ == nullptr; }
  explicit operator bool() const { return ok(); }
  Kind kind() const;
  // The path the failure concerns; empty for an open file's operations
  // (whoever holds the file knows its name) and for ok.
  const Text& path() const;
  // The system's text, as it gave it; empty when it gave none (ok, or a
  // layer with no system behind it).
  const Text& text() const;

 private:
  // Held apart, so that an ok Status, the one most calls give, is one null
  // pointer.
  struct Rep;
  void Free();
  Rep* rep_ = nullptr;
};

}  // namespace qs

#endif  // QS_COMMON_STATUS_H_
