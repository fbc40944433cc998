#include "tools/bck/archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#ifdef QS_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "backup/entry_list.h"
#include "backup/format.h"
#include "common/threads.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace qs::bck {

namespace {

// A volume marker record: NameLength 12 and "NEXT:DISK" + three digits.
constexpr int64_t kMarkerRecord = 4 + kVolumeMarkerLength;
constexpr int kMaxVolumes = 999;
constexpr size_t kFlushSize = 1 << 20;

// Where the archive's bytes go, one volume after another.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Open(int number) = 0;
  virtual void Write(const void* data, size_t n) = 0;
  // Overwrites four bytes already written to the current volume.
  virtual void Patch(int64_t offset, const uint8_t bytes[4]) = 0;
  virtual void Close() = 0;
};

class MemorySink final : public Sink {
 public:
  void Open(int) override { volumes_.emplace_back(); }
  void Write(const void* data, size_t n) override {
    volumes_.back().append(static_cast<const char*>(data), n);
  }
  void Patch(int64_t offset, const uint8_t bytes[4]) override {
    std::memcpy(volumes_.back().data() + offset, bytes, 4);
  }
  void Close() override {}
  std::vector<std::string> Take() { return std::move(volumes_); }

 private:
  std::vector<std::string> volumes_;
};

class FileSink final : public Sink {
 public:
  FileSink(FileSystem& fs, const Text& first) : fs_(fs), first_(first) {}

  void Open(int number) override {
    name_ = number == 1 ? first_ : VolumeName(first_, number);
    file_ = fs_.Create(name_);
    if (!file_) throw ArchiveWriteError("cannot create " + name_);
    flushed_ = 0;
    buffer_.clear();
  }
  void Write(const void* data, size_t n) override {
    buffer_.append(static_cast<const char*>(data), n);
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Patch(int64_t offset, const uint8_t bytes[4]) override {
    if (offset >= flushed_) {
      std::memcpy(buffer_.data() + (offset - flushed_), bytes, 4);
      return;
    }
    Flush();
    if (!file_->Seek(offset) || !file_->Write(bytes, 4) || !file_->SeekEnd()) {
      throw ArchiveWriteError("cannot write " + name_);
    }
  }
  void Close() override {
    Flush();
    const bool ok = file_->Close().ok();
    file_.reset();
    if (!ok) throw ArchiveWriteError("cannot write " + name_);
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    if (!file_->Write(buffer_.data(), buffer_.size())) {
      throw ArchiveWriteError("cannot write " + name_ + " (disk full?)");
    }
    flushed_ += static_cast<int64_t>(buffer_.size());
    buffer_.clear();
  }

  FileSystem& fs_;
  Text first_;
  Text name_;
  std::unique_ptr<File> file_;
  std::string buffer_;
  int64_t flushed_ = 0;
};

// The bytes of one input, read piece by piece.
class Source {
 public:
  Source(FileSystem& fs, const Input& input) : input_(input) {
    if (input.contents) return;
    file_ = fs.OpenRead(input.path, Share::kDenyWrite);
    if (!file_) throw ArchiveWriteError("cannot open " + input.path);
  }
  // Fills `buf` with up to n bytes; fewer only at the end of the input.
  size_t Read(uint8_t* buf, size_t n) {
    if (input_.contents) {
      size_t k = std::min(n, input_.contents->size() - offset_);
      std::memcpy(buf, input_.contents->data() + offset_, k);
      offset_ += k;
      return k;
    }
    int64_t got = file_->Read(buf, n);
    if (got < 0) throw ArchiveWriteError("cannot read " + input_.path);
    return static_cast<size_t>(got);
  }

 private:
  const Input& input_;
  std::unique_ptr<File> file_;
  size_t offset_ = 0;
};

#ifdef QS_HAVE_LIBDEFLATE
constexpr int kDefaultLevel = 10;
#else
constexpr int kDefaultLevel = 9;
#endif

// Bytes of input one thread reads in a go, at most.
constexpr size_t kReadRun = 256 * 1024;

constexpr size_t kCodedRoom = std::max<size_t>(kEc2BlockMax + kEc2BlockMax / 8 + 64, kLzrwOutputRoom);

// Codes one block at a time: the same bytes always give the same block.
// libdeflate where the build has it (its stronger levels within the format's
// small blocks), zlib otherwise.
class BlockCoder {
 public:
  explicit BlockCoder(int level) : level_(level > 0 ? level : kDefaultLevel) {
#ifdef QS_HAVE_LIBDEFLATE
    deflate_ = libdeflate_alloc_compressor(std::clamp(level_, 1, 12));
    if (deflate_ == nullptr) throw std::bad_alloc();
#endif
  }
  ~BlockCoder() {
#ifdef QS_HAVE_LIBDEFLATE
    libdeflate_free_compressor(deflate_);
#endif
  }
  BlockCoder(const BlockCoder&) = delete;
  BlockCoder& operator=(const BlockCoder&) = delete;

  // Codes data[0..n) into out (kCodedRoom bytes) and returns the block's
  // length; for an EC2 block that is better stored, `stored` is set and the
  // length is n (the bytes are then taken from `data`).
  size_t Encode(Coding coding, const uint8_t* data, size_t n, uint8_t* out, bool* stored) {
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

// The writer's thread reads the inputs ahead into a ring of pieces, which
// `jobs` threads code while the writer takes the coded pieces in order; with
// one job the writer's thread codes each piece as it takes it. Each block is
// coded on its own, so the archive is the same whatever the number of jobs.
class Packer {
 public:
  Packer(FileSystem& fs, const std::vector<Input>& files, const WriterOptions& options)
      : fs_(fs), files_(files), options_(options), jobs_(std::max(1, options.jobs)),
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
  ~Packer() { Stop(); }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  // The next piece: the pieces of the inputs in order, one input after
  // another. It stays valid until the next call. Throws ArchiveWriteError
  // when an input read ahead cannot be read.
  const Piece& Next() {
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

 private:
  struct Worker {
    Packer* packer;
    size_t coder;
  };

  Coding CodingOf(size_t file) const { return files_[file].coding.value_or(options_.coding); }

  // Reads the inputs' next piece into p; false when they are all read.
  bool ReadPiece(Piece& p) {
    if (file_ == files_.size()) return false;
    if (!source_) {
      const Input& input = files_[file_];
      source_ = std::make_unique<Source>(fs_, input);
      p.date = input.contents ? input.date : fs_.FileAge(input.path);
    }
    p.coding = CodingOf(file_);
    const size_t piece = p.coding == Coding::kEcs ? kLzrwBlockInput : kEc2BlockMax;
    p.n = source_->Read(p.data.data(), piece);
    p.last = p.n < piece;
    if (p.last) {
      source_.reset();
      ++file_;
    }
    return true;
  }

  // Reads the next pieces into the ring's free places, up to kReadRun bytes,
  // with the mutex released; the mutex held. The coding threads take no piece
  // at or after read_.
  void ReadAhead() {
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

  void Code(Piece& p, size_t coder) {
    p.coded_n = p.n == 0 ? 0 : coders_[coder]->Encode(p.coding, p.data.data(), p.n, p.coded.data(), &p.stored);
  }

  // A coding thread: codes the pieces read, in order, until the packer stops.
  static void RunWorker(void* arg) {
    auto* w = static_cast<Worker*>(arg);
    Packer& packer = *w->packer;
    MutexLock lock(packer.mutex_);
    while (!packer.stop_) {
      if (packer.claimed_ < packer.read_) {
        // A run of pieces of up to one block's bytes: small inputs go by the
        // dozen.
        const size_t first = packer.claimed_;
        for (size_t bytes = 0; packer.claimed_ < packer.read_ && bytes < kEc2BlockMax; ++packer.claimed_) {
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

  void Stop() {
    {
      MutexLock lock(mutex_);
      stop_ = true;
      work_cv_.SignalAll();
    }
    threads_.clear();  // each waits for its thread to end
  }

  FileSystem& fs_;
  const std::vector<Input>& files_;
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

int64_t SectionHead(Coding c) { return c == Coding::kEcs ? 8 : 4; }
int64_t SectionTail(Coding c) { return c == Coding::kEcs ? 0 : 4; }
// Bytes a stored block adds to its data: the length, and for ECS the flag.
int64_t StoredOverhead(Coding c) { return c == Coding::kEcs ? 5 : 4; }

class Writer {
 public:
  Writer(Sink& sink, const WriterOptions& options)
      : sink_(sink),
        options_(options),
        limit_(options.first_volume_size > 0 ? options.first_volume_size
               : options.volume_size > 0     ? options.volume_size
                                             : std::numeric_limits<int64_t>::max()),
        coder_(options.zlib_level),
        out_(kCodedRoom) {}

  void Header(int64_t total_size) {
    if (pos_ + 12 + static_cast<int64_t>(options_.title.size()) + kMarkerRecord > limit_) {
      throw ArchiveWriteError("volume size too small for the archive header");
    }
    sink_.Open(volume_);
    Put32(static_cast<int32_t>(options_.title.size()));
    Put(options_.title.data(), options_.title.size());
    Put32(TotalSizeField(total_size));
    Put32(options_.header_extra);
  }

  EntryDigest Entry(const Text& name, Coding coding, Packer& packer) {
    const Piece* piece = &packer.Next();
    // Room for the entry, a first block of at least one byte, and the marker.
    const int64_t need = 8 + static_cast<int64_t>(name.size()) + SectionHead(coding) +
                         StoredOverhead(coding) + 1 + SectionTail(coding) + kMarkerRecord;
    if (pos_ + need > limit_) {
      if (!any_entry_) throw ArchiveWriteError("volume size too small for " + name);
      NextVolume();
      // A continuation volume opens with a data section of the entry before
      // the marker; that entry is complete, so the section is empty.
      Put(kSignatureEc2, kSignatureSize);
      Put32(0);
      if (pos_ + need > limit_) throw ArchiveWriteError("volume size too small for " + name);
    }
    any_entry_ = true;
    Put32(static_cast<int32_t>(name.size()));
    Put(name.data(), name.size());
    Put32(piece->date);
    OpenSection(coding);

    EntryDigest digest;
    Sha256 sha;
    for (;; piece = &packer.Next()) {
      const size_t got = piece->n;
      sha.Update(piece->data.data(), got);
      digest.size += static_cast<int64_t>(got);
      size_t done = 0;
      while (done < got) done += PutData(piece->data.data() + done, got - done, done == 0 ? piece : nullptr);
      if (piece->last) break;
    }
    CloseSection();
    digest.digest = sha.Finish();
    return digest;
  }

  void Finish() {
    Put32(0);
    sink_.Close();
  }

  int volumes() const { return volume_; }

 private:
  void Put(const void* data, size_t n) {
    sink_.Write(data, n);
    pos_ += static_cast<int64_t>(n);
  }
  void Put32(int32_t v) {
    uint8_t b[4];
    StoreInt32(b, v);
    Put(b, 4);
  }

  void OpenSection(Coding coding) {
    coding_ = coding;
    Put(coding == Coding::kEcs ? kSignatureEcs : kSignatureEc2, kSignatureSize);
    if (coding == Coding::kEcs) {
      section_size_at_ = pos_;
      section_size_ = 0;
      Put32(0);
    }
  }

  void CloseSection() {
    if (coding_ != Coding::kEcs) {
      Put32(0);
      return;
    }
    uint8_t b[4];
    StoreInt32(b, static_cast<int32_t>(section_size_));
    sink_.Patch(section_size_at_, b);
  }

  void NextVolume() {
    if (volume_ >= kMaxVolumes) throw ArchiveWriteError("more than 999 volumes needed");
    char marker[32];
    std::snprintf(marker, sizeof marker, "%s%03d", kVolumeMarker, volume_ + 1);
    Put32(kVolumeMarkerLength);
    Put(marker, kVolumeMarkerLength);
    sink_.Close();
    ++volume_;
    sink_.Open(volume_);
    pos_ = 0;
    limit_ = options_.volume_size > 0 ? options_.volume_size : std::numeric_limits<int64_t>::max();
  }

  // Writes one block made from the start of data[0..n) and returns how many of
  // the bytes it took: all of them when the coded block fits the volume, a
  // stored prefix when only that fits, none when the volume was full and the
  // section goes on in the next volume. `whole`: the piece data[0..n) is,
  // with its block already coded.
  size_t PutData(const uint8_t* data, size_t n, const Piece* whole) {
    const int64_t room = limit_ - pos_ - SectionTail(coding_) - kMarkerRecord;
    bool stored = false;
    const uint8_t* block = out_.data();
    size_t m;
    if (whole != nullptr) {
      m = whole->coded_n;
      stored = whole->stored;
      block = whole->coded.data();
    } else {
      m = coder_.Encode(coding_, data, n, out_.data(), &stored);
    }
    if (static_cast<int64_t>(m) + 4 <= room) {
      PutBlock(stored ? data : block, m, stored);
      return n;
    }
    int64_t fits = room - StoredOverhead(coding_);
    if (fits >= 1) {
      size_t k = std::min(n, static_cast<size_t>(fits));
      PutStored(data, k);
      return k;
    }
    CloseSection();
    NextVolume();
    OpenSection(coding_);
    return 0;
  }

  void PutBlock(const uint8_t* block, size_t m, bool ec2_stored) {
    if (coding_ == Coding::kEcs) {
      if (section_size_ + 4 + static_cast<int64_t>(m) > std::numeric_limits<int32_t>::max()) {
        throw ArchiveWriteError("data section too large for one volume");
      }
      section_size_ += 4 + static_cast<int64_t>(m);
    }
    Put32(ec2_stored ? -static_cast<int32_t>(m) : static_cast<int32_t>(m));
    Put(block, m);
  }

  void PutStored(const uint8_t* data, size_t k) {
    if (coding_ == Coding::kEcs) {
      out_[0] = kLzrwStoredFlag;
      std::memcpy(out_.data() + 1, data, k);
      PutBlock(out_.data(), k + 1, false);
    } else {
      PutBlock(data, k, true);
    }
  }

  Sink& sink_;
  const WriterOptions& options_;
  int64_t limit_;
  int64_t pos_ = 0;
  int volume_ = 1;
  bool any_entry_ = false;
  Coding coding_ = Coding::kEc2;
  int64_t section_size_at_ = 0;
  int64_t section_size_ = 0;
  BlockCoder coder_;
  std::vector<uint8_t> out_;
};

Text NameOf(const Input& input) {
  Text name = input.stored_name.empty() ? StoredNameFor(input.path) : input.stored_name;
  if (name.empty()) throw ArchiveWriteError("an input has no name");
  if (name.size() > static_cast<size_t>(kMaxNameLength)) {
    throw ArchiveWriteError("name too long: " + name.substr(0, 64) + "...");
  }
  if (IsVolumeMarker(name)) {
    throw ArchiveWriteError("a stored name may not begin with NEXT:DISK: " + name);
  }
  return name;
}

void Run(FileSystem& fs, Sink& sink, const std::vector<Input>& files, const WriterOptions& options,
         WriteSummary* summary) {
  for (int64_t size : {options.volume_size, options.first_volume_size}) {
    if (size < 0 || (size > 0 && size < kMinVolumeSize)) {
      throw ArchiveWriteError("volume size must be at least " + std::to_string(kMinVolumeSize) + " bytes");
    }
  }
  if (options.title.size() > static_cast<size_t>(kMaxNameLength)) {
    throw ArchiveWriteError("title too long");
  }
  std::vector<Text> names;
  std::vector<int64_t> sizes;
  int64_t total = 0;
  for (const Input& input : files) {
    names.push_back(NameOf(input));
    int64_t size;
    if (input.contents) {
      size = static_cast<int64_t>(input.contents->size());
    } else {
      std::unique_ptr<File> f = fs.OpenRead(input.path, Share::kDenyWrite);
      size = f ? f->Size() : -1;
      if (size < 0) throw ArchiveWriteError("cannot open " + input.path);
    }
    sizes.push_back(size);
    total += size;  // over 2 GiB the header keeps it modulo 2^32
  }

  Writer writer(sink, options);
  writer.Header(total);
  Packer packer(fs, files, options);
  for (size_t i = 0; i < files.size(); ++i) {
    const Input& input = files[i];
    summary->entries.push_back(writer.Entry(names[i], input.coding.value_or(options.coding), packer));
    if (summary->entries.back().size != sizes[i]) {
      // The header's total would not match what the archive holds.
      throw ArchiveWriteError("the file changed while it was archived: " + input.path);
    }
  }
  summary->stored_names = names;
  writer.Finish();
  summary->volumes = writer.volumes();
  summary->total_size = total;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

WriteSummary WriteArchive(FileSystem& fs, const Text& first_volume_path,
                          const std::vector<Input>& files, const WriterOptions& options) {
  FileSink sink(fs, first_volume_path);
  WriteSummary summary;
  Run(fs, sink, files, options, &summary);
  return summary;
}

WriteSummary WriteArchive(const Text& first_volume_path, const std::vector<Input>& files,
                          const WriterOptions& options) {
  return WriteArchive(RealFileSystem(), first_volume_path, files, options);
}

std::vector<std::string> WriteArchiveToMemory(FileSystem& fs, const std::vector<Input>& files,
                                              const WriterOptions& options) {
  MemorySink sink;
  WriteSummary summary;
  Run(fs, sink, files, options, &summary);
  return sink.Take();
}

std::vector<std::string> WriteArchiveToMemory(const std::vector<Input>& files,
                                              const WriterOptions& options) {
  return WriteArchiveToMemory(RealFileSystem(), files, options);
}

Text StoredNameFor(const Text& path) {
  Text drive;  // stays empty for a relative path
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    drive = Text(1, path[0]) + ":\\";
    start = 2;
  } else if (!path.empty() && IsSeparator(path[0])) {
    drive = "C:\\";
  }
  Text out = drive;
  size_t i = start;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    Text part = path.substr(i, end - i);
    if (!part.empty() && part != "." && part != "..") {
      if (out.size() > drive.size()) out += '\\';
      out += part;
    }
    i = end;
  }
  return out.size() > drive.size() ? out : Text();
}


}  // namespace qs::bck
