#include "assist/uninstall_plan.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "assist/texts.h"
#include "common/dostime.h"

namespace qs {

namespace {

// Seconds since 1980-01-01 of a DosTime, for comparing two of them.
int64_t DosSeconds(DosTime t) {
  DosFields f = UnpackDosTime(t);
  // Days from the civil date (proleptic Gregorian calendar).
  int y = f.year - (f.month <= 2 ? 1 : 0);
  int era = y / 400;
  int yoe = y - era * 400;
  int doy = (153 * (f.month + (f.month > 2 ? -3 : 9)) + 2) / 5 + f.day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = int64_t{era} * 146097 + doe;
  return days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

size_t Depth(const Text& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '\\')); }

// Every file under `folder` (relative to the target, "" for the target
// itself). Folders deeper than this are not looked into: a link that loops
// back cannot keep the walk going.
constexpr int kMaxDepth = 32;
void ListFiles(FileSystem& fs, const Text& target, const Text& folder, int depth, std::vector<Text>& out) {
  if (depth > kMaxDepth) return;
  for (const DirEntry& entry : fs.List(folder.empty() ? target : JoinPath(target, folder))) {
    Text relative = JoinPath(folder, entry.name);
    // A linked folder is not looked into: its files are not the system's.
    if (entry.is_dir && !fs.IsLink(JoinPath(target, relative))) {
      ListFiles(fs, target, relative, depth + 1, out);
    } else {
      out.push_back(relative);
    }
  }
}

}  // namespace

bool StillAsWritten(const InstalledFile& written, int64_t size_now, DosTime date_now) {
  if (size_now != written.size || date_now == kNoDosTime || written.written == kNoDosTime) return false;
  int64_t apart = std::llabs(DosSeconds(date_now) - DosSeconds(written.written));
  return apart == 0 || apart == 3600;
}

UninstallPlan PlanUninstall(FileSystem& fs, const Text& target, const FileList& list) {
  UninstallPlan plan;
  // The list, and what is left of it written again after the commit and
  // cut short: the installation's own.
  std::set<Text> listed{WindowsUpperCase(kFileListName), WindowsUpperCase(Text(kFileListName) + ".new")};
  std::set<Text> folders;
  for (const InstalledFile& file : list.files()) {
    listed.insert(WindowsUpperCase(file.path));
    for (size_t cut = file.path.find('\\'); cut != Text::npos; cut = file.path.find('\\', cut + 1)) {
      folders.insert(file.path.substr(0, cut));
    }
    const Text full = JoinPath(target, file.path);
    // A link in the file's place, or on its way below the target, is kept:
    // removing through it would remove what it points at.
    if (ReachedThroughLink(fs, target, file.path)) {
      plan.changed.push_back(file.path);
      continue;
    }
    if (!fs.FileExists(full)) {
      plan.gone.push_back(file.path);
      continue;
    }
    // A file that cannot be opened (in use) is judged by its date alone;
    // removing it will then fail and be reported.
    int64_t size_now = SizeOf(fs, full);
    if (size_now < 0) size_now = file.size;
    if (StillAsWritten(file, size_now, fs.FileAge(full))) {
      plan.remove.push_back(file.path);
    } else {
      plan.changed.push_back(file.path);
    }
  }

  std::vector<Text> present;
  ListFiles(fs, target, "", 0, present);
  for (const Text& path : present) {
    if (!listed.count(WindowsUpperCase(path))) plan.kept.push_back(path);
  }

  // The deepest folders first, those of one depth in name order.
  size_t deepest = 0;
  for (const Text& folder : folders) deepest = std::max(deepest, Depth(folder));
  for (size_t depth = deepest + 1; depth-- > 0;) {
    for (const Text& folder : folders) {
      if (Depth(folder) == depth) plan.folders.push_back(folder);
    }
  }
  plan.folders.push_back("");
  return plan;
}

std::vector<UninstallFailure> RemoveListedFiles(FileSystem& fs, const Text& target, const UninstallPlan& plan) {
  std::vector<UninstallFailure> failures;
  for (const Text& path : plan.remove) {
    if (!fs.RemoveFile(JoinPath(target, path))) {
      failures.push_back({path, Text(texts::kCannotDeleteFile) + JoinPath(target, path)});
    }
  }
  return failures;
}

Text UninstallMessage(const UninstallPlan& plan, const std::vector<UninstallFailure>& failures, const Text& target) {
  using namespace texts;
  Text message = kUninstalled;
  auto list = [&message](const std::vector<Text>& lines) {
    size_t shown = std::min(lines.size(), kMessageFiles);
    for (size_t i = 0; i < shown; ++i) message += "\r\n- " + lines[i];
    if (lines.size() > shown) message += "\r\n" + FillPlaceholders(kMoreFiles, {std::to_string(lines.size() - shown)});
  };
  std::vector<Text> kept;
  for (const Text& path : plan.changed) kept.push_back(path + kChangedSince);
  for (const Text& path : plan.kept) kept.push_back(path + kCreatedSince);
  if (!kept.empty()) {
    message += "\r\n\r\n" + FillPlaceholders(kKeptIn, {target});
    list(kept);
  }
  if (!failures.empty()) {
    std::vector<Text> reasons;
    for (const UninstallFailure& failure : failures) reasons.push_back(failure.reason);
    message += "\r\n\r\n" + Text(kNotRemoved);
    list(reasons);
  }
  return message;
}

bool ReachedThroughLink(FileSystem& fs, const Text& target, const Text& relative) {
  for (Text part = relative; !part.empty(); part = DirPart(part)) {
    if (fs.IsLink(JoinPath(target, part))) return true;
    if (DirPart(part).size() >= part.size()) break;
  }
  return false;
}

}  // namespace qs
