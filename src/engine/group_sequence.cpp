#include "engine/group_sequence.h"

#include <vector>

#include "diagnostics/report.h"
#include "engine/block_state.h"
#include "engine/event_list.h"
#include "engine/generators.h"
#include "engine/numeric.h"
#include "numeric/rounding.h"
#include "platform/memory.h"
#include "source/command_table.h"

namespace velk::engine {
namespace {

// Stores the values of group `g` of segment `s`: the first into the next event, the others
// into copies of it that sound with it.
ErrorCode storeGroup(BlockRun& run, StatementContext& statement, const GenSegment& s, size_t g) {
  IBlockState& state = run.iblock;
  size_t first = static_cast<size_t>(s.groupStart[g]);
  size_t size = static_cast<size_t>(s.groupSize[g]);
  float v = 0;
  for (size_t j = 0; j < size; ++j) {
    // A fuse mark written before the command stays for the first value: it has already
    // counted the copy that value goes into.
    if (j >= 1) {
      state.fusePending = 1;
      ++state.eventCount;
      ++state.filledCount;
    }
    v = s.values[first + j];
    if (ErrorCode code = storeGeneratedValue(run, statement, v); code) return code;
  }
  state.lastValue = state.inputMode == source::kIn ? numeric::nearestWhole(v) : v;
  ++state.filledCount;
  return kOk;
}

ErrorCode execute(BlockRun& run, StatementContext& statement, const std::vector<GenSegment>& segments,
            float span) {
  IBlockState& state = run.iblock;
  std::vector<float> shares = collectShares(segments);
  std::vector<PickState> picks(segments.size());
  int count = static_cast<int>(shares.size());
  if (!sharesSumToOne(shares.data(), count)) return kSharesNotOne;
  float firstBeat = 0, lastBeat = 0;
  uint64_t n = coveredEvents(run, statement, span, firstBeat, lastBeat);
  for (uint64_t step = 0; step < n; ++step) {
    if (state.filledCount >= state.eventCount) {
      diagnostics::warnAtCursor(run.reporter, kWarnDataTruncated);
      statement.stopped = true;
      break;
    }
    size_t s = static_cast<size_t>(weightedChoice(run.random, shares.data(), count));
    const GenSegment& segment = segments[s];
    int k = pickIndex(run.random, segment.order, static_cast<int>(segment.groupStart.size()), picks[s]);
    if (ErrorCode code = storeGroup(run, statement, segment, static_cast<size_t>(k - 1)); code) return code;
  }
  return kOk;
}

}  // namespace

ErrorCode executeGroupSequence(BlockRun& run, StatementContext& statement,
                         const std::vector<GenSegment>& segments, float span) {
  ErrorCode code = kOk;
  if (!platform::withinMemory([&] { code = execute(run, statement, segments, span); })) return kOutOfMemory;
  return code;
}

}  // namespace velk::engine
