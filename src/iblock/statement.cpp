#include "iblock/statement.h"

#include <string>

#include "diagnostics/report.h"
#include "iblock/block_parser.h"
#include "iblock/generator_args.h"
#include "iblock/iblock.h"
#include "iblock/value_items.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::iblock {

bool looksLikeHeader(const char* text) {
  int pos = 0;
  if (text[pos] != 'i') return false;
  ++pos;
  source::skipSpaceInLine(text, pos);
  if (text[pos] == '-') ++pos;
  if (!source::isDigit(text[pos])) return false;
  while (source::isDigit(text[pos])) ++pos;
  source::skipSpaceInLine(text, pos);
  return text[pos] == '=';
}

namespace {


bool isStatementEnd(const char* line, int pos) { return line[pos] == '}' || isStatementStart(line, pos); }

// ( "(" name [digits | x] ")" )?
ErrorCode readOutputSpecifier(BlockParser& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  size_t entry = static_cast<size_t>(state.pfield - 2);
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  state.decimalPlaces[entry] = source::kDefaultDecimals;
  int format = source::kRe;
  if (cursor.line[cursor.pos] == '(') {
    ++cursor.pos;
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    if (!source::mayStartCommand(cursor.line, cursor.pos, source::kInSpecifier)) return kBadSpecifier;
    if (!recogniseAtCursor(run, format)) return kBadSpecifier;
    if (state.pfield <= 3 && format != source::kRe) return kTimesMustBeReal;
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    if (cursor.line[cursor.pos] != ')') return kMissingParen;
    ++cursor.pos;
  }
  state.outputFormat[entry] = format;
  source::skipSpaceInLine(cursor.line, cursor.pos);
  return kOk;
}

// The digits a line begins with when the word at `wordStart` follows them, as in "4 db 70",
// a statement whose "p" is missing; else an empty text.
std::string numberBeforeWord(const char* line, int wordStart) {
  int pos = 0;
  source::skipSpaceInLine(line, pos);
  int digits = pos;
  while (source::isDigit(line[pos])) ++pos;
  int end = pos;
  if (end == digits) return "";
  source::skipSpaceInLine(line, pos);
  return pos == wordStart && end < pos ? std::string(line + digits, end - digits) : "";
}

// An input mode that p2 or p3 cannot take: ErrorCode 21 or 26, with the hint of a missing
// "p" when the word follows a number at the start of its line.
ErrorCode refuseTimeMode(BlockParser& run, ErrorCode code, int wordStart) {
  std::string number = numberBeforeWord(run.cursor.line, wordStart);
  if (!number.empty()) diagnostics::setHint(run.reporter, code, diagnostics::HintId::kHintStatementWithoutP, {number});
  return code;
}

// A command word: an input mode, or a command for the dispatcher.
ErrorCode readCommandWord(BlockParser& run, StatementContext& statement) {
  IBlockState& state = run.iblock;
  int code = 0;
  const source::CommandWord* word = nullptr;
  int wordStart = run.cursor.pos;
  if (!recogniseAtCursor(run, code, &word)) {
    source::hintUnknownWord(run.reporter, run.cursor.line, wordStart, source::kInStatement, kInvalidCommand);
    return kInvalidCommand;
  }
  // "c#4": the "#" is read as a word of its own, which no statement takes.
  if (code == source::kMacro && state.inputMode == source::kNo)
    diagnostics::setHint(run.reporter, kBadValue, diagnostics::HintId::kHintSharpIsS);
  if (!word || word->role != source::CommandRole::InputMode) {
    ErrorCode result = dispatchStatementCommand(run, statement, code);
    if (result == kNoOpenParen || result == kCharactersBeforeParen)
      source::hintUnknownWord(run.reporter, run.cursor.line, wordStart, source::kInStatement, result);
    return result > 0 ? result : kOk;
  }
  bool realOrWhole = code == source::kIn || code == source::kRe;
  if (state.pfield == 3 && !realOrWhole) return refuseTimeMode(run, kBadP3Mode, wordStart);
  if (state.pfield == 2 && !realOrWhole && code != source::kRh) return refuseTimeMode(run, kBadP2Mode, wordStart);
  state.inputMode = code;
  if (code == source::kDb) state.decibelInput[state.pfield] = true;  // the picture's axis
  return kOk;
}

// Notes the line at the cursor when it reads as the header of a block.
void noteStrayHeader(BlockParser& run) {
  const source::SourceCursor& cursor = run.cursor;
  int pos = 0;
  source::skipSpaceInLine(cursor.line, pos);
  if (run.iblock.strayHeaderLine == 0 && looksLikeHeader(cursor.line + pos))
    run.iblock.strayHeaderLine = cursor.lineNumber;
}

// Passes over the text of a full block up to the next "p", the "}" or the end of input.
// With `leaveFirstP` it moves on from a "p" it starts on: the item read there made no
// progress, and stopping on it again would read the same item again and again.
ErrorCode passOver(BlockParser& run, bool leaveFirstP) {
  source::SourceCursor& cursor = run.cursor;
  bool first = true;
  noteStrayHeader(run);
  for (;; first = false) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') {
      ErrorCode code = source::readLine(run.reader);
      if (code < 0) return kOk;
      if (code > 0) return code;
      noteStrayHeader(run);
    } else if (source::isCommentStart(cursor.line, cursor.pos)) {
      if (source::skipComment(run.reader) != 0) return kOpenComment;
    } else if (c == '}' || (c == 'p' && !(first && leaveFirstP))) {
      return kOk;
    } else {
      ++cursor.pos;
    }
  }
}

// Where a pass-over ended: the item there is read once, and passing over moves on from it
// when that item left the cursor there.
struct ResumePoint {
  int64_t lineNumber = -1;
  int pos = -1;
  bool at(const source::SourceCursor& c) const { return c.lineNumber == lineNumber && c.pos == pos; }
};

// One item: command word, comment, loop bracket or value item.
ErrorCode readItem(BlockParser& run, StatementContext& statement) {
  source::SourceCursor& cursor = run.cursor;
  char c = cursor.line[cursor.pos];
  if (source::mayStartCommand(cursor.line, cursor.pos, source::kInStatement))
    return readCommandWord(run, statement);
  if (source::isCommentStart(cursor.line, cursor.pos))
    return source::skipComment(run.reader) != 0 ? kOpenComment : kOk;
  if (c == '<' || c == '>') {
    if (!applyLoopBracket(run, c)) return kBadLoop;
    ++cursor.pos;
    return kOk;
  }
  return readValueItem(run, statement);
}

// item* up to the next statement or the block's "}".
ErrorCode readItems(BlockParser& run, StatementContext& statement) {
  source::SourceCursor& cursor = run.cursor;
  ResumePoint resume;
  for (;;) {
    if (isStatementEnd(cursor.line, cursor.pos)) return kOk;
    if (statement.stopped) {
      if (ErrorCode code = passOver(run, resume.at(cursor)); code) return code;
      resume = ResumePoint{cursor.lineNumber, cursor.pos};
    }
    source::skipSpaceInLine(cursor.line, cursor.pos);
    if (cursor.line[cursor.pos] == '\0') {
      ErrorCode code = source::readLine(run.reader);
      if (code < 0) return endBeforeBrace(run);
      if (code > 0) return code;
      source::skipSpaceInLine(cursor.line, cursor.pos);
      continue;
    }
    if (isStatementEnd(cursor.line, cursor.pos)) return kOk;
    if (ErrorCode code = readItem(run, statement); code > 0) return code;
  }
}

// Blank check, end fill and the note on fused events.
ErrorCode closeStatement(BlockParser& run, StatementContext& statement) {
  IBlockState& state = run.iblock;
  if (!state.hasData) {
    diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgBlankPfield, {}, {state.pfield});
    return kSelfReported;
  }
  if (ErrorCode code = refuseWhatFollows(run); code) return code;
  if (ErrorCode code = fillToEnd(run, statement); code > 0) return code;
  if (state.pfield >= 3 && state.blockLength < 0 && state.eventCount != statement.eventsAtStart &&
      !run.reporter.quiet)
    diagnostics::printMessage(run.reporter, "\n\tP%d: Fused data changed \"events\" from %d to %d",
                              {state.pfield, statement.eventsAtStart, state.eventCount});
  engine::releaseLoopList(statement.loopList);
  return kOk;
}

}  // namespace

bool applyLoopBracket(BlockParser& run, char bracket) {
  IBlockState& state = run.iblock;
  if (bracket == '>') {
    if (!state.loopOpen) return false;
    state.loopOpen = false;
    return true;
  }
  if (state.loopOpen || state.fusePending != 0) return false;
  state.loopOpen = true;
  return true;
}

ErrorCode parsePfieldStatement(BlockParser& run) {
  // ( "(" specifier ")" )? item*
  IBlockState& state = run.iblock;
  if (ErrorCode code = readOutputSpecifier(run); code) return code;
  StatementContext statement;
  statement.fillCursor = run.events.last;
  statement.eventsAtStart = state.eventCount;
  if (state.pfield >= 3) state.currentEvent = run.events.last;
  if (ErrorCode code = readItems(run, statement); code) return code;
  return closeStatement(run, statement);
}

}  // namespace velk::iblock
