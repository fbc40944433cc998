#include "assist/field_list_at_root.h"

#include <string>

#include "assist/filecopy.h"
#include "assist/install_log.h"
#include "assist/texts.h"

namespace qs {

using namespace texts;

namespace {

const char kFieldList[] = "campos.txt";

// A name in `dir` that nothing stands under yet: `name`, then `name (2)`...
Text FreeName(FileSystem& fs, const Text& dir, const Text& name) {
  Text candidate = JoinPath(dir, name);
  for (int n = 2; fs.NameTaken(candidate); ++n) {
    candidate = JoinPath(dir, name + " (" + std::to_string(n) + ")");
  }
  return candidate;
}

}  // namespace

Text FieldListAtRoot::Path() const { return root_ + kFieldList; }

bool FieldListAtRoot::Place(Journal& journal, const Text& source_folder) {
  const Text field_list = Path();
  if (fs_.FileExists(field_list) || fs_.IsLink(field_list)) {
    // The customer's own field list waits beside it until the tool is done.
    const Text aside = FreeName(fs_, root_, Text(kFieldList) + ".~setup");
    if (Status noted = journal.Note(Fact::kFieldListAside, aside); !noted) {
      run_.Fail(InstallStep::kOrderingTool, field_list, Explained(kJournalNotWritten, noted.text()));
      return false;
    }
    if (Status moved = fs_.ReplaceFile(field_list, aside); !moved) {
      run_.Fail(InstallStep::kOrderingTool, field_list, Explained(kFileInUse, moved.text()));
      return false;
    }
    aside_ = aside;
  }
  ours_ = true;
  if (Status noted = journal.Note(Fact::kOurFieldList); !noted) {
    run_.Fail(InstallStep::kOrderingTool, field_list, Explained(kJournalNotWritten, noted.text()));
    return false;
  }
  // The copy reports; the user is shown its failure here.
  if (const CopyResult copy = CopyFileKeepDate(fs_, run_.host->Log(), kFieldList, source_folder, root_); !copy) {
    run_.host->ShowInformation(copy.message);
    run_.Fail(InstallStep::kCopyFile, JoinPath(source_folder, kFieldList), copy.Explained());
    return false;
  }
  return true;
}

void FieldListAtRoot::PutBack() {
  // Once the lock went, what lies at the root may be another installation's.
  if ((!ours_ && aside_.empty()) || !Hold(false)) return;
  const Text field_list = Path();
  if (ours_ && fs_.FileExists(field_list)) fs_.RemoveFile(field_list);
  if (!aside_.empty() && PutBackFile(fs_, run_.host->Log(), aside_, field_list)) {
    aside_.clear();
    ours_ = false;
  }
}

void FieldListAtRoot::Finish() {
  PutBack();
  // The field list may have turned up at the root again meanwhile; it is
  // ours unless the customer had one there.
  const Text field_list = Path();
  if (aside_.empty() && ours_ && fs_.FileExists(field_list) && Hold(false)) fs_.RemoveFile(field_list);
  Release();
}

bool FieldListAtRoot::Hold(bool wait) {
  if (lock_ == nullptr) return true;
  bool told = false;
  for (uint32_t waited = 0;; waited += slice_ms_) {
    Text reason;
    switch (lock_->Take(kFieldListLockName, reason)) {
      case LockResult::kTaken: return true;
      case LockResult::kUnavailable:
        // Nothing tells whether another installation is at this step.
        if (wait) LogLine(run_.host->Log(), kLogLockUnavailable, {reason});
        return true;
      case LockResult::kHeldElsewhere: break;
    }
    if (!wait) return false;
    if (waited >= wait_ms_) {
      run_.Fail(InstallStep::kFieldListLock, Path(), kFieldListBusy);
      return false;
    }
    if (!told) {
      LogLine(run_.host->Log(), kLogWaitingForFieldList, {Path()});
      run_.host->ShowOccurrence(kWaitingForFieldList);
      told = true;
    }
    shell_.Wait(nullptr, slice_ms_);
    run_.host->ProcessMessages();
  }
}

void FieldListAtRoot::Release() {
  if (lock_ != nullptr) lock_->Release();
}

}  // namespace qs
