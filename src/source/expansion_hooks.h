#pragma once
// The two read-time walks run by readLine over every line that is not a conditional line:
// they find macro calls ("$") and constant references ("~") outside comments and macro
// definitions and let the preprocessor rewrite the line in place, through the read hooks
// (source/read_hooks.h).

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::source {

// Expands every macro call of the cursor's line from its read position on, tracking comments
// and open macro definitions across lines. Leaves pos at 0; 0 or an ErrorCode.
ErrorCode expandMacroCalls(RunContext& run);

// Expands every constant reference of the line outside comments and definitions, starting
// from the comment state the line began with. Leaves pos at 0; 0 or an ErrorCode.
ErrorCode expandConstants(RunContext& run);

}  // namespace velk::source
