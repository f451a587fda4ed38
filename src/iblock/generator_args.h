#pragma once
// The command words of a statement that are neither input modes nor values: the setting
// commands and the generator commands, with the argument lists of the generators.
//
// Every generator reads "(" span segment+ ")". The span is > 0 a number of beats, < 0 minus
// a number of events. Each segment but ho's opens with its share, the chance that it makes
// a value. The lists grow with the input: there is no cap on segments, values or groups.

#include <cstdint>
#include <vector>

namespace velk {
struct RunContext;
}

namespace velk::iblock {

struct StatementContext;

// One operation of an ex equation, applied to the value so far.
struct ExOperation {
  float opCode = 0;    // 0 "+", 1 "-", 2 "*", 3 "/", 4 "%"
  float isPfield = 0;  // 1 when the operand names a p-field
  float operand = 0;   // the p-field number or the number
};

// One parsed segment. Only the fields of its command are set.
struct GenSegment {
  float share = 0;         // chance of the segment (not used by ho)
  float distribution = 0;  // ra: distribution code 0..6
  float low = 0;           // ra, rw: the range, low <= high
  float high = 0;
  float window = 0;        // rw: window width 0..1
  float startPos = 0;      // rw: walk position 0..1, moving as the walk goes
  float curveType = 0;     // mo, ms: curve 0..5, plus 100 when beat-related
  float curveParam = 1;    // mo, ms: exponent of curve 3
  float fromDist = 0, fromLow = 0, fromHigh = 0;  // mo: the range the move starts in
  float toDist = 0, toLow = 0, toHigh = 0;        // mo: the range the move ends in
  float lastIndex = 0;     // ex: 3 * operations + 2
  float firstIsPfield = 0; // ex: 1 when the first operand names a p-field
  float firstOperand = 0;  // ex: p-field number or number
  std::vector<ExOperation> operations;  // ex, in the order written
  int32_t resultKind = 0;  // ex: 0 float, 1 whole number
  std::vector<float> values;  // se: the set; ms: list A then list B; ho: the value; s2: groups
  int32_t itemCount = 0;      // se, s2: number of values
  int32_t order = 0;          // se, s2: 0 plain, 1 "*", 2 "x"; 0 with a single value/group
  int32_t counts[2] = {0, 0}; // ms: sizes of list A and list B
  std::vector<int32_t> groupStart;  // s2: index of each group's first value in `values`
  std::vector<int32_t> groupSize;   // s2: number of values of each group
};

// Runs the command whose word (CommandCode `code`) was just read, with the cursor after the
// word. 0 or an ErrorCode: 23 for a "#" word, which a statement may not hold.
int dispatchStatementCommand(RunContext& run, StatementContext& statement, int code);

// Reads "(" and the span: a number, "T" (the whole block) or "T*" factor; prints the value
// of a T unless silent. Empties `segments`. 0, or ErrorCode 36 (no "("), 40 or 53.
int parseSpan(RunContext& run, float& span, std::vector<GenSegment>& segments);

// The argument parsers: each reads the span and the segments through the closing ")",
// leaving the cursor after it. 0 or an ErrorCode; segments read before an error stay.
int parseRaArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseRwArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseMoArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseSeArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseExArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseMsArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseHoArgs(RunContext& run, std::vector<GenSegment>& segments, float& span);
int parseS2Args(RunContext& run, std::vector<GenSegment>& segments, float& span);

// The share of every segment, in order.
std::vector<float> collectShares(const std::vector<GenSegment>& segments);

}  // namespace velk::iblock
