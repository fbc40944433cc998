/*
 * Keeps a failure's details in a heap record owned by one Status, null for ok.
 */
#include "common/status.h"

#include <utility>

namespace qs {

struct Status::Rep {
  Kind kind;
  Text path;
  Text text;
};

namespace {
// Gives path() and text() something to refer to when rep_ is null.
const Text& NoText() {
  static const Text empty;
  return empty;
}
}  // namespace

Status::Status(Kind kind, const Text& path, const Text& text)
    : rep_(kind == Kind::kOk ? nullptr : new Rep{kind, path, text}) {}

Status::Status(Kind kind, const Text& path) : Status(kind, path, NoText()) {}

Status::Status(const Status& other) : rep_(other.rep_ == nullptr ? nullptr : new Rep(*other.rep_)) {}

Status& Status::operator=(const Status& other) {
  if (this != &other) {
    // Copying first leaves this Status unchanged if the allocation throws; after the swap, `copy`
    // frees the old record.
    Status copy(other);
    std::swap(rep_, copy.rep_);
  }
  return *this;
}

void Status::Free() {
  delete rep_;
  rep_ = nullptr;
}

Status::Kind Status::kind() const { return rep_ == nullptr ? Kind::kOk : rep_->kind; }
const Text& Status::path() const { return rep_ == nullptr ? NoText() : rep_->path; }
const Text& Status::text() const { return rep_ == nullptr ? NoText() : rep_->text; }

}  // namespace qs
