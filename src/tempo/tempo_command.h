#pragma once
// The g-block command "te": a tempo change added to the tempo map.

#include "diagnostics/codes.h"

namespace velk::diagnostics {
struct Reporter;
}
namespace velk::source {
struct LineReader;
}

namespace velk::tempo {

struct TempoMap;

// Reads the arguments of "te", the cursor just after the name, and adds the segment.
// 0 or an ErrorCode.
ErrorCode parseTempoCommand(source::LineReader& reader, TempoMap& map, diagnostics::Reporter& reporter);

}  // namespace velk::tempo
