#include "assist/volume_dialogue.h"

#include <string>
#include <vector>

#include "assist/install_log.h"
#include "assist/texts.h"
#include "backup/checksum_list.h"
#include "backup/memory_file.h"
#include "backup/volume_name.h"

namespace qs {

using namespace texts;

namespace {

// The kinds of drive as the log names them, by Medium's numbers; null when
// the system cannot tell.
const char* const kMediumNames[] = {nullptr,         nullptr,      kMediumRemovable, kMediumFixed,
                                    kMediumNetwork, kMediumOptical, kMediumRamDisk};

}  // namespace

void VolumeDialogue::Begin(const Text& archive, const ArchiveCheck& list) {
  archive_ = archive;
  list_ = &list;
  reading_ = 1;
  named_ = false;
}

void VolumeDialogue::End() {
  archive_.clear();
  list_ = nullptr;
  held_disk_ = 0;
  held_ = std::string();
}

Text VolumeDialogue::VolumePath(int disk) const { return disk == 1 ? archive_ : bck::VolumeName(archive_, disk); }

std::unique_ptr<File> VolumeDialogue::OpenChecked(uint16_t disk) {
  if (disk != held_disk_) return nullptr;
  held_disk_ = 0;
  return std::make_unique<bck::MemoryFile>(std::move(held_));
}

// After a restore over floppies the drive holds the disk of the system
// archive's last volume, while what comes next (the engine's archive, the
// field list) lies on disk 1: disk 1 is asked for by its name before any of
// it is looked for. A cancel there takes the installation back, as at every
// disk prompt of the restore.
bool VolumeDialogue::BringBackFirstDisk(const ArchiveCheck& system) {
  Begin(system.path, system);
  bool coming = true;
  while (coming && !FirstDiskInDrive(fs_, system)) coming = AskForDisk(1, archive_);
  if (!coming && !run_.outcome->cancelled()) run_.Fail(InstallStep::kRestoreArchive, archive_, kVolumeMissing);
  End();
  return coming;
}

// Each volume that a disk brings is checked against the checksum list of
// disk 1 before anything of it is read: a disk of another set or version, or
// another disk of this set, is named to the user and the disk asked for
// again. The restore reads the volume only once this answers true.
bool VolumeDialogue::OnNeedVolume(uint16_t disk) {
  if (run_.host == nullptr) return true;
  // The volume this restore needs, of whichever archive it is.
  const Text volume = bck::VolumeName(archive_, disk);
  for (bool asked = false;; asked = true) {
    Text wrong;
    if (fs_.FileExists(volume)) {
      if (IsExpectedVolume(volume, disk)) {
        reading_ = disk;
        LogVolumeOpened(volume);
        return true;
      }
      LogLine(run_.host->Log(), kLogVolumeRefused, {volume, kVolumeForeign});
      if (!run_.host->AsksQuestions()) {
        // Nobody to bring the right disk: the restore stops at this volume.
        run_.Fail(InstallStep::kRestoreArchive, volume, kVolumeForeign);
        return false;
      }
      wrong = FillPlaceholders(kDiskNotOfThisSet, {SourceDrive(), FileNamePart(volume)});
    } else if (asked) {
      // Confirmed with another disk in the drive: say which one it is.
      wrong = OtherDiskInDrive(disk);
    }
    if (!wrong.empty()) run_.host->ShowInformation(wrong);
    // Nobody to bring the disk: the volume is missing, a failure of the
    // restore (it stops and names the volume). Either way the installation
    // is taken back.
    if (!AskForDisk(disk, volume)) return false;
  }
}

bool VolumeDialogue::AskForDisk(int disk, const Text& volume) {
  const Text prompt = FillPlaceholders(kInsertVolume, {DiskName(disk), SourceDrive()});
  if (run_.host->Ask(Question::kNextDisk, prompt, kInstallationCaption)) return true;
  if (!run_.host->AsksQuestions()) {
    LogLine(run_.host->Log(), kLogVolumeMissing, {volume});
  } else {
    LogLine(run_.host->Log(), kLogCancelledAtDiskPrompt, {volume});
    run_.outcome->Cancelled();
  }
  return false;
}

// With a checksum list, a file that does not decode to what the list holds
// came from a volume that is damaged or of another set: a failure names
// that volume, once (the file's own failure comes before it). The volumes read before
// the one being read that lie in the set are read against the list to find
// it (a file can span volumes); when none of them differs, it is the one
// being read.
bool VolumeDialogue::NamesVolume(const bck::RestoreError& error) {
  if (run_.host == nullptr || list_ == nullptr || list_->entries.empty() || archive_.empty()) return false;
  if (error.kind != bck::ErrorKind::kDamagedData && error.kind != bck::ErrorKind::kForeignVolume) return false;
  if (!named_) {
    named_ = true;
    const int last = reading_;
    int culprit = last;
    for (int disk = 1; disk < last; ++disk) {
      if (static_cast<size_t>(disk) > list_->volumes.size() || !fs_.FileExists(VolumePath(disk))) continue;
      if (bck::MatchVolume(fs_, VolumePath(disk), list_->volumes[static_cast<size_t>(disk - 1)],
                           bck::VolumeRead::kWhole) != bck::VolumeMatch::kMatches) {
        culprit = disk;
        break;
      }
    }
    run_.Fail(InstallStep::kRestoreArchive, VolumePath(culprit), kVolumeForeign);
  }
  return true;
}

void VolumeDialogue::LogVolumeOpened(const Text& volume) {
  const char* medium = kMediumNames[static_cast<size_t>(fs_.MediumOf(volume))];
  run_.host->Log().Line(Explained(FillPlaceholders(kLogVolumeOpened, {volume}), medium != nullptr ? medium : ""));
}

bool VolumeDialogue::IsExpectedVolume(const Text& volume, uint16_t disk) {
  if (list_ == nullptr || list_->volumes.empty() || list_->volumes_checked) return true;
  const std::vector<bck::EntryDigest>& volumes = list_->volumes;
  if (disk < 1 || disk > volumes.size()) return false;
  const bck::EntryDigest& want = volumes[disk - 1];
  // A disk's volume is read once: checked here, and restored from memory.
  std::string* held = want.size <= kHeldInMemory ? &held_ : nullptr;
  if (bck::MatchVolume(fs_, volume, want, bck::VolumeRead::kWhole, held) != bck::VolumeMatch::kMatches) return false;
  if (held != nullptr) held_disk_ = disk;
  return true;
}

Text VolumeDialogue::OtherDiskInDrive(uint16_t disk) {
  // The archive's volumes are numbered by their files' extensions: the
  // first volume's own, then 002, 003...
  const Text folder = DirPart(archive_);
  const Text first = WindowsUpperCase(FileNamePart(archive_));
  const Text stem = first.substr(0, first.rfind('.'));
  // A disk holds one volume: a folder with several is a set of another
  // kind (its volumes lying together), where no disk is to be named.
  int found = 0, volumes = 0;
  for (const DirEntry& entry : fs_.List(folder.empty() ? Text(".") : folder)) {
    if (entry.is_dir) continue;
    const Text name = WindowsUpperCase(entry.name);
    int number = 0;
    if (name == first) {
      number = 1;
    } else if (name.size() == stem.size() + 4 && name.starts_with(stem) && name[stem.size()] == '.') {
      for (size_t i = stem.size() + 1; i < name.size(); ++i) {
        number = name[i] >= '0' && name[i] <= '9' && number >= 0 ? number * 10 + (name[i] - '0') : -1;
      }
      if (number < 2) number = 0;
    }
    if (number > 0) {
      ++volumes;
      found = number;
    }
  }
  if (volumes != 1 || found == disk) return Text();
  const Text path = VolumePath(found);
  if (!IsExpectedVolume(path, static_cast<uint16_t>(found))) {
    LogLine(run_.host->Log(), kLogDiskOfAnotherSet, {path});
    return FillPlaceholders(kDiskNotOfThisSet, {SourceDrive(), FileNamePart(path)});
  }
  LogLine(run_.host->Log(), kLogOtherDiskOfThisSet, {path});
  return FillPlaceholders(kOtherDiskOfThisSet, {SourceDrive(), DiskName(found), std::to_string(disk)});
}

Text VolumeDialogue::DiskName(int disk) const {
  const Text file = FileNamePart(VolumePath(disk));
  if (list_ != nullptr && !list_->volumes.empty()) {
    return FillPlaceholders(kDiskNameOfCount, {std::to_string(disk), std::to_string(list_->volumes.size()), file});
  }
  return FillPlaceholders(kDiskName, {std::to_string(disk), file});
}

Text VolumeDialogue::SourceDrive() const {
  if (source_folder_.size() >= 2 && source_folder_[1] == ':') return source_folder_.substr(0, 2);
  return source_folder_;
}

}  // namespace qs
