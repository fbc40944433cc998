// The version a Windows program declares in its version resource: the file
// version of its fixed part (VS_FIXEDFILEINFO), read from the program's bytes
// on any platform. Only reads; nothing is run or loaded.
#ifndef QS_ASSIST_FILE_VERSION_H_
#define QS_ASSIST_FILE_VERSION_H_

#include <string_view>

#include "common/fs.h"
#include "common/text.h"

namespace qs {

// "1.2.3.4" from the first version resource in `bytes` (the resource's
// "VS_VERSION_INFO" key followed by the fixed part's signature 0xFEEF04BD);
// empty when there is none, or when its version is 0.0.0.0.
Text FileVersionOf(std::string_view bytes);

// FileVersionOf the file at `path`; empty when it cannot be read or is larger
// than kMaxProgramSize.
Text ProgramFileVersion(FileSystem& fs, const Text& path);
inline constexpr int64_t kMaxProgramSize = int64_t{64} << 20;

}  // namespace qs

#endif  // QS_ASSIST_FILE_VERSION_H_
