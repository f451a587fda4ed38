#pragma once
// The generator command s2: choices among groups of values (chords), each group stored into
// one event and fused copies of it.

#include <vector>

#include "diagnostics/codes.h"
#include "engine/block_run.h"
#include "engine/generator_records.h"

namespace velk::engine {

// Stores one group chosen from the parsed s2 `segments` per event of its `span` in the
// current statement (p4 and above). 0, 42 (shares not adding up to 1) or 32 (memory).
ErrorCode executeGroupSequence(BlockRun& run, StatementContext& statement,
                         const std::vector<GenSegment>& segments, float span);

}  // namespace velk::engine
