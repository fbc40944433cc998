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
  Status(Kind kind, Text path, Text text) : kind_(kind), path_(std::move(path)), text_(std::move(text)) {}

  bool ok() const { return kind_ == Kind::kOk; }
  explicit operator bool() const { return ok(); }
  Kind kind() const { return kind_; }
  // The path the failure concerns; empty for an open file's operations
  // (whoever holds the file knows its name) and for ok.
  const Text& path() const { return path_; }
  // The system's text, as it gave it; empty when it gave none (ok, or a
  // layer with no system behind it).
  const Text& text() const { return text_; }

 private:
  Kind kind_ = Kind::kOk;
  Text path_;
  Text text_;
};

}  // namespace qs

#endif  // QS_COMMON_STATUS_H_
