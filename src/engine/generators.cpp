#include "engine/generators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "diagnostics/report.h"
#include "engine/block_state.h"
#include "engine/event_list.h"
#include "engine/grid_steps.h"
#include "globals/settings.h"
#include "numeric/curves.h"
#include "numeric/rounding.h"
#include "platform/memory.h"
#include "source/command_table.h"
#include "tempo/curve_type.h"
#include "tempo/tempo_map.h"

namespace velk::engine {
namespace {

constexpr float kSpanSlack = 5;      // beats a span may reach past the events left unwarned

// The whole part of |span|, as a count of events (huge spans are as good as endless).
uint64_t eventsIn(float span) {
  double n = std::trunc(std::fabs(static_cast<double>(span)));
  return n >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(n);
}

// Value k of event e: p2 its start, p3 its duration, p4..pN its values.
float pfieldOf(const Event& e, float k) {
  int n = static_cast<int>(k);
  if (n == 2) return e.start;
  if (n == 3) return e.duration;
  return e.values()[n - 4];
}

// The point between a and b that the curve of `s` reaches at the command's progress: in P2
// by its own beats or steps, later by the event's place among the events covered.
float curvePoint(BlockRun& run, const GeneratorRun& gen, const GenSegment& s, const Event* e,
                 float a, float b) {
  int type = static_cast<int>(s.curveType);
  bool beatRelated = type >= tempo::kBeatRelatedCurve;
  if (beatRelated) type -= tempo::kBeatRelatedCurve;
  if (run.iblock.pfield == 2) {
    // P2 measures its progress in beats already; a beat-related curve is its plain curve.
    if (gen.span < 0)
      return numeric::curveAtStep(static_cast<int64_t>(gen.step), static_cast<int64_t>(eventsIn(gen.span)),
                         type, a, b, s.curveParam);
    return numeric::curveAt(type, static_cast<float>(gen.elapsed), gen.span, a, b, s.curveParam);
  }
  if (!beatRelated)
    return numeric::curveAtStep(static_cast<int64_t>(gen.step), static_cast<int64_t>(gen.count), type, a, b,
                       s.curveParam);
  float t = e->beat - gen.firstBeat;
  char trace[128];  // a float's %f has at most 39 digits before its point
  int length = std::snprintf(trace, sizeof trace, "\ntime = %f", static_cast<double>(t));
  diagnostics::printTrace(run.reporter, std::string_view(trace, static_cast<size_t>(length)));
  return numeric::curveAt(type, t, gen.lastBeat - gen.firstBeat, a, b, s.curveParam);
}

// ms: a value of list A with the chance the curve from 1 to 0 gives, else one of list B.
float chooseBetweenSets(BlockRun& run, const GeneratorRun& gen, const GenSegment& s,
                        const Event* e) {
  float p = curvePoint(run, gen, s, e, 1, 0);
  float u = unitRandom(run.random);
  if (p >= u) return s.values[static_cast<size_t>(nextRandom(run.random) % s.counts[0])];
  return s.values[static_cast<size_t>(s.counts[0] + nextRandom(run.random) % s.counts[1])];
}

// os: the shape at the value's place in its period, between bounds that move straight from
// the first to the second over the span. The place is in beats from the command's first event
// for a span in beats, in events for a span in events; the span's progress is measured so too.
float oscillatorValue(const BlockRun& run, const GeneratorRun& gen, const GenSegment& s, const Event* e) {
  double offset = static_cast<double>(gen.step);
  double length = 0;
  if (run.iblock.pfield == 2) {
    if (gen.span > 0) offset = gen.elapsed;
    length = gen.span > 0 ? gen.span : static_cast<double>(eventsIn(gen.span)) - 1;
  } else if (gen.span > 0) {
    offset = static_cast<double>(e->beat) - gen.firstBeat;
    length = static_cast<double>(gen.lastBeat) - gen.firstBeat;
  } else {
    length = static_cast<double>(gen.count) - 1;
  }
  double w = numeric::periodicShape(s.shape, offset / s.period + s.phase, s.shapePower);
  double t = length > 0 ? std::min(offset / length, 1.0) : 0;
  double low = s.fromLow + (static_cast<double>(s.toLow) - s.fromLow) * t;
  double high = s.fromHigh + (static_cast<double>(s.toHigh) - s.fromHigh) * t;
  return static_cast<float>(low + (high - low) * w);
}

// The next value of the command from segment `index`, for event e (p3 and above; null in P2).
ErrorCode nextValue(BlockRun& run, GeneratorRun& gen, int index, const Event* e, float& v) {
  GenSegment& s = gen.segments[static_cast<size_t>(index)];
  RandomGenerator& random = run.random;
  switch (gen.kind) {
    case kRandomRange:
      v = randomInShapedRange(random, static_cast<int>(s.distribution), s.distParams, s.low, s.high);
      return kOk;
    case kRandomWalk:
      v = randomWalkStep(random, s.startPos, s.low, s.high, s.window);
      return kOk;
    case kMove: {
      float a = randomInShapedRange(random, static_cast<int>(s.fromDist), s.fromParams, s.fromLow, s.fromHigh);
      float b = randomInShapedRange(random, static_cast<int>(s.toDist), s.toParams, s.toLow, s.toHigh);
      v = curvePoint(run, gen, s, e, a, b);
      return kOk;
    }
    case kSequence: {
      int k = pickIndex(random, s.order, s.itemCount, gen.picks[static_cast<size_t>(index)]);
      v = s.values[static_cast<size_t>(k - 1)];
      return kOk;
    }
    case kEquation:
      return evaluateEquation(s, *e, v);
    case kMoveSets:
      v = chooseBetweenSets(run, gen, s, e);
      return kOk;
    case kOscillator:
      v = oscillatorValue(run, gen, s, e);
      return kOk;
    default:
      v = s.values[0];
      return kOk;
  }
}

// The segment of the next value. An se of one segment in an order that never draws takes
// no number for it either, so it leaves the random sequence of the other p-fields alone.
int chooseSegment(BlockRun& run, const GeneratorRun& gen) {
  if (gen.kind == kSequence && gen.segments.size() == 1 && gen.segments[0].order >= kOrderCycle) return 0;
  return weightedChoice(run.random, gen.shares.data(), static_cast<int>(gen.shares.size()));
}

ErrorCode runInP2(BlockRun& run, GeneratorRun& gen, StatementContext& statement) {
  if (gen.span < 0) {
    uint64_t n = eventsIn(gen.span);
    for (uint64_t i = 0; i < n; ++i) {
      ErrorCode code = generateP2Step(run, gen, statement);
      if (code > 0) return code;
      if (code < 0) break;
    }
    return kOk;
  }
  while (run.beatGrid ? !gridReaches(gen.elapsed, gen.span) : gen.span > gen.elapsed) {
    ErrorCode code = generateP2Step(run, gen, statement);
    if (code > 0) return code;
    if (code < 0) {
      statement.stopped = true;
      break;
    }
  }
  return kOk;
}

// One value of p3 and above into the event after the fill cursor.
ErrorCode deliverLater(BlockRun& run, StatementContext& statement, float v) {
  IBlockState& state = run.iblock;
  if (state.pfield == 3) {
    if (ErrorCode code = applyDurationCode(run, statement.fillCursor, v); code) return code;
    // The duration code is the value a fuse mark waited for; left set, the mark would be
    // taken for a second one at the next mark.
    state.fusePending = 0;
    if (state.loopOpen &&
        !appendLoopEntry(statement.loopList, static_cast<uint32_t>(state.fusePending), v))
      return kOutOfMemory;
  } else if (ErrorCode code = storeGeneratedValue(run, statement, v); code) {
    return code;
  }
  ++state.filledCount;
  return kOk;
}

ErrorCode runLater(BlockRun& run, GeneratorRun& gen, StatementContext& statement) {
  IBlockState& state = run.iblock;
  gen.count = coveredEvents(run, statement, gen.span, gen.firstBeat, gen.lastBeat);
  for (gen.step = 0; gen.step < gen.count; ++gen.step) {
    if (state.filledCount >= state.eventCount) {
      diagnostics::warnAtCursor(run.reporter, kWarnDataTruncated);
      statement.stopped = true;
      break;
    }
    int index = chooseSegment(run, gen);
    float v = 0;
    if (ErrorCode code = nextValue(run, gen, index, statement.fillCursor->next, v); code) return code;
    v = static_cast<float>(shapeValue(state, v));
    if (state.inputMode == source::kIn) v = numeric::nearestWhole(v);
    state.lastValue = v;
    if (ErrorCode code = deliverLater(run, statement, v); code) return code;
  }
  return kOk;
}

ErrorCode execute(BlockRun& run, StatementContext& statement, GeneratorRun& gen) {
  if (gen.kind == kSequence) gen.picks.resize(gen.segments.size());
  gen.shares = collectShares(gen.segments);
  if (gen.kind != kHold &&
      !sharesSumToOne(gen.shares.data(), static_cast<int>(gen.shares.size())))
    return kSharesNotOne;
  if (run.iblock.pfield == 2) return runInP2(run, gen, statement);
  return runLater(run, gen, statement);
}

}  // namespace

ErrorCode executeGenerator(BlockRun& run, StatementContext& statement, int kind,
                     std::vector<GenSegment>& segments, float span) {
  GeneratorRun gen;
  gen.kind = kind;
  gen.span = span;
  gen.segments = std::move(segments);
  ErrorCode code = kOk;
  if (!platform::withinMemory([&] { code = execute(run, statement, gen); })) return kOutOfMemory;
  return code;
}

ErrorCode generateP2Step(BlockRun& run, GeneratorRun& gen, StatementContext& statement) {
  IBlockState& state = run.iblock;
  if (limitReached(run)) {
    diagnostics::warnAtCursor(run.reporter, kWarnDataTruncated);
    statement.stopped = true;
    return kBlockFull;
  }
  int index = chooseSegment(run, gen);
  float v = 0;
  if (ErrorCode code = nextValue(run, gen, index, nullptr, v); code) return code;
  v = static_cast<float>(shapeValue(state, v));
  float magnitude = std::fabs(v);
  // A span in beats ends when its beats are made or when the block is full. A block of
  // events fills by its count whatever the values; a block in beats fills only by its beats,
  // so there a value that cannot add to them (0, or too small to change the sum) is refused,
  // as a plain value would be, before it makes events forever.
  bool stuck = state.eventCount == 0 && intervalStalls(run, magnitude);
  if (gen.span > 0 && stuck) return magnitude == 0 ? kZeroP2InBeats : intervalTooSmall(run, state.currentBeat);
  state.lastValue = v;
  bool grid = run.beatGrid;
  ErrorCode code = grid ? appendGridStep(run, v)
                        : appendSecondsStep(run, tempo::secondsForBeats(run.tempo, run.reporter, state.currentBeat, v), v);
  if (code) return code;
  if (state.loopOpen &&
      !appendLoopEntry(statement.loopList, static_cast<uint32_t>(state.fusePending), v))
    return kOutOfMemory;
  // Without -T the span's beats add up in single precision, as they always have.
  gen.elapsed = grid ? gen.elapsed + magnitude : static_cast<float>(static_cast<float>(gen.elapsed) + magnitude);
  ++gen.step;
  ++state.filledCount;
  return kOk;
}

double shapeValueFully(IBlockState& state, double v) {
  v = numeric::quantizeToGrid(v, state.quGrid, state.quStrength, state.quOffset);
  if (state.acMode == 0) return v;
  double s = state.acSum + v;
  if (state.acMode == kAccumulateLimit)
    s = std::min(std::max(s, static_cast<double>(state.acLow)), static_cast<double>(state.acHigh));
  else if (state.acMode != kAccumulateOn)
    s = numeric::foldIntoRange(s, state.acLow, state.acHigh, state.acMode == kAccumulateWrap);
  state.acSum = s;
  return s;
}

ErrorCode storeGeneratedValue(BlockRun& run, StatementContext& statement, float v) {
  IBlockState& state = run.iblock;
  float w = deviate(run.random, v, run.globals.randomDeviation + state.pfDeviation);
  w = roundSemitone(run, w);
  if (ErrorCode code = storeValue(run, statement.fillCursor, run.events, state.pfield, state.pfieldCount,
                    state.fusePending, state.currentEvent, w); code)
    return code;
  if (state.loopOpen &&
      !appendLoopEntry(statement.loopList, static_cast<uint32_t>(state.fusePending), v))
    return kOutOfMemory;
  return kOk;
}

ErrorCode evaluateEquation(const GenSegment& s, const Event& e, float& value) {
  // The bare reference (p4) is a first operand naming a p-field and no operations.
  float acc = s.firstIsPfield == 1 ? pfieldOf(e, s.firstOperand) : s.firstOperand;
  for (const ExOperation& op : s.operations) {
    float x = op.isPfield == 1 ? pfieldOf(e, op.operand) : op.operand;
    switch (static_cast<int>(op.opCode)) {
      case 0: acc = acc + x; break;
      case 1: acc = acc - x; break;
      case 2: acc = acc * x; break;
      case 3:
        if (x == 0) return kDivisionByPfieldZero;
        acc = acc / x;
        break;
      default: acc = numeric::floatRemainder(acc, x); break;
    }
  }
  value = s.resultKind == 1 ? static_cast<float>(numeric::nearestInteger(acc)) : acc;
  return kOk;
}

uint64_t coveredEvents(BlockRun& run, StatementContext& statement, float span,
                       float& firstBeat, float& lastBeat) {
  const IBlockState& state = run.iblock;
  if (span < 0) return eventsIn(span);
  // With no event left the count would start again at the first event: one step is enough
  // to find the block full and say so.
  if (state.filledCount >= state.eventCount) return 1;
  uint64_t n = countEventsInSpan(firstBeat, lastBeat, statement.fillCursor, run.events, span);
  if (span - kSpanSlack > lastBeat - firstBeat && !run.reporter.silent) {
    diagnostics::warnAtCursor(run.reporter, kWarnDurationAltered);
    diagnostics::printMessage(run.reporter, "Old duration = %f, New duration = %f\n",
                              {span, lastBeat - firstBeat});
  }
  return n;
}

}  // namespace velk::engine
