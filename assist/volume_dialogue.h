// The volume dialogue of a restore: the disk prompts, the checks of each
// volume that comes in and what is in the drive when it is not the one asked
// for.
//
// Contract. One dialogue serves one installation run (`run`: its host asks
// and logs, its outcome takes the failures and the cancel) reading the set in
// `source_folder`. Between Begin and End it answers for one archive: its
// first volume and the checksum list the set check found for it.
// - OnNeedVolume(disk) returns true once the file of volume `disk` is there
//   and, with a checksum list, is that volume; a disk of another set or
//   another disk of this set is named and the disk asked for again. False:
//   the disk is not coming (the user cancelled at the prompt: the outcome
//   says so; nobody is asked: the volume is logged missing, or failed as
//   foreign).
// - A volume checked whole when it came in is held in memory (up to
//   kHeldInMemory bytes) and handed out once by OpenChecked, so that a disk
//   is read once.
// - NamesVolume names, once per archive, the volume a damaged entry came
//   from as damaged or of another set.
// Nothing here touches the target: the dialogue reads only the source.
#ifndef QS_ASSIST_VOLUME_DIALOGUE_H_
#define QS_ASSIST_VOLUME_DIALOGUE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "assist/set_check.h"
#include "assist/target_transaction.h"
#include "backup/restorer.h"
#include "common/fs.h"
#include "common/text.h"

namespace qs {

class VolumeDialogue {
 public:
  // `fs` and `run` must outlive the dialogue.
  VolumeDialogue(FileSystem& fs, InstallRun& run, Text source_folder)
      : fs_(fs), run_(run), source_folder_(std::move(source_folder)) {}

  // The archive whose volumes are asked for from now: its first volume and
  // its checksum list (which must outlive End).
  void Begin(const Text& archive, const ArchiveCheck& list);
  // No archive any more; a volume held in memory is dropped.
  void End();

  // The restorer's request for volume `disk`: true once it is in the drive.
  bool OnNeedVolume(uint16_t disk);
  // Volume `disk` as read when it was checked, once; null when it was not
  // held.
  std::unique_ptr<File> OpenChecked(uint16_t disk);
  // Whether `error` (an entry's or the archive's) is a volume's: with a
  // checksum list, a damaged or foreign entry names its volume, once.
  bool NamesVolume(const bck::RestoreError& error);
  // "Volume aberto: <volume> (<the kind of drive>)" into the log.
  void LogVolumeOpened(const Text& volume);
  // After the system archive's last volume: disk 1 (the first volume of
  // `system`) asked for until it is back. False when it is not coming.
  bool BringBackFirstDisk(const ArchiveCheck& system);

  // A disk's volume up to this size is read into memory to be checked.
  static constexpr int64_t kHeldInMemory = 16 << 20;

 private:
  // Asks for disk `disk` (its file `volume`); false when it is not coming.
  bool AskForDisk(int disk, const Text& volume);
  // Whether `volume` is volume `disk` by the checksum list (true without a
  // list, or when the set check found it already).
  bool IsExpectedVolume(const Text& volume, uint16_t disk);
  // The message for a disk in the drive that is not volume `disk`: the one
  // volume file of the archive that lies there, named as this set's disk or
  // as one of another set; empty when none or several lie there (a folder
  // with the volumes together holds no disk).
  Text OtherDiskInDrive(uint16_t disk);
  // "2 de 3 (DEMO.002)": volume `disk` of the archive.
  Text DiskName(int disk) const;
  // "A:", or the source folder when it is not on a drive letter.
  Text SourceDrive() const;
  // The file of volume `disk`.
  Text VolumePath(int disk) const;

  FileSystem& fs_;
  InstallRun& run_;
  const Text source_folder_;
  Text archive_;                          // its first volume; empty: none
  const ArchiveCheck* list_ = nullptr;    // its checksum list
  uint16_t reading_ = 1;                  // the volume the restore reads
  bool named_ = false;                    // a failure named a volume
  // The volume of the disk last checked whole (disk `held_disk_`, 0: none).
  std::string held_;
  uint16_t held_disk_ = 0;
};

}  // namespace qs

#endif  // QS_ASSIST_VOLUME_DIALOGUE_H_
