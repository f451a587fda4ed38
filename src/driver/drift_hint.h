#pragma once
// The drift hint: without -T each i-block times its beats at the tempo where each step
// begins, so under a changing tempo blocks written on one grid of beats drift apart. The run
// notes how far each block strays from the one beat grid and, at its end, names the blocks
// that drift while they sound together.

#include "driver/run_context.h"

namespace velk::driver {

// Before the writers: notes the drift of the block in run.events (numbered run.blockNumber)
// when the run has no -T and the tempo changes between its first and last beat.
void noteBlockDrift(DriftTally& tally, const RunContext& run);

// The hint at the end of the run, unless -s: written when two or more blocks that drift by a
// millisecond or more overlap in time. Nothing otherwise.
void printDriftHint(RunContext& run, const DriftTally& tally);

}  // namespace velk::driver
