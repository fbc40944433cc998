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

// The copy's data, block by block; on failure, which side failed and why.
enum class CopyFault { kNone, kRead, kWrite };

CopyFault CopyData(File& from, File& to, Status& why) {
  auto buffer = std::make_unique<char[]>(kCopyBufferSize);
  for (;;) {
    int64_t got = from.Read(buffer.get(), kCopyBufferSize, &why);
    if (got < 0) return CopyFault::kRead;
    if (got > 0) {
      why = to.Write(buffer.get(), static_cast<size_t>(got));
      if (!why) return CopyFault::kWrite;
    }
    if (got < static_cast<int64_t>(kCopyBufferSize)) return CopyFault::kNone;
  }
}

}  // namespace

CopyResult CopyFileKeepDate(FileSystem& fs, StepLog& log, const Text& name, const Text& fromDir, const Text& toDir) {
  // The message is the program's own text; the log and the result add the
  // system's reason (`why`, the failure of the call that met it).
  auto fail = [&log](const Text& message, const Status& why) {
    CopyResult failure{message, why};
    if (!why.text().empty()) log.Line(failure.Explained());
    return failure;
  };
  const Text target = InFolder(toDir, name);
  const Text source = InFolder(fromDir, name);
  const Text temporary = TemporaryName(target);

  const DosTime date = fs.FileAge(source);
  OpenResult from = fs.OpenRead(source, Share::kDenyWrite);
  if (!from) return fail(kCannotReadFile + source, from.status());
  OpenResult to = CreateFresh(fs, temporary);
  if (!to) return fail(kCannotCreateFile + target, to.status());

  Status why;
  CopyFault fault = CopyData(*from, *to, why);
  if (date != kNoDosTime) to->SetDosTime(date);  // a failed date is not a failed copy
  // On the disk before it takes its name: the installation's record counts
  // on what it copied after a power cut.
  if (fault == CopyFault::kNone) {
    why = to->Flush();
    if (!why) fault = CopyFault::kWrite;
  }
  if (Status closed = to->Close(); !closed && fault == CopyFault::kNone) {
    fault = CopyFault::kWrite;
    why = closed;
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
  if (Status moved = fs.ReplaceFile(temporary, target); !moved) {
    fs.RemoveFile(temporary);
    return fail(kCannotCreateFile + target, moved);
  }
  LogLine(log, kLogFileCopied, {source, target});
  return CopyResult{};
}

}  // namespace qs
