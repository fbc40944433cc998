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

// The vendor's signature as the set check goes by it.
struct SignatureRule {
  SignatureVerifier* verifier = nullptr;  // null: signatures not looked at
  // setup.exe's own certificate: every list must be signed with it. Null:
  // setup.exe carries no signature (or it could not be read, which failed).
  const Certificate* required = nullptr;
  bool seen = false;    // a list carries a signature
  bool failed = false;  // a signature did not hold
};

// Why a list's signature does not hold, for a set that must be signed.
const char* SignatureFault(const bck::ListSignature& s, const Certificate& required) {
  using State = bck::ListSignature::State;
  switch (s.state) {
    case State::kUnsigned: return kListNotSigned;
    case State::kBroken: return kListSignatureBroken;
    case State::kNotChecked: return kSignatureNotChecked;
    case State::kHolds: break;
  }
  return s.signer.encoded == required.encoded ? nullptr : kListSignedByOther;
}

// Checks the archive `checked.path`; failures go into `failures`.
void CheckArchive(FileSystem& fs, bool required, ArchiveCheck& checked, std::vector<StepFailure>& failures,
                  SignatureRule& signature) {
  const Text& archive = checked.path;
  auto fail = [&failures](const Text& subject, const Text& error) {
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
  if (!fs.FileExists(list_name)) {
    if (signature.required != nullptr) {
      signature.failed = true;
      fail(list_name, Text(kSetSignatureFails) + kListMissing);
    }
    return;
  }
  std::string text;
  const bool read = bck::ReadSmallFile(fs, list_name, int64_t{64} << 20, &text);
  if (read && signature.verifier != nullptr) {
    const bck::ListSignature s =
        bck::CheckListSignature(fs, *signature.verifier, bck::ChecksumSignatureName(archive), text);
    signature.seen = signature.seen || s.state != bck::ListSignature::State::kUnsigned;
    if (signature.required != nullptr) {
      if (const char* fault = SignatureFault(s, *signature.required)) {
        signature.failed = true;
        fail(list_name, Text(kSetSignatureFails) + fault);
        return;
      }
    }
  }
  std::optional<bck::ChecksumList> list;
  if (read) list = bck::ParseChecksumList(text);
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

SetSigning ReadProgramSigning(FileSystem& fs, SignatureVerifier* verifier, const Text& program) {
  SetSigning signing;
  signing.verifier = verifier;
  signing.program = program;
  if (verifier == nullptr) return signing;
  signing.program_signature = CarriesProgramSignature(fs, program);
  if (signing.program_signature == ProgramSignature::kCarried) signing.signer = verifier->ProgramSigner(program);
  return signing;
}

SetCheck CheckInstallationSet(FileSystem& fs, const InstallValues& v, const SetSigning& signing) {
  SetCheck set;
  set.system.path = JoinPath(v.source_folder, TrimRightSpaces(v.system_name) + ".BCK");
  set.engine.path = JoinPath(v.source_folder, kEngineArchive);
  SignatureRule signature;
  signature.verifier = signing.verifier;
  const std::optional<Certificate>& own = signing.signer;
  if (signing.verifier != nullptr && signing.program_signature != ProgramSignature::kNone) {
    // A setup.exe that could not read itself does not know whether it is
    // signed: the set is refused as for a signature it cannot read.
    if (own) {
      signature.required = &*own;
    } else {
      signature.failed = true;
      set.failures.push_back(
          {InstallStep::kCheckSet, signing.program, Text(kSetSignatureFails) + kProgramSignatureUnread});
    }
  }
  CheckArchive(fs, true, set.system, set.failures, signature);
  CheckArchive(fs, EngineArchiveRequired(fs, v), set.engine, set.failures, signature);
  if (signing.verifier != nullptr && !signature.failed) {
    if (own) {
      if (!set.failures.empty()) return set;
      set.signature_note = FillPlaceholders(kLogSetSigned, {own->subject});
    } else {
      set.signature_note = signature.seen ? kLogSetSignatureNotChecked : kLogNothingSigned;
    }
  }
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
