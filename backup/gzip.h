// Whole gzip streams unpacked in memory: the pictures that setup.exe carries
// compressed (win32/ui.h, LoadPackedBitmap).
#ifndef QS_BACKUP_GZIP_H_
#define QS_BACKUP_GZIP_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qs::bck {

// The bytes of `packed`, one whole gzip stream. Nothing when it is cut
// short, damaged, followed by other bytes, empty once unpacked, or larger
// than `max_size` unpacked.
std::optional<std::string> Gunzip(std::string_view packed, size_t max_size);

}  // namespace qs::bck

#endif  // QS_BACKUP_GZIP_H_
