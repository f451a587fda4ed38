#pragma once
// The seed and setting commands rs, sr and rd, each with one parenthesised argument, and the
// argument readers of the i-block's setting commands dv and pf.

#include <cstdint>

#include "diagnostics/codes.h"

namespace velk::numeric {
struct RandomGenerator;
}
namespace velk::source {
struct LineReader;
}

namespace velk::globals {

// Settings that hold for the rest of the run once set.
struct GlobalSettings {
  uint64_t sampleRate = 44100;  // sample rate for "bn" output
  float randomDeviation = 0;    // deviation applied to every generated value (1 = 100%)
};

// Each parser starts just after the command name and ends just after the ")"; 0 or an ErrorCode.
ErrorCode parseRs(source::LineReader& reader, numeric::RandomGenerator& random);  // rs(0..65535): seeds the generator
ErrorCode parseSr(source::LineReader& reader, GlobalSettings& globals);  // sr(unsigned): the sample rate
ErrorCode parseRd(source::LineReader& reader, GlobalSettings& globals);  // rd(0..100): randomDeviation, warning 26 above 1

// The arguments the i-block's setting commands share, read as those above are.
// "(" real ")" into `value`; `formatError` when no number stands there.
ErrorCode parseFloatArgument(source::LineReader& reader, ErrorCode formatError, float& value);
// "(" 0..100 ")" into `value`: kBadDeviation outside that range, warning 26 above 1.
ErrorCode parseDeviationArgument(source::LineReader& reader, float& value);

}  // namespace velk::globals
