#pragma once
// The records a parsed generator command hands to its execution: the segments of its argument
// list, the operations of an ex equation, and the state a statement's value producers share.
// The i-block parser fills them; the engine executes them.
//
// Every generator reads "(" span segment+ ")". The span is > 0 a number of beats, < 0 minus
// a number of events. Each segment but ho's opens with its share, the chance that it makes
// a value. The lists grow with the input: there is no cap on segments, values or groups.

#include <cstdint>
#include <vector>

#include "engine/event_list.h"

namespace velk::engine {

enum GeneratorKind : int {
  kRandomRange = 0,    // ra
  kRandomWalk = 1,     // rw
  kMove = 2,           // mo
  kSequence = 3,       // se
  kEquation = 4,       // ex
  kMoveSets = 5,       // ms
  kHold = 6,           // ho
  kGroupSequence = 7,  // s2
  kOscillator = 8,     // os
};

// One operation of an ex equation, applied to the value so far.
struct ExOperation {
  float opCode = 0;    // 0 "+", 1 "-", 2 "*", 3 "/", 4 "%"
  float isPfield = 0;  // 1 when the operand names a p-field
  float operand = 0;   // the p-field number or the number
};

// One parsed segment. Only the fields of its command are set.
struct GenSegment {
  float share = 0;         // chance of the segment (not used by ho)
  float distribution = 0;  // ra: distribution code 0..6, or a shaped one (ShapedDistribution)
  float distParams[2] = {0, 0};  // ra: the parameters of a shaped distribution
  float low = 0;           // ra, rw: the range, low <= high
  float high = 0;
  float window = 0;        // rw: window width 0..1
  float startPos = 0;      // rw: walk position 0..1, moving as the walk goes
  float curveType = 0;     // mo, ms: curve 0..5, plus 100 when beat-related
  float curveParam = 1;    // mo, ms: exponent of curve 3
  float fromDist = 0, fromLow = 0, fromHigh = 0;  // mo: the range the move starts in; os: the bounds
  float fromParams[2] = {0, 0};                   // mo: the parameters of fromDist when shaped
  float toDist = 0, toLow = 0, toHigh = 0;        // mo: the range the move ends in; os: the bounds
                                                  // at the span's end (the first ones when not given)
  float toParams[2] = {0, 0};                     // mo: the parameters of toDist when shaped
  int32_t shape = 0;       // os: the numeric::PeriodicShape
  float shapePower = 1;    // os: the exponent of the power shape
  float period = 1;        // os: beats for a span in beats, events for a span in events; > 0
  float phase = 0;         // os: added to the position in the period, in periods
  float lastIndex = 0;     // ex: 3 * operations + 2
  float firstIsPfield = 0; // ex: 1 when the first operand names a p-field
  float firstOperand = 0;  // ex: p-field number or number
  std::vector<ExOperation> operations;  // ex, in the order written
  int32_t resultKind = 0;  // ex: 0 float, 1 whole number
  std::vector<float> values;  // se: the set; ms: list A then list B; ho: the value; s2: groups
  int32_t itemCount = 0;      // se: number of values (s2 counts its groups by groupStart)
  int32_t order = 0;          // se, s2: 0 plain, 1 "*", 2 "x"; se also 3 "o", 4 "w" (PickOrder);
                              // 0 with a single value/group, but for 3 and 4
  int32_t counts[2] = {0, 0}; // ms: sizes of list A and list B
  std::vector<int32_t> groupStart;  // s2: index of each group's first value in `values`
  std::vector<int32_t> groupSize;   // s2: number of values of each group
};

// The state the value producers of one statement (plain values, generator commands) share
// while it is read.
struct StatementContext {
  engine::Event* fillCursor = nullptr;  // p3 and above: the next value goes to its successor
  engine::LoopList loopList;            // values recorded between "<" and ">"
  bool awaitingFirstValue = true;       // no plain value yet: operators are refused
  bool stopped = false;                 // the block is full: the rest is passed over
  uint64_t eventsAtStart = 0;           // eventCount when the statement began
};

// The share of every segment, in order.
inline std::vector<float> collectShares(const std::vector<GenSegment>& segments) {
  std::vector<float> shares;
  shares.reserve(segments.size());
  for (const GenSegment& s : segments) shares.push_back(s.share);
  return shares;
}

}  // namespace velk::engine
