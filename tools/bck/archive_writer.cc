#include "tools/bck/archive_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "backup/entry_list.h"
#include "backup/format.h"
#include "common/threads.h"
#include "tools/bck/block_packer.h"
#include "tools/bck/lzrw1kh_encoder.h"

namespace qs::bck {

namespace {

// A volume marker record: NameLength 12 and "NEXT:DISK" + three digits.
constexpr int64_t kMarkerRecord = 4 + kVolumeMarkerLength;
// The marker gives the volume number three digits, so 999 is the last one it can name.
constexpr int kMaxVolumes = 999;
constexpr size_t kFlushSize = 1 << 20;

// Where the archive's bytes go, one volume after another.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Open(int number) = 0;
  virtual void Write(const void* data, size_t n) = 0;
  // The four bytes at `offset` of the current volume, already written or
  // about to be, are patched later (Patch).
  virtual void Hold(int64_t) {}
  // Overwrites four bytes already written to the current volume.
  virtual void Patch(int64_t offset, const uint8_t bytes[4]) = 0;
  virtual void Close() = 0;
};

class MemorySink final : public Sink {
 public:
  void Open(int) override { volumes_.emplace_back(); }
  // Needs an earlier Open, since the bytes go to the last string in volumes_.
  void Write(const void* data, size_t n) override {
    volumes_.back().append(static_cast<const char*>(data), n);
  }
  void Patch(int64_t offset, const uint8_t bytes[4]) override {
    std::memcpy(volumes_.back().data() + offset, bytes, 4);
  }
  void Close() override {}
  // Moves the volumes out, so it is called once, after the writing has finished.
  std::vector<std::string> Take() { return std::move(volumes_); }

 private:
  std::vector<std::string> volumes_;
};

// Writes the volumes' files and takes each one's size and SHA-256 as its
// bytes go out: the bytes up to a held place are hashed when they are
// written, those after it once the place is patched (read back from the
// file when they had to be written before).
class FileSink final : public Sink {
 public:
  FileSink(FileSystem& fs, const Text& first) : fs_(fs), first_(first) {}

  void Open(int number) override {
    name_ = number == 1 ? first_ : VolumeName(first_, number);
    file_ = fs_.Create(name_);
    if (!file_) throw ArchiveWriteError("cannot create " + name_);
    flushed_ = 0;
    hashed_ = 0;
    held_ = -1;
    buffer_.clear();
  }
  void Write(const void* data, size_t n) override {
    buffer_.append(static_cast<const char*>(data), n);
    if (buffer_.size() >= kFlushSize) Flush();
  }
  void Hold(int64_t offset) override { held_ = offset; }
  void Patch(int64_t offset, const uint8_t bytes[4]) override {
    held_ = -1;
    if (offset >= flushed_) {
      std::memcpy(buffer_.data() + (offset - flushed_), bytes, 4);
      return;
    }
    Flush();
    if (!file_->Seek(offset) || !file_->Write(bytes, 4)) throw ArchiveWriteError("cannot write " + name_);
    HashWritten();
    if (!file_->SeekEnd()) throw ArchiveWriteError("cannot write " + name_);
  }
  void Close() override {
    Flush();
    HashWritten();  // nothing is held when a volume closes
    const bool ok = file_->Close().ok();
    file_.reset();
    if (!ok) throw ArchiveWriteError("cannot write " + name_);
    digests_.push_back({flushed_, sha_.Finish()});
  }

  // Each volume's size and SHA-256, in order, as closed.
  const std::vector<EntryDigest>& digests() const { return digests_; }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    if (!file_->Write(buffer_.data(), buffer_.size())) {
      throw ArchiveWriteError("cannot write " + name_ + " (disk full?)");
    }
    const int64_t end = flushed_ + static_cast<int64_t>(buffer_.size());
    if (hashed_ == flushed_) {
      const int64_t upto = held_ >= 0 ? std::clamp(held_, flushed_, end) : end;
      sha_.Update(buffer_.data(), static_cast<size_t>(upto - flushed_));
      hashed_ = upto;
    }
    flushed_ = end;
    buffer_.clear();
  }

  // Hashes the bytes written but not hashed yet, read back from the file;
  // the file's position is then anywhere.
  void HashWritten() {
    if (hashed_ == flushed_) return;
    if (!file_->Seek(hashed_)) throw ArchiveWriteError("cannot read back " + name_);
    std::vector<uint8_t> chunk(kFlushSize);
    while (hashed_ < flushed_) {
      const size_t want = static_cast<size_t>(std::min<int64_t>(flushed_ - hashed_, kFlushSize));
      const int64_t got = file_->Read(chunk.data(), want);
      if (got <= 0) throw ArchiveWriteError("cannot read back " + name_);
      sha_.Update(chunk.data(), static_cast<size_t>(got));
      hashed_ += got;
    }
  }

  FileSystem& fs_;
  Text first_;
  Text name_;
  std::unique_ptr<File> file_;
  std::string buffer_;
  int64_t flushed_ = 0;  // bytes of the volume written to its file
  int64_t hashed_ = 0;   // bytes of the volume hashed
  int64_t held_ = -1;    // the place held for a patch; -1: none
  Sha256 sha_;
  std::vector<EntryDigest> digests_;
};

// An ECS section opens with its signature and a size field; the others have the signature alone
// and end with a zero block length instead, which is the tail below.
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
    // The 12 is three four-byte fields: title length, total size and header_extra. The test
    // precedes Open, so a size that is too small creates no volume.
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
    // A zero where the next entry's name length would stand ends the archive. It fits in the room
    // kept for a marker, which the last volume does not need.
    Put32(0);
    sink_.Close();
  }

  int volumes() const { return volume_; }

 private:
  void Put(const void* data, size_t n) {
    sink_.Write(data, n);
    // pos_ is the offset in the current volume, so bytes must go through Put to be counted;
    // patches change no length.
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
      sink_.Hold(pos_);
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
    // Tested before the marker is written, so no volume points to a successor that cannot be
    // named.
    if (volume_ >= kMaxVolumes) throw ArchiveWriteError("more than 999 volumes needed");
    char marker[32];
    std::snprintf(marker, sizeof marker, "%s%03d", kVolumeMarker, volume_ + 1);
    // The marker takes the place of an entry's name length and name. Volume 1 ends with
    // NEXT:DISK002.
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
      // The section size must fit a signed 32-bit field. It counts each block's four-byte length
      // too, so a 100-byte block adds 104.
      if (section_size_ + 4 + static_cast<int64_t>(m) > std::numeric_limits<int32_t>::max()) {
        throw ArchiveWriteError("data section too large for one volume");
      }
      section_size_ += 4 + static_cast<int64_t>(m);
    }
    // The sign tells the two kinds of EC2 block apart: 96 stored bytes get the length -96. Blocks
    // are never empty, so 0 is free to mark the section's end.
    Put32(ec2_stored ? -static_cast<int32_t>(m) : static_cast<int32_t>(m));
    Put(block, m);
  }

  void PutStored(const uint8_t* data, size_t k) {
    if (coding_ == Coding::kEcs) {
      // Overwrites the coded block in out_, which is no longer wanted; `data` points into in_, so
      // the copy does not overlap.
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

// Inputs of up to kHeldInputMax bytes are read before their turn, up to
// kHeldBytes of them in all.
constexpr int64_t kHeldInputMax = 64 * 1024;
constexpr int64_t kHeldBytes = 16 << 20;

// The bytes and date of the input `path`, open as `f`, of `size` bytes.
HeldInput ReadWhole(FileSystem& fs, File& f, const Text& path, int64_t size) {
  HeldInput held;
  // One byte more than its size: a file that grew since is seen.
  held.bytes.resize(static_cast<size_t>(size) + 1);
  const int64_t got = f.Read(held.bytes.data(), held.bytes.size());
  if (got < 0) throw ArchiveWriteError("cannot read " + path);
  if (got != size) throw ArchiveWriteError("the file changed while it was archived: " + path);
  held.bytes.resize(static_cast<size_t>(size));
  held.date = fs.FileAge(path);
  return held;
}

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

// The size of each input; the small ones are read whole while they are open
// for it, so that the packer need not open them again. With more than one
// job the inputs are opened on as many threads: one after the other, the
// opening of many small files is the part of an archive that no coding
// thread shares. Which ones are held does not change the archive; the
// failure told is that of the first input that fails.
void MeasureInputs(FileSystem& fs, const std::vector<Input>& files, int jobs, std::vector<int64_t>* sizes,
                   std::vector<std::optional<HeldInput>>* held) {
  struct Shared {
    FileSystem& fs;
    const std::vector<Input>& files;
    std::vector<int64_t>& sizes;
    std::vector<std::optional<HeldInput>>& held;
    std::vector<std::string> failures;
    std::atomic<size_t> next{0};
    std::atomic<int64_t> held_bytes{0};
    void Measure(size_t i) {
      const Input& input = files[i];
      if (input.contents) {
        sizes[i] = static_cast<int64_t>(input.contents->size());
        return;
      }
      std::unique_ptr<File> f = fs.OpenRead(input.path, Share::kDenyWrite);
      const int64_t size = f ? f->Size() : -1;
      if (size < 0) throw ArchiveWriteError("cannot open " + input.path);
      sizes[i] = size;
      if (size > kHeldInputMax) return;
      if (held_bytes.fetch_add(size) + size > kHeldBytes) {
        held_bytes.fetch_sub(size);
        return;
      }
      held[i] = ReadWhole(fs, *f, input.path, size);
    }
    void Work() {
      for (size_t i; (i = next.fetch_add(1)) < files.size();) {
        try {
          Measure(i);
        } catch (const std::exception& e) {
          failures[i] = e.what();
        }
      }
    }
    static void RunWork(void* self) { static_cast<Shared*>(self)->Work(); }
  } shared{fs, files, *sizes, *held, std::vector<std::string>(files.size())};
  const int threads = jobs > 1 && fs.FilesOnAnyThread() ? std::min(jobs, 8) - 1 : 0;
  {
    std::vector<std::unique_ptr<Thread>> others;
    try {
      for (int t = 0; t < threads; ++t) others.push_back(std::make_unique<Thread>(&Shared::RunWork, &shared));
    } catch (const std::bad_alloc&) {
      // Fewer threads: this one does the rest.
    }
    shared.Work();
  }  // waits for the others
  for (const std::string& failure : shared.failures) {
    if (!failure.empty()) throw ArchiveWriteError(failure);
  }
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
  for (const Input& input : files) names.push_back(NameOf(input));
  std::vector<int64_t> sizes(files.size());
  std::vector<std::optional<HeldInput>> held(files.size());
  MeasureInputs(fs, files, options.jobs, &sizes, &held);
  int64_t total = 0;
  for (int64_t size : sizes) total += size;  // over 2 GiB the header keeps it modulo 2^32

  Writer writer(sink, options);
  writer.Header(total);
  Packer packer(fs, files, std::move(held), options);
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
  summary.volume_digests = sink.digests();
  return summary;
}

WriteSummary WriteArchive(const Text& first_volume_path, const std::vector<Input>& files,
                          const WriterOptions& options) {
  return WriteArchive(RealFileSystem(), first_volume_path, files, options);
}

// Element 0 is volume 1. Inputs without contents are still read through `fs`, and the summary is
// dropped.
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
    // ".." is dropped, not resolved: "a/../b" becomes "a\b". Empty parts come from trailing
    // separators.
    if (!part.empty() && part != "." && part != "..") {
      if (out.size() > drive.size()) out += '\\';
      out += part;
    }
    i = end;
  }
  // A path with no real part, such as "C:\" or "..", gives an empty name, which NameOf rejects.
  return out.size() > drive.size() ? out : Text();
}

}  // namespace qs::bck
