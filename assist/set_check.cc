#include "assist/set_check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "assist/target_transaction.h"
#include "assist/texts.h"
#include "backup/checksum_list.h"
#include "backup/format.h"
#include "backup/volume_name.h"

namespace qs {

using namespace texts;

namespace {

bool ReadExactly(File& f, void* buf, size_t n) { return f.Read(buf, n) == static_cast<int64_t>(n); }

// The header's total size of all files of the archive whose first volume is
// `path`, as stored (modulo 2^32 for a set over 2 GiB); -1 when the header
// cannot be read.
int64_t HeaderTotalSize(FileSystem& fs, const Text& path) {
  // The header: the title's length and the title, then the total size.
  std::unique_ptr<File> f = fs.OpenRead(path, Share::kReadWrite);
  if (!f) return -1;
  uint8_t field[4];
  if (!ReadExactly(*f, field, 4)) return -1;
  const int32_t title = bck::LoadInt32(field);
  const int64_t size = f->Size();
  if (title < 0 || (size >= 0 && title > size - 8)) return -1;
  if (!f->Seek(4 + static_cast<int64_t>(title)) || !ReadExactly(*f, field, 4)) return -1;
  return bck::TotalSizeAsStored(bck::LoadInt32(field));
}

// A set without fire2.BCK is one that never had the database engine unless
// it shows otherwise: the engine archive's checksum list lies in the set
// (bck create writes it beside the archive, so the archive was there), or the
// installation being replaced has the engine's files.
bool EngineArchiveRequired(FileSystem& fs, const InstallValues& v) {
  if (fs.FileExists(bck::ChecksumListName(JoinPath(v.source_folder, kEngineArchive)))) return true;
  const Text& target = v.target_folder;
  return fs.FileExists(JoinPath(target, "fbclient.dll")) ||
         fs.FileExists(JoinPath(JoinPath(target, kIntlFolder), kLanguageFiles[0]));
}

// Checks the archive `checked.path`; failures go into `failures`.
void CheckArchive(FileSystem& fs, bool required, ArchiveCheck& checked, std::vector<StepFailure>& failures) {
  const Text& archive = checked.path;
  auto fail = [&failures](const Text& subject, const char* error) {
    failures.push_back({InstallStep::kCheckSet, subject, error});
  };
  checked.present = fs.FileExists(archive);
  if (!checked.present) {
    if (required) fail(archive, kFileMissing);
    return;
  }
  const int64_t size = HeaderTotalSize(fs, archive);
  if (size < 0) {
    fail(archive, kFileDamaged);
    return;
  }
  checked.size = size;
  // Volumes that lie together (a folder, a CD) are all looked at; on floppies
  // only the first is in the drive. None is read here: each is checked as the
  // restore reads it, file by file against the list.
  const bool together = fs.FileExists(bck::VolumeName(archive, 2));
  const Text list_name = bck::ChecksumListName(archive);
  if (!fs.FileExists(list_name)) return;
  std::string text;
  if (auto f = fs.OpenRead(list_name, Share::kDenyWrite)) {
    char buf[8192];
    for (int64_t n; (n = f->Read(buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  }
  std::optional<bck::ChecksumList> list = bck::ParseChecksumList(text);
  if (!list || list->volumes.empty()) {
    fail(list_name, kChecksumListBad);
    return;
  }
  bool good = true;
  const size_t volumes = together ? list->volumes.size() : 1;
  for (size_t i = 0; i < volumes; ++i) {
    const Text volume = i == 0 ? archive : bck::VolumeName(archive, static_cast<int>(i + 1));
    const bck::VolumeMatch match = bck::MatchVolume(fs, volume, list->volumes[i].digest, bck::VolumeRead::kSize);
    if (match != bck::VolumeMatch::kMatches) {
      fail(volume, match == bck::VolumeMatch::kMissing ? kVolumeMissing : kVolumeForeign);
      good = false;
    }
  }
  if (good) {
    checked.entries = list->EntryDigests();
    // On floppies the further volumes are checked whole against this as each
    // disk comes in.
    checked.volumes = list->VolumeDigests();
    checked.volumes_checked = together;
  }
}

}  // namespace

bool FirstDiskInDrive(FileSystem& fs, const ArchiveCheck& system) {
  if (!fs.FileExists(system.path)) return false;
  return system.volumes.empty() ||
         bck::MatchVolume(fs, system.path, system.volumes.front(), bck::VolumeRead::kSize) == bck::VolumeMatch::kMatches;
}

SetCheck CheckInstallationSet(FileSystem& fs, const InstallValues& v) {
  SetCheck set;
  set.system.path = JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK");
  set.engine.path = JoinPath(v.source_folder, kEngineArchive);
  CheckArchive(fs, true, set.system, set.failures);
  CheckArchive(fs, EngineArchiveRequired(fs, v), set.engine, set.failures);
  if (!set.failures.empty()) return set;
  // The nearest folder of the target's path that exists tells the volume
  // (the drive, or a folder mounted on the way).
  Text folder = v.target_folder;
  while (!folder.empty() && !fs.DirExists(folder)) {
    Text up = DirPart(folder);
    if (up.size() >= folder.size()) break;
    folder = up;
  }
  if (folder.empty()) folder = v.target_folder.substr(0, 3);
  set.free_space = fs.FreeSpace(folder);
  set.needed = kFreeSpaceMargin + set.system.size + set.engine.size;
  if (set.free_space >= 0 && set.free_space < set.needed) {
    const Text kb_free = std::to_string(set.free_space / 1024), kb_needed = std::to_string((set.needed + 1023) / 1024);
    set.failures.push_back({InstallStep::kFreeSpace, folder, FillPlaceholders(kNoSpace, {kb_free, kb_needed})});
  }
  return set;
}

}  // namespace qs
