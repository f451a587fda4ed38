#pragma once
// The Csound score writer: one "i" statement per event of an i-block.

#include <cstdint>
#include <vector>

#include "diagnostics/codes.h"
#include "output/field_format.h"

namespace velk::diagnostics {
struct Reporter;
}
namespace velk::engine {
struct EventList;
}
namespace velk::platform {
struct Stream;
}

namespace velk::output {

// What the statements of one i-block are written with, besides its events.
struct ScoreBlock {
  int32_t instrument = 0;            // the number after each "i"
  std::vector<FieldFormat> formats;  // p2..pN (at least three), as blockFormats gives them
  uint64_t sampleRate = 0;           // the g-block's sample rate, for "bn" fields
};

// Drops the rests of `list` (unlinking them; their storage stays with the list) and writes
// every remaining event as an "i" statement to `out`, each p-field formatted by its entry of
// block.formats, then "\n". Returns 0 when statements were written; kNothingWritten for an
// empty list, or when every event was a rest (the list is then left empty and the all-rests
// note goes to the reporter, unless -q).
ErrorCode writeScoreBlock(engine::EventList& list, const ScoreBlock& block, platform::Stream& out,
                          diagnostics::Reporter& reporter);

}  // namespace velk::output
