#pragma once
// The g-block command "te": a tempo change added to the tempo map.

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::tempo {

// Reads the arguments of "te", the cursor just after the name, and adds the segment.
// 0 or an ErrorCode.
ErrorCode parseTempoCommand(RunContext& run);

}  // namespace velk::tempo
