#pragma once
// The include pre-pass: copies the input into the temporary file, replacing every
// `#include |name|` outside comments by the contents of the named file, recursively.

#include <cstdio>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::source {

inline constexpr int kMaxIncludeFiles = 12;     // files in one run, the main input included
inline constexpr int kMaxIncludeNameLength = 255;

// Copies `in` to `out` with its include files. `includeCount` counts every file copied and is
// never lowered. 0 on success, or kSelfReported after printing its message (too many files,
// no "|", a name too long, a file that cannot be opened).
ErrorCode copyWithIncludes(RunContext& run, FILE* in, FILE* out, int& includeCount);

}  // namespace velk::source
