#include "iblock/iblock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "engine/grid_steps.h"
#include "globals/global_block.h"
#include "iblock/block_parser.h"
#include "iblock/statement.h"
#include "platform/memory.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "source/scanners.h"
#include "tempo/tempo_map.h"

namespace velk::iblock {
namespace {


constexpr int kMinPfields = 3;
constexpr int kWarnPfields = 51;
constexpr float kWarnStart = 240;
constexpr float kWarnBeats = 600;
constexpr float kMaxBeats = 10000;


constexpr int kSeparatorsBetweenFields = 4;

ErrorCode skipSeparators(BlockParser& run) {
  for (int i = 0; i < kSeparatorsBetweenFields; ++i)
    if (ErrorCode code = source::skipSeparator(run.reader); code > 0) return code;
  return kOk;
}

// Passes over a skipped block's body through its "}" (outside comments) or the end of input.
ErrorCode skipBlockBody(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  for (;;) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') {
      ErrorCode code = source::readLine(run.reader);
      if (code < 0) return kBlockSkipped;
      if (code > 0) return code;
    } else if (source::isCommentStart(cursor.line, cursor.pos)) {
      ErrorCode code = source::skipComment(run.reader);
      if (code < 0) return kOpenComment;
      if (code > 0) return code;
    } else if (c == '}') {
      ++cursor.pos;
      return kBlockSkipped;
    } else {
      ++cursor.pos;
    }
  }
}

// "=" count: the p-fields of every event, and the per-p-field arrays.
ErrorCode readPfieldCount(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  if (cursor.line[cursor.pos] != '=') return kMissingEquals;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  int32_t count = 0;
  if (!source::scanInt16(count, cursor.line, cursor.pos)) return kBadPfieldCount;
  if (count < kMinPfields || count > kMaxPfields) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgBadPfieldCount, {}, {kMaxPfields});
    return kSelfReportedLine;
  }
  if (count >= kWarnPfields) diagnostics::warnAtCursor(run.reporter, kWarnManyPfields);
  state.pfieldCount = count;
  size_t entries = static_cast<size_t>(count - 1);
  bool assigned = platform::withinMemory([&] {
    state.outputFormat.assign(entries, source::kRe);
    state.decimalPlaces.assign(entries, source::kDefaultDecimals);
    state.tableSizeIndex.assign(entries, source::kDefaultTableIndex);
  });
  return assigned ? kOk : kOutOfMemory;
}

// The start in beats.
ErrorCode readStart(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  float start = 0;
  // A start of more digits than a float holds comes out infinite: no event could start there.
  if (!source::scanFloat(start, cursor.line, cursor.pos) || start < 0 || !std::isfinite(start)) return kBadStart;
  if (start > kWarnStart) diagnostics::warnAtCursor(run.reporter, kWarnLateStart);
  state.startTime = start;
  state.startBeat = start;
  return kOk;
}

// A header that asks for more events than the events of a block may take in memory is
// refused before the first one is made: filling them would take long and end out of memory
// anyway. The budget itself depends on the machine, so the message names what was asked.
ErrorCode checkEventBudget(BlockParser& run, uint64_t events) {
  size_t bytes = engine::eventBytes(run.iblock.pfieldCount);
  if (events <= run.events.byteLimit / bytes) return kOk;
  double mebibytes = std::ceil(static_cast<double>(events) * static_cast<double>(bytes) / 1048576.0);
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgEventBudget, diagnostics::echoedLater(run.cursor.lineNumber),
                             {std::to_string(events), std::to_string(static_cast<uint64_t>(mebibytes))});
  return kSelfReportedLine;
}

// The length: beats, or "-" and a number of events.
ErrorCode readLength(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  state.eventCount = 0;
  float beats = 0;
  char c = cursor.line[cursor.pos];
  if (c == '-') {
    ++cursor.pos;
    uint64_t events = 0;
    bool tooLarge = false;
    if (!source::scanULong(events, cursor.line, cursor.pos, &tooLarge))
      return tooLarge ? kNumberTooLarge : kBadEvents;
    if (ErrorCode code = checkEventBudget(run, events); code) return code;
    state.eventCount = events;
    state.blockLength = -static_cast<float>(events);
  } else if (source::isDigit(c) || c == '.' || c == '+') {
    if (!source::scanFloat(beats, cursor.line, cursor.pos) || beats < 0) return kBadBeats;
    state.blockLength = beats;
  } else {
    return c == '{' ? kLengthSkipped : kBadLength;
  }
  if (beats > kMaxBeats) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgMaximumBeats, diagnostics::echoedLater(cursor.lineNumber), {kMaxBeats});
    return kSelfReportedLine;
  }
  if (beats > kWarnBeats) diagnostics::warnAtCursor(run.reporter, kWarnLongBlock);
  return kOk;
}

// Whether statement p has been read, the one being closed (`closing`, 0 for none) included.
bool statementSeen(const IBlockState& state, int p, int closing) { return p == closing || state.seenPfields[p]; }

// The checks of a statement's number before anything of it is read; `closing` as above.
ErrorCode checkStatementNumber(const IBlockState& state, int32_t number, int closing) {
  if (number > state.pfieldCount) return kPfieldAboveCount;
  if (number < 2) return kBadPfield;
  if (number != 2 && !statementSeen(state, 2, closing)) return kP2First;
  if (statementSeen(state, number, closing)) return kDuplicatePfield;
  return kOk;
}

// "p" and its number at the cursor: the warning for a loop left open, then the number's
// checks. 0 with the cursor after the number, or the ErrorCode of a refused number.
ErrorCode readStatementNumber(BlockParser& run, int32_t& number, int closing) {
  source::SourceCursor& cursor = run.cursor;
  if (run.iblock.loopOpen) diagnostics::warnAtCursor(run.reporter, kWarnLoopTerminated);
  ++cursor.pos;
  if (!source::scanInt16(number, cursor.line, cursor.pos)) return kBadPfield;
  ErrorCode code = checkStatementNumber(run.iblock, number, closing);
  // A second p2 after a line that reads as a header is the next block's: this one lacks its "}".
  if (code == kDuplicatePfield && number == 2 && run.iblock.strayHeaderLine > 0)
    diagnostics::setHint(run.reporter, kDuplicatePfield, diagnostics::HintId::kHintSecondP2,
                         {run.iblock.headerLine, run.iblock.strayHeaderLine});
  return code;
}

// p n: checks the number, then reads the statement.
ErrorCode readStatement(BlockParser& run) {
  IBlockState& state = run.iblock;
  int32_t number = 0;
  if (ErrorCode code = readStatementNumber(run, number, 0); code) return code;
  state.pfield = number;
  resetStatementState(run);
  if (ErrorCode code = parsePfieldStatement(run); code > 0) return code;
  state.seenPfields[number] = true;
  if (number == 2) state.eventCount = state.filledCount;
  return kOk;
}

// One body-level command: only rd and rs may stand before the statements.
ErrorCode readBodyCommand(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  if (!source::mayStartCommand(cursor.line, cursor.pos, source::kInStatement)) return kInvalidCharacter;
  int code = 0;
  const source::CommandWord* word = nullptr;
  if (!recogniseAtCursor(run, code, &word)) return kInvalidCommand;
  // The commands allowed here (rd and rs) are g-block commands.
  if (word && (word->places & source::kInBlockBody)) return globals::runGlobalCommand(run.globalBlock, code);
  return kBadValue;
}

// (comment | rd | rs)* up to a statement, the block's "}" or the end of the line.
ErrorCode readBodyItems(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  for (;;) {
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    // The end of input and the "}" go back to the body loop, which reports them as a
    // missing "}" or missing statements rather than as a stray character.
    char c = cursor.line[cursor.pos];
    if (c == '\0' || c == '}' || isStatementStart(cursor.line, cursor.pos)) return kOk;
    if (source::isCommentStart(cursor.line, cursor.pos)) {
      if (source::skipComment(run.reader) != 0) return kOpenComment;
    } else {
      if (ErrorCode code = readBodyCommand(run); code > 0) return code;
      if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    }
    if (cursor.line[cursor.pos] == '\0') return kOk;
  }
}

bool allStatementsSeen(const IBlockState& state, int closing = 0) {
  for (int p = 2; p <= state.pfieldCount; ++p)
    if (!statementSeen(state, p, closing)) return false;
  return true;
}

// ErrorCode 71 at the block's "}", with the hint that names the p-fields without a statement;
// `closing` as for statementSeen.
ErrorCode skippedPfields(BlockParser& run, int closing = 0) {
  const IBlockState& state = run.iblock;
  std::string missing;
  for (int p = 2; p <= state.pfieldCount; ++p) {
    if (statementSeen(state, p, closing)) continue;
    if (!missing.empty()) missing += ", ";
    // Appended in two steps: g++ 12 at -O3 warns of an overlap that cannot happen in
    // "p" + std::to_string(p).
    missing += 'p';
    missing += std::to_string(p);
  }
  diagnostics::setHint(run.reporter, kSkippedPfields, diagnostics::HintId::kHintMissingPfields,
                       {state.headerLine, state.pfieldCount, missing});
  return kSkippedPfields;
}

// Entry p-2 of a per-p-field array, when the current p-field has one.
int32_t* entryFor(std::vector<int32_t>& array, const IBlockState& state) {
  int index = state.pfield - 2;
  if (index < 0 || index >= static_cast<int>(array.size())) return nullptr;
  return &array[index];
}

}  // namespace

ErrorCode refuseWhatFollows(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  const IBlockState& state = run.iblock;
  if (cursor.line[cursor.pos] == '}') return allStatementsSeen(state, state.pfield) ? kOk : skippedPfields(run, state.pfield);
  // Only a refused number is reported here, as the statement's own reading would report it.
  int32_t number = 0;
  int pos = cursor.pos + 1;
  if (source::scanInt16(number, cursor.line, pos) && checkStatementNumber(state, number, state.pfield) == kOk)
    return kOk;
  return readStatementNumber(run, number, state.pfield);
}

bool recogniseAtCursor(BlockParser& run, int& code, const source::CommandWord** word) {
  IBlockState& state = run.iblock;
  source::RecognisedCommand command;
  if (!source::recogniseCommand(command, run.cursor.line, run.cursor.pos)) return false;
  code = command.code;
  if (word) *word = command.word;
  if (code == source::kRe || code == source::kBn) {
    std::vector<int32_t>& array = code == source::kRe ? state.decimalPlaces : state.tableSizeIndex;
    if (int32_t* entry = entryFor(array, state)) *entry = command.suffix;
  } else if (code == source::kNo || code == source::kOp) {
    state.quarterTones = command.quarterTones;
  }
  return true;
}

ErrorCode parseIBlockHeader(BlockParser& run) {
  // "i" instrument "=" count start length "{"
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  char c = cursor.line[cursor.pos];
  if (c != '-' && !source::isDigit(c)) return kBadInstrument;
  if (!source::scanInt16(state.instrument, cursor.line, cursor.pos)) return kBadInstrument;
  if (state.instrument < 0) return skipBlockBody(run);
  if (ErrorCode code = readPfieldCount(run); code) return code;
  if (ErrorCode code = skipSeparators(run); code) return code;
  if (ErrorCode code = readStart(run); code) return code;
  if (ErrorCode code = skipSeparators(run); code) return code;
  if (ErrorCode code = readLength(run); code) return code;
  if (ErrorCode code = skipSeparators(run); code) return code;
  if (cursor.line[cursor.pos] != '{') return kMissingBrace;
  ++cursor.pos;
  return kOk;
}

ErrorCode parseIBlock(BlockParser& run) {
  // header (comment | rd | rs)* statement* "}"
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  std::fill(std::begin(state.seenPfields), std::end(state.seenPfields), false);
  std::fill(std::begin(state.clampWarned), std::end(state.clampWarned), false);
  std::fill(std::begin(state.decibelInput), std::end(state.decibelInput), false);
  // No statement is current until the first "p": the recogniser's suffix rules then have no
  // p-field to write into.
  state.pfield = 0;
  if (cursor.line[cursor.pos] == '\0') {
    ErrorCode code = source::readLine(run.reader);
    if (code != kOk) return code;
  }
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (cursor.line[cursor.pos] == '\0') return kEndOfInput;
  state.headerLine = cursor.lineNumber;
  state.strayHeaderLine = 0;
  ErrorCode code = parseIBlockHeader(run);
  if (code > 0) return code;
  if (code < 0) {
    diagnostics::warnAtCursor(run.reporter, kWarnBlockSkipped);
    return kBlockSkipped;
  }
  for (;;) {
    if (cursor.line[cursor.pos] == '\0') {
      code = source::readLine(run.reader);
      if (code < 0) return endBeforeBrace(run);
      if (code > 0) return code;
    }
    source::skipSpaceInLine(cursor.line, cursor.pos);
    char c = cursor.line[cursor.pos];
    if (c == '\0') continue;
    if (isStatementStart(cursor.line, cursor.pos)) {
      code = readStatement(run);
    } else if (c == '}') {
      if (!allStatementsSeen(state)) return skippedPfields(run);
      ++cursor.pos;
      return kOk;
    } else {
      code = readBodyItems(run);
    }
    if (code > 0) return code;
  }
}

ErrorCode endBeforeBrace(BlockParser& run) {
  diagnostics::setHint(run.reporter, kEndBeforeBrace, diagnostics::HintId::kHintBlockNotClosedAtEnd,
                       {run.iblock.headerLine});
  return kEndBeforeBrace;
}

void resetStatementState(BlockParser& run) {
  IBlockState& state = run.iblock;
  state.filledCount = 0;
  if (state.pfield == 2 && run.beatGrid) {
    engine::startGridBlock(run.engine);
  } else if (state.pfield == 2) {
    float tempo = tempo::tempoAt(run.tempo, state.startBeat);
    run.tempo.currentTempo = tempo;
    state.currentBeat = state.startBeat;
    state.startTime *= 60.0f / tempo;
  }
  state.inputMode = source::kRe;
  state.fusePending = 0;
  state.loopOpen = false;
  state.hasData = false;
  state.pfFactor = 1.0f;
  state.pfDeviation = 0.0f;
  state.quGrid = 0.0f;
  state.quStrength = 1.0f;
  state.quOffset = 0.0f;
  state.acMode = 0;
  state.acSum = 0;
  engine::clearFuseMarks(run.events);
}

}  // namespace velk::iblock
