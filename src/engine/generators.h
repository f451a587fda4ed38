#pragma once
// The generator commands ra, rw, mo, se, ex, ms, ho and os: their parsed arguments turned into
// values and delivered to the block like plain values (P2 start intervals, P3 duration
// codes, p4..pN stored values).

#include <cstdint>
#include <vector>

#include "diagnostics/codes.h"
#include "engine/block_run.h"
#include "engine/block_state.h"
#include "engine/generator_records.h"
#include "engine/numeric.h"

namespace velk::engine {

struct Event;

// The working data of one run of a generator command.
struct GeneratorRun {
  int kind = 0;                               // the GeneratorKind
  float span = 0;                             // > 0 beats, < 0 minus a number of events
  std::vector<GenSegment> segments;   // the parsed arguments
  std::vector<float> shares;                  // each segment's share, in order
  std::vector<PickState> picks;               // se: selection state of each segment
  double elapsed = 0;                         // P2: beats made so far
  uint64_t step = 0;                          // P2: values made so far
  uint64_t count = 0;                         // p3 and above: events covered
  float firstBeat = 0, lastBeat = 0;          // p3 and above, span in beats: beats covered
};

// Makes the values of the generator command of `kind` from its parsed `segments` and `span`
// in the current statement (the segments are used up). 0, 42 (shares not adding up to 1),
// 32 (memory), 60 (ex division by a p-field holding 0), 72 (a P2 value of 0 in a span in
// beats) or 1000 (a P2 value too small to move a block in beats on, reported).
ErrorCode executeGenerator(BlockRun& run, StatementContext& statement, int kind,
                     std::vector<GenSegment>& segments, float span);

// Makes one P2 event from the next value of `gen`. 0, kBlockFull when the block was already full
// (warning 11, `stopped` set), or ErrorCode 32, 72 (a value of 0 in a span in beats) or 1000
// (after the kIntervalTooSmall message, for one too small to move a block in beats on).
ErrorCode generateP2Step(BlockRun& run, GeneratorRun& gen, StatementContext& statement);

// Deviates a generated value of p4..pN, rounds it to a semitone where the input mode asks,
// stores it into the event after the fill cursor (or a fused copy) and records it in an open
// loop. 0, or ErrorCode 32 when memory ran out.
// A value of the statement as its settings shape it before it is used: quantized by qu,
// then, with ac on, added to the running sum, which is the value.
// Without qu and ac, the common case, the value is left as it is without a call.
double shapeValueFully(IBlockState& state, double v);
inline double shapeValue(IBlockState& state, double v) {
  if (state.quGrid <= 0 && state.acMode == 0) return v;
  return shapeValueFully(state, v);
}

ErrorCode storeGeneratedValue(BlockRun& run, StatementContext& statement, float v);

// The value of ex segment `s` for event `e` (p2 its start, p3 its duration, pk its value k),
// operations strictly left to right. 0, or ErrorCode 60 for a division by 0.
ErrorCode evaluateEquation(const GenSegment& s, const Event& e, float& value);

// The events a p3-and-above span covers: the whole part of |span| for a span in events; for a
// span in beats (0 too) those from the fill cursor's successor within span beats of it, with
// firstBeat and lastBeat set, and warning 14 with the old and new duration when the span
// reaches more than 5 beats past the events left.
uint64_t coveredEvents(BlockRun& run, StatementContext& statement, float span,
                       float& firstBeat, float& lastBeat);

}  // namespace velk::engine
