// The check of the installation set before anything on the target is
// touched: the system archive (all its volumes when they lie together; on
// floppies the first), the checksum lists that lie beside the archives, the
// database engine's archive, the vendor's signature over the set, and the
// free space on the target drive. It changes nothing; what it learns, the
// restore then goes by.
//
// A setup.exe that carries an Authenticode signature installs only a set
// that its vendor signed: every archive present has its checksum list, and
// every list a signature beside it (X.SUM.p7s) that holds for the list's
// bytes and was made with setup.exe's own certificate (compared as encoded
// bytes). The list read is the one whose signature was checked; the restore
// then checks the volumes and entries against it. An unsigned setup.exe
// installs as it finds the set, and the log says so.
#ifndef QS_ASSIST_SET_CHECK_H_
#define QS_ASSIST_SET_CHECK_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "assist/outcome.h"
#include "assist/values.h"
#include "backup/restorer.h"
#include "common/fs.h"
#include "common/signatures.h"
#include "common/text.h"

namespace qs {

// What the set check adds to the archives' decoded size before it compares
// with the target drive's free space: the record, the maintenance program,
// the folders, the temporary file of the entry being written.
inline constexpr int64_t kFreeSpaceMargin = 1024 * 1024;

// The database engine's archive, beside the system's.
inline constexpr char kEngineArchive[] = "fire2.BCK";

// What the set check learnt of one archive.
struct ArchiveCheck {
  Text path;             // its first volume
  bool present = false;  // the first volume lies in the set
  int64_t size = 0;      // the header's total of its files, as stored; 0 when absent
  // From its checksum list: each entry's and each volume's size and digest,
  // in order; empty without a list.
  std::vector<bck::EntryDigest> entries;
  std::vector<bck::EntryDigest> volumes;
  bool volumes_checked = false;  // every volume lay in the set and matched
};

struct SetCheck {
  ArchiveCheck system, engine;
  // The target drive's free space and what the archives need of it; -1: the
  // system cannot tell (the restore will), or not looked at.
  int64_t free_space = -1;
  int64_t needed = 0;
  // Each failure, in the order found; empty when the set is good.
  std::vector<StepFailure> failures;
  // The log's line about the set's signature (who signed it, or that it was
  // not checked); empty when the signatures were not looked at.
  Text signature_note;
};

// What the set check needs to judge the vendor's signature. Without a
// verifier the signatures are not looked at.
struct SetSigning {
  SignatureVerifier* verifier = nullptr;
  Text program;  // setup.exe's own file
  // What that file showed as the program started, and its signer.
  ProgramSignature program_signature = ProgramSignature::kNone;
  std::optional<Certificate> signer;
};

// Reads setup.exe's own signature, once, as the program starts: its file is
// at hand then, where later a floppy or a share may be gone. Nothing is read
// without a verifier.
SetSigning ReadProgramSigning(FileSystem& fs, SignatureVerifier* verifier, const Text& program);

// Checks the set in `values.source_folder` for the installation into
// `values.target_folder`. An engine archive that is missing is a failure
// only when the set shows it had one (its checksum list lies there) or the
// installation being replaced has the engine's files. The free space is
// looked at only when the archives are good.
SetCheck CheckInstallationSet(FileSystem& fs, const InstallValues& values, const SetSigning& signing = {});

// Whether the drive holds disk 1 of a set on floppies again: the first
// volume of `system` (as the set check found it) lies there, of the size its
// checksum list gives. What disk 1 alone holds (the engine's archive and its
// list, the field list, setup.exe) is looked for only then.
bool FirstDiskInDrive(FileSystem& fs, const ArchiveCheck& system);

}  // namespace qs

#endif  // QS_ASSIST_SET_CHECK_H_
