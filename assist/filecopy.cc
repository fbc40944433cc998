#include "assist/filecopy.h"

#include <memory>

#include "assist/texts.h"

namespace qs {

using namespace texts;

namespace {

// <dir>\<name>: "C:" and "C:\" both give "C:\<name>".
Text InFolder(const Text& dir, const Text& name) { return dir.empty() ? "\\" + name : JoinPath(dir, name); }

// The temporary copy beside the target; it replaces the target when complete.
Text TemporaryName(const Text& target) { return target + ".~cp"; }

enum class CopyFault { kNone, kRead, kWrite };

CopyFault CopyData(File& from, File& to) {
  auto buffer = std::make_unique<char[]>(kCopyBufferSize);
  for (;;) {
    int64_t got = from.Read(buffer.get(), kCopyBufferSize);
    if (got < 0) return CopyFault::kRead;
    if (got > 0 && to.Write(buffer.get(), static_cast<size_t>(got)) != static_cast<size_t>(got)) {
      return CopyFault::kWrite;
    }
    if (got < static_cast<int64_t>(kCopyBufferSize)) return CopyFault::kNone;
  }
}

}  // namespace

bool CopyFileKeepDate(Messages& messages, FileSystem& fs, const Text& name, const Text& fromDir,
                      const Text& toDir, Text* failure) {
  // The message is the program's own text; the log and `failure` add the
  // system's reason (`why`, taken right after the call that failed).
  auto fail = [&](const Text& message, const Text& why) {
    messages.ShowInformation(message);
    const Text explained = why.empty() ? message : message + " (" + why + ")";
    if (!why.empty()) messages.Log().Line(explained);
    if (failure != nullptr) *failure = explained;
    return false;
  };
  const Text target = InFolder(toDir, name);
  const Text source = InFolder(fromDir, name);
  const Text temporary = TemporaryName(target);

  const DosTime date = fs.FileAge(source);
  std::unique_ptr<File> from = fs.OpenRead(source, Share::kDenyWrite);
  if (!from) {
    return fail(kCannotReadFile + source, fs.LastErrorText());
  }
  std::unique_ptr<File> to = CreateFresh(fs, temporary);
  if (!to) return fail(kCannotCreateFile + target, fs.LastErrorText());

  CopyFault fault = CopyData(*from, *to);
  Text why = fault == CopyFault::kNone ? Text() : fs.LastErrorText();
  if (date != kNoDosTime) to->SetDosTime(date);  // a failed date is not a failed copy
  // On the disk before it takes its name: the installation's record counts
  // on what it copied after a power cut.
  if (fault == CopyFault::kNone && !to->Flush()) {
    fault = CopyFault::kWrite;
    why = fs.LastErrorText();
  }
  if (!to->Close() && fault == CopyFault::kNone) {
    fault = CopyFault::kWrite;
    why = fs.LastErrorText();
  }
  to.reset();
  from.reset();

  switch (fault) {
    case CopyFault::kRead:
      fs.RemoveFile(temporary);
      return fail(kCannotReadFile + source, why);
    case CopyFault::kWrite:
      fs.RemoveFile(temporary);
      return fail(kCannotWriteFile + target, why);
    case CopyFault::kNone:
      break;
  }
  if (!fs.ReplaceFile(temporary, target)) {
    why = fs.LastErrorText();
    fs.RemoveFile(temporary);
    return fail(kCannotCreateFile + target, why);
  }
  LogLine(messages.Log(), kLogFileCopied, {source, target});
  return true;
}

}  // namespace qs
