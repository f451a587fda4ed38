#pragma once
// The two read-time walks run by readLine over every line that is not a conditional line:
// they find macro calls ("$") and constant references ("~") outside comments and macro
// definitions and let the preprocessor rewrite the line in place, through the read hooks
// (source/read_hooks.h).

#include "diagnostics/codes.h"

namespace velk::source {

struct LineReader;

// Expands every macro call of the cursor's line from its read position on, tracking comments
// and open macro definitions across lines. Leaves pos at 0; 0 or an ErrorCode.
ErrorCode expandMacroCalls(LineReader& reader);

// Expands every constant reference of the line outside comments and definitions, starting
// from the comment state the line began with. Leaves pos at 0; 0 or an ErrorCode.
ErrorCode expandConstants(LineReader& reader);

}  // namespace velk::source
