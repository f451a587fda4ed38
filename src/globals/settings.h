#pragma once
// The seed and setting commands rs, sr, rd, dv and pf, each with one parenthesised argument.
// Each parser starts just after the command name and ends just after the ")"; 0 or an
// ErrorCode.

#include <cstdint>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::globals {

// Settings that hold for the rest of the run once set.
struct GlobalSettings {
  uint64_t sampleRate = 44100;  // sample rate for "bn" output
  float randomDeviation = 0;    // deviation applied to every generated value (1 = 100%)
};

ErrorCode parseRs(RunContext& run);  // rs(0..65535): seeds the random generator
ErrorCode parseSr(RunContext& run);  // sr(unsigned): the sample rate
ErrorCode parseRd(RunContext& run);  // rd(0..100): randomDeviation, warning 26 above 1
// qu(grid [strength [offset]]): the statement's quantizing; qu(0) ends it.
ErrorCode parseQu(RunContext& run);
// ac(mode [low high] [init]): the statement's running sum (on, li, mi, wr); ac(of) ends it.
ErrorCode parseAc(RunContext& run);
ErrorCode parseDv(RunContext& run);  // dv(0..100): the statement's pfDeviation, warning 26 above 1
ErrorCode parsePf(RunContext& run);  // pf(real): the statement's pfFactor; refused in P2

}  // namespace velk::globals
