// The archive writer's reading and coding: the inputs are read in pieces of
// one block, which threads code into the blocks of the data sections while
// the writer takes them in order. Internal to the writer (archive_writer.cc).
#ifndef QS_TOOLS_BCK_BLOCK_PACKER_H_
#define QS_TOOLS_BCK_BLOCK_PACKER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/format.h"
#include "common/fs.h"
#include "common/threads.h"
#include "tools/bck/archive_writer.h"
#include "tools/bck/lzrw1kh_encoder.h"

struct libdeflate_compressor;

namespace qs::bck {

// Room for one coded block of either coding.
inline constexpr size_t kCodedRoom = std::max<size_t>(kEc2BlockMax + kEc2BlockMax / 8 + 64, kLzrwOutputRoom);

// Codes one block at a time: the same bytes always give the same block.
// libdeflate where the build has it (its stronger levels within the format's
// small blocks), zlib otherwise.
class BlockCoder {
 public:
  // `level`: WriterOptions::zlib_level.
  explicit BlockCoder(int level);
  ~BlockCoder();
  BlockCoder(const BlockCoder&) = delete;
  BlockCoder& operator=(const BlockCoder&) = delete;

  // Codes data[0..n) into out (kCodedRoom bytes) and returns the block's
  // length; for an EC2 block that is better stored, `stored` is set and the
  // length is n (the bytes are then taken from `data`).
  size_t Encode(Coding coding, const uint8_t* data, size_t n, uint8_t* out, bool* stored);

 private:
  int level_;
#ifdef QS_HAVE_LIBDEFLATE
  libdeflate_compressor* deflate_ = nullptr;
#endif
};

// One piece of an input as the writer takes it: its bytes and their block.
struct Piece {
  std::vector<uint8_t> data;
  size_t n = 0;
  std::vector<uint8_t> coded;
  size_t coded_n = 0;
  bool stored = false;
  bool last = false;  // the input's last piece (shorter than a whole one)
  Coding coding = Coding::kEc2;
  DosTime date = 0;  // on an input's first piece: the input's date
};

// An input's bytes and date, read before its turn.
struct HeldInput {
  std::string bytes;
  DosTime date = 0;
};

class Source;

// The writer's thread reads the inputs ahead into a ring of pieces, which
// `jobs` threads code while the writer takes the coded pieces in order; with
// one job the writer's thread codes each piece as it takes it. Each block is
// coded on its own, so the archive is the same whatever the number of jobs.
// `held`: for each input, nothing or its bytes read before (they are let go
// once the input is read). `fs`, `files` and `options` must outlive the
// packer.
class Packer {
 public:
  Packer(FileSystem& fs, const std::vector<Input>& files, std::vector<std::optional<HeldInput>> held,
         const WriterOptions& options);
  ~Packer();
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  // The next piece: the pieces of the inputs in order, one input after
  // another. It stays valid until the next call. Throws ArchiveWriteError
  // when an input read ahead cannot be read.
  const Piece& Next();

 private:
  struct Worker {
    Packer* packer;
    size_t coder;
  };

  Coding CodingOf(size_t file) const { return files_[file].coding.value_or(options_.coding); }
  bool ReadPiece(Piece& p);
  void ReadAhead();
  void Code(Piece& p, size_t coder);
  static void RunWorker(void* arg);
  void Stop();

  FileSystem& fs_;
  const std::vector<Input>& files_;
  std::vector<std::optional<HeldInput>> held_;  // the writer's thread's
  const WriterOptions& options_;
  const int jobs_;
  std::vector<Piece> pieces_;  // a ring: piece number k is pieces_[k % size]
  std::vector<std::unique_ptr<BlockCoder>> coders_;
  bool holding_ = false;  // the writer holds piece taken_

  // The writer's thread's.
  size_t file_ = 0;  // the input being read
  std::unique_ptr<Source> source_;

  // With threads, what follows is the mutex's.
  Mutex mutex_;
  CondVar work_cv_{mutex_};   // a piece to code, or the packer stops
  CondVar coded_cv_{mutex_};  // the piece the writer waits for was coded
  size_t taken_ = 0;          // pieces the writer is done with
  size_t read_ = 0;           // pieces read
  size_t claimed_ = 0;        // pieces a thread took to code
  std::vector<bool> coded_ = std::vector<bool>(pieces_.size());  // coded, not yet taken
  bool stop_ = false;
  std::vector<Worker> workers_;
  std::vector<std::unique_ptr<Thread>> threads_;
};

}  // namespace qs::bck

#endif  // QS_TOOLS_BCK_BLOCK_PACKER_H_
