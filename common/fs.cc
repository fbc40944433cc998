/*
 * Splits and joins paths, and builds operations on whole files and folder trees from the calls of
 * FileSystem alone, so that they run on any layer. The path functions handle text and touch no
 * disk. In the others the order of the calls matters: links are asked about before anything is
 * removed, and new content is complete before it replaces the old.
 */
#include "common/fs.h"

#include <memory>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace qs {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

Text JoinPath(const Text& dir, const Text& name) {
  if (dir.empty()) return name;
  if (IsSeparator(dir.back())) return dir + name;
  return dir + "\\" + name;
}

Text FileNamePart(const Text& path) {
  size_t cut = path.find_last_of(kPathSeparators);
  return cut == Text::npos ? path : path.substr(cut + 1);
}

bool IsDeviceName(const Text& name) {
  const Text stem = WindowsUpperCase(TrimRightSpaces(name.substr(0, name.find('.'))));
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (stem == device) return true;
  }
  const auto port_digit = [](char c) { return (c >= '1' && c <= '9') || c == '\xB9' || c == '\xB2' || c == '\xB3'; };
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && port_digit(stem[3]);
}

Text DirPart(const Text& path) {
  size_t cut = path.find_last_of(kPathSeparators);
  if (cut == Text::npos) return Text();
  if (path[cut] == ':') return path.substr(0, cut + 1);  // "C:x" -> "C:"
  // Keep the separator of a root: "C:\x" -> "C:\", "/x" -> "/".
  if (cut == 0 || (cut == 2 && path[1] == ':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

OpenResult CreateFresh(FileSystem& fs, const Text& path) {
  // The result of RemoveFile can be ignored: if the file is still there, CreateNew fails on the
  // taken name.
  if (fs.FileExists(path) && !fs.IsLink(path)) fs.RemoveFile(path);
  return fs.CreateNew(path);
}

Status WriteFileReplacing(FileSystem& fs, const Text& path, std::string_view bytes) {
  const Text fresh = path + ".new";
  OpenResult out = CreateFresh(fs, fresh);
  Status status = out.status();
  if (out) {
    status = out->Write(bytes.data(), bytes.size());
    // On the disk before it takes the name: a power cut leaves the earlier
    // file or this one whole, never a name over nothing.
    if (status) status = out->Flush();
    // Closed even after a failed write or flush; its own failure counts only when nothing failed
    // before it, so the first cause is reported.
    Status closed = out->Close();
    if (status) status = std::move(closed);
    out.reset();
  }
  if (status) status = fs.ReplaceFile(fresh, path);
  if (!status) fs.RemoveFile(fresh);
  return status;
}

WholeRead ReadWholeFile(FileSystem& fs, const Text& path, size_t limit, std::string& bytes, Status* why) {
  bytes.clear();
  OpenResult in = fs.OpenRead(path, Share::kDenyWrite);
  if (!in) {
    if (why) *why = in.status();
    return WholeRead::kCannotOpen;
  }
  char buf[16384];
  for (int64_t got; (got = in->Read(buf, sizeof buf, why)) != 0;) {
    if (got < 0) return WholeRead::kCannotRead;
    bytes.append(buf, static_cast<size_t>(got));
    // Checked after each block, so `bytes` can go over the limit by up to 16384 bytes; a file of
    // exactly `limit` bytes passes.
    if (bytes.size() > limit) return WholeRead::kTooLarge;
  }
  return WholeRead::kRead;
}

bool FileHolds(FileSystem& fs, const Text& path, std::string_view bytes) {
  OpenResult in = fs.OpenRead(path, Share::kReadWrite);
  if (!in || in->Size() != static_cast<int64_t>(bytes.size())) return false;
  // One byte more than expected, so that a file that grew after Size was asked gives a larger
  // count and is refused.
  std::string held(bytes.size() + 1, '\0');
  size_t got = 0;
  for (int64_t n; got < held.size() && (n = in->Read(held.data() + got, held.size() - got)) != 0; got += static_cast<size_t>(n)) {
    if (n < 0) return false;
  }
  return got == bytes.size() && std::string_view(held.data(), got) == bytes;
}

bool RemoveFolderTree(FileSystem& fs, const Text& dir) {
  if (fs.IsLink(dir) || !fs.DirExists(dir)) return false;
  for (const DirEntry& entry : fs.List(dir)) {
    const Text path = JoinPath(dir, entry.name);
    // Asked before is_dir, because a link to a folder can be listed as a folder; the recursive
    // call would refuse it and leave it in place.
    if (fs.IsLink(path)) {
      if (!fs.RemoveFile(path)) fs.RemoveDir(path);
    } else if (entry.is_dir) {
      RemoveFolderTree(fs, path);
    } else {
      fs.RemoveFile(path);
    }
  }
  // Failures above are not collected: an entry left behind makes this call fail, which gives the
  // false.
  return fs.RemoveDir(dir).ok();
}

Status ForceDirectories(FileSystem& fs, const Text& dir) {
  if (dir.empty()) return Status();
  Text d = dir;
  while (d.size() > 1 && IsSeparator(d.back()) && !(d.size() == 3 && d[1] == ':')) d.pop_back();
  if (fs.DirExists(d)) return Status();
  Text parent = DirPart(d);
  Status above;
  // DirPart gives the root "C:\" back as itself, so the comparison with d ends the recursion
  // there.
  if (!parent.empty() && parent != d) above = ForceDirectories(fs, parent);
  Status made = fs.CreateDir(d);
  // Made meanwhile by someone else is made.
  if (fs.DirExists(d)) return Status();
  // A parent that could not be made is the earlier cause, so its failure goes before that of d.
  if (!above) return above;
  return made ? Status(Status::Kind::kOther, d) : made;
}

}  // namespace qs
