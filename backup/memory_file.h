// MemoryFile: a File over a byte buffer that it owns, for archives held in
// memory (ArchiveRestorer::archive_stream) and for tests.
//
// Reads, writes (growing the buffer), seeks and dates behave as on a disk
// file; nothing fails. Positions past the end read nothing; a write there fills the gap with zeros.
#ifndef QS_BACKUP_MEMORY_FILE_H_
#define QS_BACKUP_MEMORY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/fs.h"

namespace qs::bck {

class MemoryFile final : public File {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

  using File::Read;
  int64_t Read(void* buf, size_t n, Status* why) override;
  Status Write(const void* buf, size_t n) override;
  Status Seek(int64_t pos) override;
  Status SeekEnd() override;
  int64_t Position() override { return pos_; }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  Status SetDosTime(DosTime when) override {
    time_ = when;
    return Status();
  }
  Status Close() override {
    closed_ = true;
    return Status();
  }

  const std::string& bytes() const { return bytes_; }
  DosTime dos_time() const { return time_; }
  bool closed() const { return closed_; }

 private:
  std::string bytes_;
  int64_t pos_ = 0;
  DosTime time_ = kNoDosTime;
  bool closed_ = false;
};

}  // namespace qs::bck

#endif  // QS_BACKUP_MEMORY_FILE_H_
