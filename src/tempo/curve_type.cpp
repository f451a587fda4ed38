/*
 * Turns an optional curve letter and star at the cursor into a type number and an exponent,
 * leaving the cursor after them and after the blanks between.
 */
#include "tempo/curve_type.h"

#include <cctype>

#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::tempo {

// curve -> ( c | e | f | l | s | v float )? "*"?
ErrorCode parseCurveType(source::SourceCursor& cursor, int& type, float& parameter, bool allowBeatRelated) {
  parameter = 1.0f;
  switch (std::tolower(static_cast<unsigned char>(cursor.line[cursor.pos]))) {
    case 'c': type = 5; ++cursor.pos; break;
    case 'e': type = 1; ++cursor.pos; break;
    case 'f': type = 0; ++cursor.pos; break;
    case 'l': type = 2; ++cursor.pos; break;
    case 's': type = 4; ++cursor.pos; break;
    case 'v': {
      type = 3;
      ++cursor.pos;
      float exponent = 0;
      if (!source::scanFloat(exponent, cursor.line, cursor.pos) || !(exponent > 0)) return kBadExponent;
      parameter = exponent;
      break;
    }
    default: type = 0; break;
  }
  // Blanks may stand before the star, and they are skipped even when no star follows.
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (cursor.line[cursor.pos] == '*') {
    if (!allowBeatRelated) return kBeatRelatedRefused;
    ++cursor.pos;
    // A star alone has already passed the default case, so "*" gives 100 and "l*" gives 102.
    type += kBeatRelatedCurve;
  }
  return kOk;
}

}  // namespace velk::tempo
