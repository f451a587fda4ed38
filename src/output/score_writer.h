#pragma once
// The Csound score writer: one "i" statement per event of an i-block.

#include <cstdio>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}
namespace velk::engine {
struct EventList;
}

namespace velk::output {

// Drops the rests of `list` (unlinking them; their storage stays with the list) and writes
// every remaining event as an "i" statement to run.files.output, each p-field formatted by
// its output specifier in run.iblock, then "\n". Returns 0 when statements were written;
// kNothingWritten for an empty list, or when every event was a rest (the list is then left
// empty and the all-rests note is printed).
ErrorCode writeScoreBlock(RunContext& run, engine::EventList& list, int pfieldCount);

}  // namespace velk::output
