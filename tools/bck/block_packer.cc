#include "tools/bck/block_packer.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <stdexcept>

#ifdef QS_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace qs::bck {

namespace {

#ifdef QS_HAVE_LIBDEFLATE
constexpr int kDefaultLevel = 10;
#else
constexpr int kDefaultLevel = 9;
#endif

// Bytes of input one thread reads in a go, at most.
constexpr size_t kReadRun = 256 * 1024;

}  // namespace

// The bytes of one input, read piece by piece: from its file, or from
// memory (its contents, or its bytes read before).
class Source {
 public:
  Source(FileSystem& fs, const Input& input, const std::string* held) : input_(input), bytes_(held) {
    if (input.contents) bytes_ = &*input.contents;
    if (bytes_ != nullptr) return;
    file_ = fs.OpenRead(input.path, Share::kDenyWrite);
    if (!file_) throw ArchiveWriteError("cannot open " + input.path);
  }
  // Fills `buf` with up to n bytes; fewer only at the end of the input.
  size_t Read(uint8_t* buf, size_t n) {
    if (bytes_ != nullptr) {
      size_t k = std::min(n, bytes_->size() - offset_);
      std::memcpy(buf, bytes_->data() + offset_, k);
      offset_ += k;
      return k;
    }
    int64_t got = file_->Read(buf, n);
    if (got < 0) throw ArchiveWriteError("cannot read " + input_.path);
    return static_cast<size_t>(got);
  }

 private:
  const Input& input_;
  const std::string* bytes_;
  std::unique_ptr<File> file_;
  size_t offset_ = 0;
};

BlockCoder::BlockCoder(int level) : level_(level > 0 ? level : kDefaultLevel) {
#ifdef QS_HAVE_LIBDEFLATE
  deflate_ = libdeflate_alloc_compressor(std::clamp(level_, 1, 12));
  if (deflate_ == nullptr) throw std::bad_alloc();
#endif
}

BlockCoder::~BlockCoder() {
#ifdef QS_HAVE_LIBDEFLATE
  libdeflate_free_compressor(deflate_);
#endif
}

size_t BlockCoder::Encode(Coding coding, const uint8_t* data, size_t n, uint8_t* out, bool* stored) {
  *stored = false;
  if (coding == Coding::kEcs) return Lzrw1KHCompress(data, n, out);
  if (coding == Coding::kEc2) {
#ifdef QS_HAVE_LIBDEFLATE
    size_t len = libdeflate_zlib_compress(deflate_, data, n, out, kCodedRoom);
    if (len != 0 && len < n && len <= kEc2BlockMax) return len;
#else
    uLongf len = static_cast<uLongf>(kCodedRoom);
    int rc = compress2(out, &len, data, static_cast<uLong>(n), std::clamp(level_, 1, 9));
    if (rc == Z_OK && len < n && len <= kEc2BlockMax) return len;
#endif
  }
  *stored = true;
  return n;
}

Packer::Packer(FileSystem& fs, const std::vector<Input>& files, std::vector<std::optional<HeldInput>> held,
               const WriterOptions& options)
    : fs_(fs), files_(files), held_(std::move(held)), options_(options), jobs_(std::max(1, options.jobs)),
      pieces_(jobs_ == 1 ? 1 : static_cast<size_t>(jobs_) * 16) {
  for (Piece& p : pieces_) {
    p.data.resize(kLzrwBlockInput);
    p.coded.resize(kCodedRoom);
  }
  for (int i = 0; i < jobs_; ++i) coders_.push_back(std::make_unique<BlockCoder>(options.zlib_level));
  if (jobs_ == 1) return;
  for (int i = 0; i < jobs_; ++i) workers_.push_back({this, static_cast<size_t>(i)});
  try {
    for (Worker& w : workers_) threads_.push_back(std::make_unique<Thread>(+RunWorker, &w));
  } catch (...) {
    Stop();
    throw;
  }
}

Packer::~Packer() { Stop(); }

const Piece& Packer::Next() {
  if (jobs_ == 1) {
    if (holding_) ++taken_;
    Piece& p = pieces_[0];
    if (!ReadPiece(p)) throw std::logic_error("no piece left to take");
    ++read_;
    Code(p, 0);
    holding_ = true;
    return p;
  }
  MutexLock lock(mutex_);
  if (holding_) {
    holding_ = false;
    ++taken_;
  }
  // The ring half empty or more: the threads get more to code.
  if (file_ < files_.size() && read_ - taken_ <= pieces_.size() / 2) ReadAhead();
  const size_t at = taken_ % pieces_.size();
  while (!(taken_ < read_ && coded_[at])) {
    if (file_ < files_.size() && read_ < taken_ + pieces_.size()) {
      ReadAhead();
    } else if (taken_ == read_) {
      throw std::logic_error("no piece left to take");
    } else {
      coded_cv_.Wait();
    }
  }
  coded_[at] = false;
  holding_ = true;
  return pieces_[at];
}

// Reads the inputs' next piece into p; false when they are all read.
bool Packer::ReadPiece(Piece& p) {
  if (file_ == files_.size()) return false;
  if (!source_) {
    const Input& input = files_[file_];
    const std::optional<HeldInput>& held = held_[file_];
    source_ = std::make_unique<Source>(fs_, input, held ? &held->bytes : nullptr);
    p.date = input.contents ? input.date : held ? held->date : fs_.FileAge(input.path);
  }
  p.coding = CodingOf(file_);
  const size_t piece = p.coding == Coding::kEcs ? kLzrwBlockInput : kEc2BlockMax;
  p.n = source_->Read(p.data.data(), piece);
  p.last = p.n < piece;
  if (p.last) {
    source_.reset();
    held_[file_].reset();
    ++file_;
  }
  return true;
}

// Reads the next pieces into the ring's free places, up to kReadRun bytes,
// with the mutex released; the mutex held. The coding threads take no piece
// at or after read_.
void Packer::ReadAhead() {
  const size_t room = taken_ + pieces_.size() - read_;
  size_t got = 0;
  mutex_.Unlock();
  try {
    for (size_t bytes = 0; got < room && bytes < kReadRun && ReadPiece(pieces_[(read_ + got) % pieces_.size()]);) {
      bytes += pieces_[(read_ + got) % pieces_.size()].n + 1;
      ++got;
    }
  } catch (...) {
    mutex_.Lock();
    throw;
  }
  mutex_.Lock();
  read_ += got;
  if (got > 1) {
    work_cv_.SignalAll();
  } else if (got == 1) {
    work_cv_.Signal();
  }
}

void Packer::Code(Piece& p, size_t coder) {
  p.coded_n = p.n == 0 ? 0 : coders_[coder]->Encode(p.coding, p.data.data(), p.n, p.coded.data(), &p.stored);
}

// A coding thread: codes the pieces read, in order, until the packer stops.
void Packer::RunWorker(void* arg) {
  auto* w = static_cast<Worker*>(arg);
  Packer& packer = *w->packer;
  MutexLock lock(packer.mutex_);
  while (!packer.stop_) {
    if (packer.claimed_ < packer.read_) {
      // A run of pieces of up to one block's bytes: small inputs go by the
      // dozen, though no more than a fair share of those waiting, so that
      // every thread gets some.
      const size_t first = packer.claimed_;
      const size_t jobs = static_cast<size_t>(packer.jobs_);
      const size_t share = (packer.read_ - packer.claimed_ + jobs - 1) / jobs;
      for (size_t bytes = 0; packer.claimed_ < packer.read_ && packer.claimed_ - first < share && bytes < kEc2BlockMax;
           ++packer.claimed_) {
        bytes += packer.pieces_[packer.claimed_ % packer.pieces_.size()].n + 1;
      }
      const size_t end = packer.claimed_;
      packer.mutex_.Unlock();
      for (size_t k = first; k < end; ++k) packer.Code(packer.pieces_[k % packer.pieces_.size()], w->coder);
      packer.mutex_.Lock();
      for (size_t k = first; k < end; ++k) packer.coded_[k % packer.pieces_.size()] = true;
      if (first <= packer.taken_ && packer.taken_ < end) packer.coded_cv_.Signal();  // the writer waits for it
    } else {
      packer.work_cv_.Wait();
    }
  }
}

void Packer::Stop() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
    work_cv_.SignalAll();
  }
  threads_.clear();  // each waits for its thread to end
}

}  // namespace qs::bck
