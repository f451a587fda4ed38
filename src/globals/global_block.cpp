#include "globals/global_block.h"

#include <cstdio>
#include <cstring>

#include "diagnostics/codes.h"
#include "globals/settings.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "tempo/tempo_command.h"
#include "tempo/tempo_map.h"

namespace velk::globals {
namespace {

// ">": the rest of the line goes to the score as it stands, after a line feed.
ErrorCode passThrough(GlobalBlockRun& run) {
  source::SourceCursor& cursor = run.cursor;
  if (!run.midiOutput) {
    platform::putChar(run.output, '\n');
    platform::putText(run.output, cursor.line + cursor.pos);
  }
  cursor.pos += static_cast<int>(std::strlen(cursor.line + cursor.pos));
  return kOk;
}

// ErrorCode 22 at a word no g-block command is, with the hint of the commands nearest to it.
ErrorCode unknownWord(GlobalBlockRun& run, int wordStart) {
  const char* at = run.cursor.line + wordStart;
  if (at[0] == 'I' && (source::isDigit(at[1]) || at[1] == '-' || at[1] == ' '))
    diagnostics::setHint(run.reporter, kInvalidGlobalCommand, diagnostics::HintId::kHintSmallI);
  else
    source::hintUnknownWord(run.reporter, run.cursor.line, wordStart, source::kInGlobalBlock, kInvalidGlobalCommand);
  return kInvalidGlobalCommand;
}

// Commands at the start of a line or right after another command. Returns 0 when the line
// holds no further command here (the cursor on what follows), or an ErrorCode.
ErrorCode readCommands(GlobalBlockRun& run) {
  source::SourceCursor& cursor = run.cursor;
  for (;;) {
    if (cursor.line[cursor.pos] == '\0') return kOk;
    source::skipSpaceInLine(cursor.line, cursor.pos);
    if (!source::mayStartCommand(cursor.line, cursor.pos, source::kInGlobalBlock)) return kOk;
    source::RecognisedCommand command;
    int wordStart = cursor.pos;
    if (!source::recogniseCommand(command, cursor.line, cursor.pos)) return unknownWord(run, wordStart);
    if (ErrorCode result = runGlobalCommand(run, command.code); result > 0) {
      if (result == kCharactersBeforeParen)
        source::hintUnknownWord(run.reporter, cursor.line, wordStart, source::kInGlobalBlock, result);
      return result;
    }
  }
}

// Between commands only white space, comments, the end of the line or an i-block's "i" may
// follow. Returns 1 at the "i", 0 at the end of the line, or an ErrorCode.
ErrorCode readUntilIBlock(GlobalBlockRun& run) {
  source::SourceCursor& cursor = run.cursor;
  for (;;) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') return kOk;
    if (c == 'i') return kFoundIBlock;
    if (source::isWhite(c)) {
      source::skipSpaceInLine(cursor.line, cursor.pos);
    } else if (source::isCommentStart(cursor.line, cursor.pos)) {
      if (source::skipComment(run.reader) != 0) return kUnclosedComment;
    } else {
      return unknownWord(run, cursor.pos);
    }
  }
}

}  // namespace

// g-block -> { command* ( comment | space )* } up to "i"
ErrorCode readGlobalBlock(GlobalBlockRun& run) {
  if (ErrorCode code = source::readLine(run.reader); code != 0) return code;
  for (;;) {
    if (ErrorCode code = readCommands(run); code > 0) return code;
    ErrorCode state = readUntilIBlock(run);
    if (state > 0) return state;
    if (state == kFoundIBlock) {
      if (run.verboseTempo) tempo::dumpTempoMap(run.tempo, run.reporter);
      return kOk;
    }
    if (ErrorCode code = source::readLine(run.reader); code != 0) return code;
  }
}

ErrorCode runGlobalCommand(GlobalBlockRun& run, int code) {
  switch (code) {
    case source::kTe:
      return tempo::parseTempoCommand(run.reader, run.tempo, run.reporter);
    case source::kRd:
      return parseRd(run.reader, run.globals);
    case source::kRs:
      return parseRs(run.reader, run.random);
    case source::kSr:
      return parseSr(run.reader, run.globals);
    case source::kPassThrough:
      return passThrough(run);
    case source::kConst:
      return preprocess::defineConstant(run.preprocessor);
    case source::kMacro:
      return preprocess::macroCommand(run.preprocessor);
    default:
      return kInvalidGlobalData;
  }
}

}  // namespace velk::globals
