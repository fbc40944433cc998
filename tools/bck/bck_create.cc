#include "tools/bck/bck_commands.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/checksum_list.h"
#include "backup/volume_name.h"
#include "common/cp1252.h"
#include "common/fs.h"
#include "common/threads.h"
#include "tools/bck/archive_writer.h"

namespace qs::bck {
namespace {

int64_t ParseSize(const Text& text) {
  if (text.empty()) throw UsageError("empty volume size");
  int64_t v = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > (int64_t{1} << 40)) throw UsageError("volume size too large: " + text);
  }
  if (i == 0) throw UsageError("bad volume size: " + text);
  Text suffix = text.substr(i);
  if (suffix == "k" || suffix == "K") return v * 1024;
  if (suffix == "m" || suffix == "M") return v * 1024 * 1024;
  if (!suffix.empty()) throw UsageError("bad volume size: " + text);
  return v;
}

// A whole number from `low` to `high` given to `option`.
int ParseCount(const Text& option, const Text& text, int low, int high) {
  int v = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v <= high; ++i) v = v * 10 + (text[i] - '0');
  if (i == 0 || i != text.size() || v < low || v > high) {
    throw UsageError(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
                     text);
  }
  return v;
}

// A path as the machine's file system spells it, made absolute with links
// and "." / ".." resolved as far as it exists, in lower case (names that
// differ in case only name the same file on Windows and in the posix file
// layer), with "/" separators.
std::filesystem::path NativePath(const Text& path) {
#ifdef _WIN32
  return std::filesystem::path(ToWide(path));
#else
  return std::filesystem::path(ToUtf8(path));
#endif
}

std::string LowerKey(const std::filesystem::path& p) {
  std::u8string u8 = p.generic_u8string();
  std::string key(u8.begin(), u8.end());
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}

// The key of a native path; false in `resolved` when the path could not be
// resolved and was only made absolute.
std::string NativeKey(const std::filesystem::path& p, bool* resolved = nullptr) {
  std::error_code ec;
  std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
  if (resolved != nullptr) *resolved = !ec;
  if (ec) c = std::filesystem::absolute(p, ec).lexically_normal();
  std::string key = LowerKey(c);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string CanonicalKey(const Text& path) { return NativeKey(NativePath(path)); }

// CanonicalKey of many paths, most of them in a few folders: a name that is
// no link (or names nothing) has its folder's key, resolved once per folder,
// and its own name.
class Keys {
 public:
  // `absent`: nothing stands under the name (it need not be looked at).
  std::string Of(const Text& path, bool absent = false) {
    const std::filesystem::path p = NativePath(path);
    const std::filesystem::path name = p.filename();
    std::error_code ec;
    const std::filesystem::file_status st =
        absent ? std::filesystem::file_status(std::filesystem::file_type::not_found)
               : std::filesystem::symlink_status(p, ec);
    if ((ec && st.type() != std::filesystem::file_type::not_found) || std::filesystem::is_symlink(st) ||
        name.empty() || name == "." || name == "..") {
      return NativeKey(p);
    }
    std::filesystem::path parent = p.parent_path();
    if (parent.empty()) parent = ".";
    auto [at, fresh] = folders_.try_emplace(parent.native());
    if (fresh) at->second.key = NativeKey(parent, &at->second.resolved);
    if (!at->second.resolved) return NativeKey(p);
    const std::string& folder = at->second.key;
    return folder + (folder.back() == '/' ? "" : "/") + LowerKey(name);
  }

 private:
  struct Folder {
    std::string key;
    bool resolved = false;
  };
  std::map<std::filesystem::path::string_type, Folder> folders_;
};

bool Inside(const std::string& key, const std::string& folder_key) {
  return key.size() > folder_key.size() && key.compare(0, folder_key.size(), folder_key) == 0 &&
         (key[folder_key.size()] == '/' || folder_key.back() == '/');
}

// Whether the continuation volume `name` (VolumeName of `archive`) may
// stand beside the archive: its name is in the listing of the archive's
// folder, ignoring case. Every name may when the listing shows nothing (an
// empty folder, or one that cannot be read) or the archive's name could be
// a short alias of another. Looking once spares a look at each of the 998
// names.
class VolumesBeside {
 public:
  VolumesBeside(FileSystem& fs, const Text& archive) {
    const size_t cut = archive.find_last_of("\\/");
    // "C:\\" and "/" keep their separator.
    const Text folder = cut == Text::npos                        ? Text(".")
                        : cut == 0 || archive[cut - 1] == ':' ? archive.substr(0, cut + 1)
                                                                : archive.substr(0, cut);
    if (archive.find_first_of(":~", cut == Text::npos ? 0 : cut) != Text::npos) return;
    for (const DirEntry& e : fs.List(folder)) listed_.insert(WindowsUpperCase(e.name));
    all_ = listed_.empty();
  }
  bool MayStand(const Text& name) const {
    if (all_) return true;
    const size_t cut = name.find_last_of("\\/");
    return listed_.count(WindowsUpperCase(cut == Text::npos ? name : name.substr(cut + 1))) > 0;
  }

 private:
  bool all_ = true;
  std::set<Text> listed_;
};

struct CreateInputs {
  std::vector<Input> files;
  std::vector<Text> folders;  // the folders given, whose files were added
};

// Adds `path`, or every file below it when it is a folder (`is_dir`). False,
// with the reason said, for a name that Windows-1252 cannot hold.
bool AddInput(FileSystem& fs, Console& console, const Text& path, bool is_dir, CreateInputs* inputs) {
  if (is_dir) {
    inputs->folders.push_back(path);
    std::vector<DirEntry> entries = fs.List(path);
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& e : entries) {
      if (!e.name_fits) {
        console.Err("bck: " + JoinPath(path, e.name) +
                    ": the name holds characters that Windows-1252 cannot; rename it to archive it\n");
        return false;
      }
      if (!AddInput(fs, console, JoinPath(path, e.name), e.is_dir, inputs)) return false;
    }
    return true;
  }
  Input in;
  in.path = path;
  inputs->files.push_back(in);
  return true;
}

// What `bck create` is asked to do.
struct CreateJob {
  Text archive;
  std::vector<Text> given;  // the files and folders to archive, as named
  WriterOptions opt;
};

// Reads create's arguments; a UsageError for a wrong one.
CreateJob ReadCreateOptions(const std::vector<Text>& args) {
  CreateJob job;
  WriterOptions& opt = job.opt;
  opt.jobs = static_cast<int>(std::min(ProcessorCount(), 256u));
  Text value;
  for (const Text& a : args) {
    if (TakeOption(a, "--coding", &value)) {
      if (value == "ec2") opt.coding = Coding::kEc2;
      else if (value == "ecs") opt.coding = Coding::kEcs;
      else if (value == "stored") opt.coding = Coding::kEc2Stored;
      else throw UsageError("unknown coding: " + value);
    } else if (TakeOption(a, "--volume-size", &value)) {
      opt.volume_size = ParseSize(value);
      if (opt.volume_size < kMinVolumeSize) {
        throw UsageError("volume size must be at least " + std::to_string(kMinVolumeSize));
      }
    } else if (TakeOption(a, "--first-volume-size", &value)) {
      opt.first_volume_size = ParseSize(value);
      if (opt.first_volume_size < kMinVolumeSize) {
        throw UsageError("first volume size must be at least " + std::to_string(kMinVolumeSize));
      }
    } else if (TakeOption(a, "--title", &value)) {
      opt.title = value;
    } else if (TakeOption(a, "--jobs", &value)) {
      opt.jobs = ParseCount("--jobs", value, 1, 256);
    } else if (TakeOption(a, "--level", &value)) {
      opt.zlib_level = ParseCount("--level", value, 1, 12);
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      throw UsageError("unknown option: " + a);
    } else if (job.archive.empty()) {
      job.archive = a;
    } else {
      job.given.push_back(a);
    }
  }
  if (job.archive.empty() || job.given.empty()) throw UsageError("create needs an archive and files");
  if (opt.first_volume_size > 0 && opt.volume_size == 0) {
    throw UsageError("--first-volume-size needs --volume-size");
  }
  return job;
}

// Whether create may write `archive` from `inputs`: none of what it writes
// (the volumes and the checksum list) may be an input or lie inside a folder
// being archived, and the installation must be able to give every file its
// name. Says what is wrong and returns false otherwise; warns of inputs that
// are stored under one name.
bool CheckOutputsAgainstInputs(FileSystem& fs, Console& console, const Text& archive, const CreateInputs& inputs) {
  Keys keys;
  std::map<std::string, Text> outputs;
  outputs[keys.Of(archive)] = archive;
  const Text list_name = ChecksumListName(archive);
  outputs[keys.Of(list_name)] = list_name;
  const Text signature = ChecksumSignatureName(archive);
  outputs[keys.Of(signature)] = signature;
  std::set<Text> volumes;  // the continuation volumes' names
  const VolumesBeside beside(fs, archive);
  for (int n = 2; n <= 999; ++n) {
    Text name = VolumeName(archive, n);
    outputs[keys.Of(name, !beside.MayStand(name))] = name;
    volumes.insert(name);
  }
  for (const Text& folder : inputs.folders) {
    std::string key = CanonicalKey(folder);
    for (const auto& [out_key, out_name] : outputs) {
      if (out_key == key || Inside(out_key, key)) {
        console.Err("bck: " + out_name + " would be written inside " + folder +
                    ", which is being archived; write the archive elsewhere\n");
        return false;
      }
    }
  }
  // Outputs already there, which a hard link could make one of the inputs
  // (of the same size, then).
  struct Existing {
    std::filesystem::path native;
    Text name;
    uintmax_t size;
  };
  std::vector<Existing> existing;
  for (const auto& [key, name] : outputs) {
    if ((volumes.count(name) > 0 && !beside.MayStand(name)) || !fs.FileExists(name)) continue;
    std::error_code ec;
    const std::filesystem::path native = NativePath(name);
    const uintmax_t size = std::filesystem::file_size(native, ec);
    existing.push_back({native, name, ec ? static_cast<uintmax_t>(-1) : size});
  }
  // Names the installation could not give the files: each is named, and
  // nothing is written. The installation restores file names only, so two
  // inputs whose names Windows takes for one (they differ in case, or in
  // their folders only) would leave one file.
  std::vector<Text> refused;
  std::map<Text, std::pair<Text, Text>> installed;  // the restored name in Windows' upper case -> stored name, input
  for (const Input& in : inputs.files) {
    if (Text why = PathFault(in.path, true); !why.empty()) {
      refused.push_back(in.path + ": " + why);
      continue;
    }
    const Text name = StoredNameFor(in.path);
    auto [at, fresh] = installed.emplace(WindowsUpperCase(RestoredName(name)), std::make_pair(name, in.path));
    if (!fresh && at->second.first != name) {
      refused.push_back(at->second.second + " and " + in.path + " would both be installed as " + RestoredName(name) +
                        ", which Windows takes for one file");
    }
  }
  if (!refused.empty()) {
    for (const Text& r : refused) console.Err("bck: " + r + "\n");
    console.Err("bck: nothing was written; rename the files above\n");
    return false;
  }

  std::map<std::string, Text> stored;
  for (const Input& in : inputs.files) {
    auto it = outputs.find(keys.Of(in.path));
    if (it == outputs.end() && !existing.empty()) {
      const std::filesystem::path native = NativePath(in.path);
      std::error_code ec;
      const uintmax_t size = std::filesystem::file_size(native, ec);
      for (const Existing& out : existing) {
        if (it != outputs.end()) break;
        if (!ec && out.size != static_cast<uintmax_t>(-1) && out.size != size) continue;
        std::error_code same_ec;
        if (std::filesystem::equivalent(native, out.native, same_ec)) it = outputs.find(keys.Of(out.name));
      }
    }
    if (it != outputs.end()) {
      console.Err("bck: " + in.path + " is an input and would be overwritten by " + it->second +
                  "; write the archive elsewhere\n");
      return false;
    }
    Text name = StoredNameFor(in.path);
    auto [at, fresh] = stored.emplace(WindowsUpperCase(name), in.path);
    if (!fresh) {
      console.Err("bck: warning: " + at->second + " and " + in.path + " are both stored as " + name +
                  "; a restore keeps only the last\n");
    }
  }
  return true;
}

// Writes the archive's volumes, takes away those an earlier archive of the
// same name left beyond them, then writes the checksum list. The exit status.
int WriteArchiveAndList(FileSystem& fs, Console& console, const CreateJob& job, const CreateInputs& inputs) {
  const Text& archive = job.archive;
  const Text list_name = ChecksumListName(archive);
  fs.RemoveFile(list_name);  // an earlier archive's list no longer holds
  // Nor its signature: the new list is signed again, or not at all.
  const Text signature = ChecksumSignatureName(archive);
  const bool was_signed = fs.FileExists(signature);
  if (was_signed && !fs.RemoveFile(signature)) {
    console.Err("bck: cannot remove " + signature + ", the signature of an earlier list; remove it by hand\n");
    return kExitDamaged;
  }
  WriteSummary s;
  try {
    s = WriteArchive(fs, archive, inputs.files, job.opt);
  } catch (const ArchiveWriteError& e) {
    console.Err(Text("bck: ") + e.what() + "\n");
    return kExitDamaged;
  }
  // Continuation volumes of an earlier archive of the same name would be
  // taken for this one's.
  const VolumesBeside beside(fs, archive);
  for (int n = s.volumes + 1; n <= 999; ++n) {
    Text stale = VolumeName(archive, n);
    if (beside.MayStand(stale) && fs.FileExists(stale) && !fs.RemoveFile(stale)) {
      console.Err("bck: cannot remove " + stale + ", a volume of an earlier archive; remove it by hand\n");
      return kExitDamaged;
    }
  }

  ChecksumList list;
  for (int n = 1; n <= s.volumes; ++n) {
    Text name = n == 1 ? archive : VolumeName(archive, n);
    size_t cut = name.find_last_of("\\/:");
    list.volumes.push_back({cut == Text::npos ? name : name.substr(cut + 1), s.volume_digests[n - 1]});
  }
  for (size_t i = 0; i < s.entries.size(); ++i) list.entries.push_back({s.stored_names[i], s.entries[i]});
  std::string text = FormatChecksumList(list);
  OpenResult f = fs.Create(list_name);
  if (!f || !f->Write(text.data(), text.size()) || !f->Close()) {
    console.Err("bck: cannot write the checksum list " + list_name + "\n");
    return kExitDamaged;
  }
  console.Err("bck: " + std::to_string(inputs.files.size()) + " files, " + std::to_string(s.total_size) +
              " bytes, " + std::to_string(s.volumes) + " volume" + (s.volumes == 1 ? "" : "s") + "\n");
  if (was_signed) {
    console.Err("bck: the earlier list's signature " + signature +
                " was removed; sign the set again (scripts/sign.sh FOLDER)\n");
  }
  return kExitOk;
}

}  // namespace

int Create(FileSystem& fs, Console& console, const std::vector<Text>& args) {
  const CreateJob job = ReadCreateOptions(args);
  if (CanonicalKey(ChecksumListName(job.archive)) == CanonicalKey(job.archive)) {
    console.Err("bck: " + job.archive + ": the archive may not have the extension .SUM of its checksum list\n");
    return kExitDamaged;
  }
  CreateInputs inputs;
  for (const Text& a : job.given) {
    const bool is_file = fs.FileExists(a);
    if (!is_file && !fs.DirExists(a)) {
      console.Err("bck: cannot open " + a + ": no such file\n");
      return kExitDamaged;
    }
    if (!AddInput(fs, console, a, !is_file, &inputs)) return kExitDamaged;
  }
  if (!CheckOutputsAgainstInputs(fs, console, job.archive, inputs)) return kExitDamaged;
  return WriteArchiveAndList(fs, console, job, inputs);
}

}  // namespace qs::bck
