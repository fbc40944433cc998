// The restore's results that wait to be reported, held in few bytes.
#ifndef QS_BACKUP_HELD_RESULT_H_
#define QS_BACKUP_HELD_RESULT_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "backup/restorer.h"
#include "common/dostime.h"
#include "common/text.h"

namespace qs::bck {

// An entry's result that waits to be reported: entries are reported in
// archive order, and one written unhashed only once its volumes checked out.
// A volume's every entry may wait, so the result is held in a few bytes: its
// outcome is given when it is reported, and its error, which few have, apart.
struct HeldResult {
  HeldResult(EntryResult&& r, bool written_, bool unchecked_, bool check_back_)
      : index(r.index),
        date(r.date),
        dated(r.dated),
        written(written_),
        unchecked(unchecked_),
        check_back(check_back_),
        size(r.size),
        stored_name(std::move(r.stored_name)),
        target(std::move(r.target)),
        error(r.error ? std::make_unique<RestoreError>(std::move(*r.error)) : nullptr) {}

  EntryResult Result() && {
    EntryResult r;
    r.index = index;
    r.stored_name = std::move(stored_name);
    r.target = std::move(target);
    r.date = date;
    r.size = size;
    r.dated = dated;
    if (error) r.error = std::move(*error);
    return r;
  }

  int index;
  DosTime date;
  bool dated;
  bool written;
  bool unchecked;   // written unhashed: its volumes, or its reading back, decide
  bool check_back;  // a volume it came from did not check out
  int64_t size;
  Text stored_name;
  Text target;
  std::unique_ptr<RestoreError> error;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_HELD_RESULT_H_
