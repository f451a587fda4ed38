#pragma once
// Reading one g-block: global commands, comments and white space up to the "i" of the next
// i-block.

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::globals {

// Reads a fresh line and then commands until the "i" that opens an i-block (0, the cursor on
// the "i"), the end of the input (kEndOfInput), or an ErrorCode.
ErrorCode readGlobalBlock(RunContext& run);

// Carries out the g-block command `code`, the cursor just after its name. 0 or an ErrorCode.
ErrorCode runGlobalCommand(RunContext& run, int code);

}  // namespace velk::globals
