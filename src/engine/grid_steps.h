#pragma once
// The P2 steps of a block: one event per start interval, and the beat position moving on by
// its beats. Without -T the position is currentBeat in single precision and an interval lasts
// the seconds the caller worked out. With the one beat grid (-T) the block's beat position
// and its clock are kept in double precision, and each start interval lasts the integral of
// 60 / tempo between its two ends, so that a beat sounds at the same second in every block
// and every layer.

#include "diagnostics/codes.h"
#include "engine/block_run.h"

namespace velk {
struct IBlockState;
}  // namespace velk

namespace velk::engine {

// Puts the grid position on the block's start beat and the block's start at the seconds the
// tempo curve takes from beat 0 to there (as startTime and as the event list's clock); the
// tempo there becomes currentTempo.
void startGridBlock(BlockRun& run);

// The grid position: the beat of the next P2 event.
double gridPosition(const IBlockState& state);

// -T: whether a grid position has reached `end` (beats), allowing for the rounding of decimal
// lengths: one within a billionth of a beat (of a beat per beat beyond 1) counts as there.
bool gridReaches(double position, double end);

// Whether a step of |beats| would leave the beat position where it is (0, or too small to
// move it): with -T the grid position, else currentBeat in single precision.
bool intervalStalls(const BlockRun& run, double beats);

// Without -T: appends the P2 event of a start interval of `seconds` (the length of `beats`,
// a rest when below 0) at currentBeat, with the random deviations; currentBeat then moves on
// by |beats|. 0, or ErrorCode 32 when memory ran out.
ErrorCode appendSecondsStep(BlockRun& run, float seconds, float beats);

// Appends the P2 event of a start interval of `beats` (a rest when below 0) at the grid
// position: it lasts the seconds from there to |beats| further on, with the random
// deviations; a fused event starts with the last one, any other one where the last one's
// interval ends, on the exact clock. The position then moves on by |beats|. 0, or ErrorCode
// 32 when memory ran out.
ErrorCode appendGridStep(BlockRun& run, double beats);

}  // namespace velk::engine
