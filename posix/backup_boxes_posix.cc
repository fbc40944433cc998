// The archive component's boxes in native runs: the error goes to standard
// error, and a next-disk question is answered with Cancel.
#include <cstdio>

#include "assist/install.h"
#include "common/cp1252.h"

namespace qs {

namespace {

class StderrBoxes final : public bck::BackupBoxes {
 public:
  void ShowError(const Text& text) override { std::fprintf(stderr, "%s\n", ToUtf8(text).c_str()); }
  bool AskNextDisk(const Text&) override { return false; }
};

}  // namespace

std::unique_ptr<bck::BackupBoxes> NewBackupBoxes() { return std::make_unique<StderrBoxes>(); }

}  // namespace qs
