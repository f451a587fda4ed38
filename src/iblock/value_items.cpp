#include "iblock/value_items.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "engine/generators.h"
#include "engine/grid_steps.h"
#include "engine/numeric.h"
#include "iblock/block_parser.h"
#include "iblock/statement.h"
#include "iblock/value_syntax.h"
#include "source/command_table.h"
#include "source/comment_lexer.h"
#include "source/cursor.h"
#include "source/scanners.h"
#include "tempo/tempo_map.h"

namespace velk::iblock {
namespace {

// Sets `stopped` with the given warning: the block is full.
ErrorCode stopFull(BlockParser& run, StatementContext& statement, int warning) {
  diagnostics::warnAtCursor(run.reporter, warning);
  statement.stopped = true;
  return kOk;
}

// -T: a P2 start interval of `beats` on the one beat grid.
ErrorCode deliverGridInterval(BlockParser& run, double beats) {
  const IBlockState& state = run.iblock;
  if (state.eventCount == 0 && engine::intervalStalls(run.engine, beats))
    return beats == 0 ? kZeroInterval : engine::intervalTooSmall(run.engine, state.currentBeat);
  return engine::appendGridStep(run.engine, beats);
}

// A P2 start interval of `beats`: one event, and time moves on by its magnitude.
ErrorCode deliverInterval(BlockParser& run, float beats) {
  const IBlockState& state = run.iblock;
  float seconds = tempo::secondsForBeats(run.tempo, run.reporter, state.currentBeat, beats);
  // A block given in beats is full only once currentBeat reaches its end; an interval that
  // cannot move currentBeat on (0, or too small to change it) would make events forever.
  if (state.eventCount == 0) {
    if (seconds == 0) return kZeroInterval;
    if (engine::intervalStalls(run.engine, beats)) return engine::intervalTooSmall(run.engine, state.currentBeat);
  }
  return engine::appendSecondsStep(run.engine, seconds, beats);
}

// The value of p4..pN for the next event (or a fused copy of the current one).
ErrorCode deliverStored(BlockParser& run, StatementContext& statement, float value) {
  IBlockState& state = run.iblock;
  float w = engine::deviate(run.random, value, run.globals.randomDeviation + state.pfDeviation);
  w = engine::roundSemitone(run.engine, w);
  if (ErrorCode code = engine::storeValue(run.engine, statement.fillCursor, run.events, state.pfield, state.pfieldCount,
                            state.fusePending, state.currentEvent, w); code)
    return code;
  if (state.inputMode == source::kNo && value < 0)
    statement.fillCursor->duration = -statement.fillCursor->duration;
  return kOk;
}

// Repeats the previous value (or, in p4..pN, its fused group) once. `fromOperator` for "/"
// and "x", which also record the repeat in an open loop.
ErrorCode repeatOnce(BlockParser& run, StatementContext& statement, bool fromOperator) {
  IBlockState& state = run.iblock;
  uint64_t added = 0;
  if (state.pfield >= 4 && state.currentEvent != statement.fillCursor) {
    if (ErrorCode code = engine::copyEventGroup(run.engine, run.events, statement.fillCursor, state.currentEvent,
                                  state.pfield, state.pfieldCount, added); code)
      return code;
  } else if (ErrorCode code = deliverValue(run, statement, state.lastValue); code) {
    return code;
  }
  if (fromOperator && state.loopOpen && !engine::repeatLoopGroup(statement.loopList))
    return kLoopEntryRefused;
  state.filledCount += added + 1;
  state.eventCount += added;
  return kOk;
}

// ":" or "'": the next value sounds with the previous one.
ErrorCode readFuseMark(BlockParser& run) {
  IBlockState& state = run.iblock;
  int32_t before = state.fusePending;
  ++state.fusePending;
  // Only p4..pN insert an event for a fused value; in P3 (a duration code for an existing
  // event) counting one more event would make the statement run past the list's end.
  if (state.pfield >= 4) ++state.eventCount;
  ++run.cursor.pos;
  return before != 0 ? kMultipleFuse : kOk;
}

// "/" ("/" ...): the first separates, each further one repeats the last value once.
ErrorCode readSlashes(BlockParser& run, StatementContext& statement) {
  source::SourceCursor& cursor = run.cursor;
  ++cursor.pos;
  source::skipSpaceInLine(cursor.line, cursor.pos);
  // A "/" that opens a "/*" comment is no repeat.
  while (cursor.line[cursor.pos] == '/' && !source::isCommentStart(cursor.line, cursor.pos)) {
    if (engine::limitReached(run.engine)) return stopFull(run, statement, kWarnRepeatTruncated);
    ++cursor.pos;
    if (ErrorCode code = repeatOnce(run, statement, true); code) return code;
    source::skipSpaceInLine(cursor.line, cursor.pos);
  }
  return kOk;
}

// "x" n: the last value given n times in all; x0 until the block is full.
ErrorCode readRepeatCount(BlockParser& run, StatementContext& statement) {
  source::SourceCursor& cursor = run.cursor;
  if (!source::isDigit(cursor.line[cursor.pos + 1])) return kBadRepeatCount;
  ++cursor.pos;
  uint64_t n = 0;
  bool tooLarge = false;
  if (!source::scanULong(n, cursor.line, cursor.pos, &tooLarge))
    return tooLarge ? kNumberTooLarge : kBadRepeatCount;
  if (n == 1) return kOk;
  for (uint64_t done = 0; n == 0 || done < n - 1; ++done) {
    if (engine::limitReached(run.engine)) return stopFull(run, statement, kWarnRepeatTruncated);
    if (ErrorCode code = repeatOnce(run, statement, true); code) return code;
  }
  return kOk;
}

// Whether the "e" at `pos` follows a number's digits as an exponent would: "1e3", "2.5E-2".
bool isExponent(const char* line, int pos) {
  char c = line[pos];
  char next = line[pos + 1];
  bool signedDigit = (next == '+' || next == '-') && source::isDigit(line[pos + 2]);
  return (c == 'e' || c == 'E') && pos > 0 && (source::isDigit(line[pos - 1]) || line[pos - 1] == '.') &&
         (source::isDigit(next) || signedDigit);
}

// value: one plain value of the current input mode.
ErrorCode readPlainValue(BlockParser& run, StatementContext& statement) {
  IBlockState& state = run.iblock;
  if (!canStartValue(run, run.cursor.line[run.cursor.pos])) {
    if (looksLikeHeader(run.cursor.line + run.cursor.pos))
      diagnostics::setHint(run.reporter, kDataOutOfBounds, diagnostics::HintId::kHintBlockNotClosed,
                           {state.headerLine});
    else if (run.cursor.line[run.cursor.pos] == '[')
      diagnostics::setHint(run.reporter, kDataOutOfBounds, diagnostics::HintId::kHintRangeInGenerator);
    else if (isExponent(run.cursor.line, run.cursor.pos))
      diagnostics::setHint(run.reporter, kDataOutOfBounds, diagnostics::HintId::kHintNoExponent);
    else
      source::hintUnknownWord(run.reporter, run.cursor.line, run.cursor.pos, source::kInStatement, kDataOutOfBounds);
    return kDataOutOfBounds;
  }
  if (engine::limitReached(run.engine)) return stopFull(run, statement, kWarnValueNotAdded);
  statement.awaitingFirstValue = false;
  double value = 0;
  if (!parseExactValue(run, value)) return kBadValue;
  value = engine::shapeValue(state, value);
  state.lastValue = value;
  if (state.loopOpen &&
      !engine::appendLoopEntry(statement.loopList, static_cast<uint32_t>(state.fusePending), value))
    return kLoopEntryRefused;
  if (ErrorCode code = deliverValue(run, statement, value); code) return code;
  ++state.filledCount;
  return kOk;
}

// P2 fills a block in beats by repeating its last interval until the beat position reaches
// the block's end. An interval too small for the beats still to pass stops moving the position
// part way, where deliverInterval would refuse it, but only after making every event up to
// there (millions, for a short interval late in a long block). Adding the interval up first
// costs a fraction of that and refuses the block at once, at the beat where it would stop.
ErrorCode checkFillMovesOn(BlockParser& run) {
  const IBlockState& state = run.iblock;
  // -t traces every event made on the way, so there they are made as before.
  // Under -T positions are kept in double precision on the beat grid, where this single
  // precision sum would not say what the block does.
  if (state.pfield != 2 || state.eventCount != 0 || run.verboseTempo || run.beatGrid)
    return kOk;
  float step = std::fabs(state.lastValue);
  // The seconds of an interval come out as 0 (refused with the message for 0) only for a
  // value below the smallest normal number, as a tempo is at most 4000: left to the events.
  if (step < std::numeric_limits<float>::min()) return kOk;
  float end = state.blockLength + state.startBeat;
  for (float beat = state.currentBeat; beat < end; beat += step)
    if (beat + step == beat) return engine::intervalTooSmall(run.engine, beat);
  return kOk;
}

// Replays the loop from its first entry, cycling, until the block is full without cutting a
// fused group. In P3 a fused value makes no event of its own (see readFuseMark), so there the
// replay stops as soon as the block is full: going on would wrap round the list and apply a
// second duration code to its first events.
ErrorCode replayLoop(BlockParser& run, StatementContext& statement) {
  IBlockState& state = run.iblock;
  const std::vector<engine::LoopEntry>& entries = statement.loopList.entries;
  size_t i = 0;
  for (;;) {
    engine::LoopEntry entry = entries[i];
    state.fusePending = static_cast<int32_t>(entry.mark);
    if (entry.mark == 1 && state.pfield >= 4) ++state.eventCount;
    if (ErrorCode code = deliverValue(run, statement, entry.value); code) return code;
    ++state.filledCount;
    i = (i + 1) % entries.size();
    bool keepsGroup = entries[i].mark == 1 && state.pfield != 3;
    if (engine::limitReached(run.engine) && !keepsGroup) return kOk;
  }
}

}  // namespace

ErrorCode deliverValue(BlockParser& run, StatementContext& statement, double value) {
  IBlockState& state = run.iblock;
  if (state.pfield == 2 && run.beatGrid) return deliverGridInterval(run, value);
  // Without -T every value is single precision, so these narrowings are exact.
  if (state.pfield == 2) return deliverInterval(run, static_cast<float>(value));
  if (state.pfield == 3) {
    if (ErrorCode code = engine::applyDurationCode(run.engine, statement.fillCursor, static_cast<float>(value)); code)
      return code;
    // The duration code is the value the fuse mark waited for; without this a later mark
    // in the same statement would be taken for a second one.
    state.fusePending = 0;
    return kOk;
  }
  return deliverStored(run, statement, static_cast<float>(value));
}

ErrorCode readValueItem(BlockParser& run, StatementContext& statement) {
  char c = run.cursor.line[run.cursor.pos];
  bool isOperator = c == ',' || c == ':' || c == '\'' || c == '/' || c == 'x';
  if (!isOperator) return readPlainValue(run, statement);
  if (statement.awaitingFirstValue) return kInvalidCharacter;
  switch (c) {
    case ':':
    case '\'':
      return readFuseMark(run);
    case ',':
      ++run.cursor.pos;
      return kOk;
    case '/':
      return readSlashes(run, statement);
    default:
      return readRepeatCount(run, statement);
  }
}

ErrorCode fillToEnd(BlockParser& run, StatementContext& statement) {
  if (engine::limitReached(run.engine)) return kOk;
  if (!statement.loopList.entries.empty()) return replayLoop(run, statement);
  if (ErrorCode code = checkFillMovesOn(run); code) return code;
  while (!engine::limitReached(run.engine)) {
    if (ErrorCode code = repeatOnce(run, statement, false); code) return code;
  }
  return kOk;
}

}  // namespace velk::iblock
