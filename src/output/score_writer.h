#pragma once
// The Csound score writer: one "i" statement per event of an i-block.

#include <cstdio>

namespace velk {
struct RunContext;
}
namespace velk::engine {
struct EventList;
}

namespace velk::output {

// Drops the rests of `list` (unlinking them) and writes every remaining event as an "i"
// statement to the score, each p-field formatted by its output specifier. Returns the
// number of events written (0 when all were rests).
int writeScoreBlock(RunContext& run, engine::EventList& list, int pfieldCount);

}  // namespace velk::output
