// What the tests of the installed-files list, the uninstall plan and the
// Uninstall entry share: a date of writing, a list made of given files, and
// a list read back that must have parsed.
#ifndef QS_TESTS_FILE_LIST_SUPPORT_H_
#define QS_TESTS_FILE_LIST_SUPPORT_H_

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "assist/installed_files.h"
#include "common/dostime.h"

namespace qs {

inline const DosTime kWritten = PackDosTime({2026, 3, 14, 15, 9, 26});

inline FileList ListOf(const std::vector<InstalledFile>& files) {
  FileList list;
  for (const auto& f : files) list.Add(f);
  return list;
}

inline FileList Parsed(const std::variant<FileList, FileListError>& result) {
  if (const auto* error = std::get_if<FileListError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<FileList>(result);
}

}  // namespace qs

#endif  // QS_TESTS_FILE_LIST_SUPPORT_H_
