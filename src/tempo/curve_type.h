#pragma once
// The curve letter of mo, ms and te: c, e, f, l, s, or v followed by an exponent, with an
// optional "*" that makes the curve beat-related.

#include "diagnostics/codes.h"

namespace velk::source {
struct SourceCursor;
}

namespace velk::tempo {

inline constexpr int kBeatRelatedCurve = 100;  // added to the type by a "*"

// Reads a curve letter at the cursor into `type` (0..5, plus 100 with "*") and `parameter`
// (the exponent of "v", else 1). A character that is no curve letter gives type 0 and is not
// consumed. ErrorCode 63 for "v" without an exponent above 0, 64 for a "*" not allowed here.
ErrorCode parseCurveType(source::SourceCursor& cursor, int& type, float& parameter, bool allowBeatRelated);

}  // namespace velk::tempo
