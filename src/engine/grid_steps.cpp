#include "engine/grid_steps.h"

#include <cmath>

#include "engine/block_state.h"
#include "engine/event_list.h"
#include "engine/numeric.h"
#include "engine/written_values.h"
#include "globals/settings.h"
#include "tempo/beat_grid.h"
#include "tempo/tempo_map.h"

namespace velk::engine {
namespace {

// Adds x to the position with Neumaier's compensation: the carry keeps what the sum's last
// bit cannot, so that a hundred thousand steps of .01 end on 1000 and not beside it.
void advancePosition(IBlockState& state, double x) {
  double sum = state.gridBeat + x;
  if (std::fabs(state.gridBeat) >= std::fabs(x))
    state.gridCarry += (state.gridBeat - sum) + x;
  else
    state.gridCarry += (x - sum) + state.gridBeat;
  state.gridBeat = sum;
  state.currentBeat = static_cast<float>(gridPosition(state));
}

// Appends the event through appendEvent and then sets its start from the list's exact clock,
// which moves on by the interval's exact length rather than by its single-precision one.
ErrorCode appendOnClock(BlockRun& run, float d, double length) {
  IBlockState& state = run.iblock;
  EventList& list = run.events;
  bool first = list.last == nullptr;
  bool fused = !first && state.fusePending != 0;
  float beat = static_cast<float>(gridPosition(state));
  if (ErrorCode code = appendEvent(run, list, state.pfieldCount, state.fusePending, d,
                                   state.startTime, beat);
      code)
    return code;
  if (first) {
    list.clockAdvance = length;
  } else if (fused) {
    list.clockAdvance = std::fmax(list.clockAdvance, length);
  } else {
    list.clock += list.clockAdvance;
    list.clockAdvance = length;
    list.last->start = static_cast<float>(list.clock);
  }
  return checkEventTimes(run, list.last->start, list.last->duration, 2);
}

}  // namespace

void startGridBlock(BlockRun& run) {
  IBlockState& state = run.iblock;
  state.gridBeat = state.startBeat;
  state.gridCarry = 0;
  state.currentBeat = state.startBeat;
  double start = tempo::secondsAtBeat(run.tempo, state.startBeat);
  state.startTime = static_cast<float>(start);
  run.events.clock = start;
  run.events.clockAdvance = 0;
  run.tempo.currentTempo = tempo::tempoAt(run.tempo, state.startBeat);
}

double gridPosition(const IBlockState& state) { return state.gridBeat + state.gridCarry; }

bool gridReaches(double position, double end) {
  // Lengths written as decimals (.01) have no exact binary value, so a position that should
  // land on the end may fall a hair short of it; that hair would make one more event.
  constexpr double kEndSlack = 1e-9;
  return position >= end - kEndSlack * std::fmax(1, std::fabs(end));
}

bool intervalStalls(const BlockRun& run, double beats) {
  const IBlockState& state = run.iblock;
  if (!run.beatGrid) {
    // Without -T every interval is single precision, so the narrowing is exact.
    float step = static_cast<float>(std::fabs(beats));
    return state.currentBeat + step == state.currentBeat;
  }
  double position = gridPosition(state);
  return position + std::fabs(beats) == position;
}

ErrorCode appendSecondsStep(BlockRun& run, float seconds, float beats) {
  IBlockState& state = run.iblock;
  float d = deviate(run.random, seconds, run.globals.randomDeviation + state.pfDeviation);
  if (ErrorCode code = appendEvent(run, run.events, state.pfieldCount, state.fusePending, d,
                                   state.startTime, state.currentBeat);
      code)
    return code;
  state.currentBeat += std::fabs(beats);
  return checkEventTimes(run, run.events.last->start, run.events.last->duration, 2);
}

ErrorCode appendGridStep(BlockRun& run, double beats) {
  IBlockState& state = run.iblock;
  double seconds = tempo::gridSecondsForBeats(run.tempo, run.reporter, gridPosition(state), beats);
  float deviation = run.globals.randomDeviation + state.pfDeviation;
  float d = deviate(run.random, static_cast<float>(seconds), deviation);
  // A deviated interval has no exact length; the clock then moves by the deviated one.
  double length = deviation == 0 ? std::fabs(seconds) : std::fabs(d);
  if (ErrorCode code = appendOnClock(run, d, length); code) return code;
  advancePosition(state, std::fabs(beats));
  return kOk;
}

}  // namespace velk::engine
