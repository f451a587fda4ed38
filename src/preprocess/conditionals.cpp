#include "preprocess/conditionals.h"

#include <cstring>

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "preprocess/preprocessor.h"
#include "source/comment_lexer.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::preprocess {
namespace {

// Expands the calls and the reference that may open the value of an #if.
ErrorCode expandIfValue(Preprocessor& run) {
  source::SourceCursor& cursor = run.cursor;
  // A macro whose text is itself a call is followed through to its end, as in any other line;
  // the nesting limit stops a macro that expands into itself.
  source::ExpansionNesting nesting;
  while (cursor.line[cursor.pos] == '$') {
    ++cursor.pos;
    ErrorCode code = expandMacroCall(run, cursor.line, cursor.pos, nullptr, nesting);
    if (code > 0) return code;
    source::skipSpaceInLine(cursor.line, cursor.pos);
  }
  if (cursor.line[cursor.pos] == '~') {
    ++cursor.pos;
    if (ErrorCode code = expandConstantRef(run, cursor.pos); code > 0) return code;
  }
  return kOk;
}

// Reads the lines of a false section up to the "#endif" that closes it, or with `toElse` up
// to its own "#else" too (the #if branch of a false condition). `outerDepth` is the ifDepth
// outside the section's #if.
ErrorCode skipFalseSection(Preprocessor& run, bool toElse, int outerDepth) {
  source::SourceCursor& cursor = run.cursor;
  ConditionalState& state = run.conditionals;
  run.cursor.skippingSection = true;
  source::CommentLexer comments;
  for (;;) {
    const char* at = cursor.line + cursor.pos;
    if (at[0] == '\0') {
      source::endCommentLine(comments);
      if (source::readLine(run.reader) != 0) {
        run.cursor.skippingSection = false;
        return unclosedIf(run, kSkippedToEnd);
      }
    } else if (source::inComment(comments) || source::isCommentStart(cursor.line, cursor.pos)) {
      cursor.pos += source::stepComment(comments, cursor.line, cursor.pos);
    } else if (std::strncmp(at, "#if(", 4) == 0) {
      ++state.ifDepth;
      cursor.pos += 4;
    } else if (std::strncmp(at, "#endif", 6) == 0) {
      cursor.pos += 6;
      if (--state.ifDepth == outerDepth) {
        run.cursor.skippingSection = false;
        if (!state.open.empty()) state.open.pop_back();
        return kOk;
      }
    } else if (std::strncmp(at, "#else", 5) == 0 && state.ifDepth == outerDepth + 1) {
      cursor.pos += 5;
      run.cursor.skippingSection = false;
      if (!toElse) return kSecondElse;
      state.open.back().elseRead = true;
      return kOk;
    } else {
      ++cursor.pos;
    }
  }
}

}  // namespace

// condition -> "if(" ( "$" call | "~" reference )? number ")"
ErrorCode readIfCondition(Preprocessor& run, float& value) {
  source::SourceCursor& cursor = run.cursor;
  if (std::strncmp(cursor.line + cursor.pos, "if(", 3) != 0) return kBadIf;
  cursor.pos += 3;
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (ErrorCode code = expandIfValue(run); code > 0) return code;
  if (!source::isDigit(cursor.line[cursor.pos])) return kBadIfValue;
  if (!source::scanFloat(value, cursor.line, cursor.pos)) return kBadIfValue;
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (cursor.line[cursor.pos] != ')') return kMissingIfParen;
  ++cursor.pos;
  return kOk;
}

ErrorCode startIf(Preprocessor& run) {
  ConditionalState& state = run.conditionals;
  float value = 0;
  if (ErrorCode code = readIfCondition(run, value); code > 0) return code;
  int outerDepth = state.ifDepth;
  ++state.ifDepth;
  state.open.push_back({run.cursor.lineNumber, false});
  if (value != 0) return kOk;
  return skipFalseSection(run, true, outerDepth);
}

ErrorCode elseIf(Preprocessor& run) {
  ConditionalState& state = run.conditionals;
  if (state.ifDepth < 1 || state.open.empty()) return kMismatchedElse;
  if (state.open.back().elseRead) return kSecondElse;
  state.open.back().elseRead = true;
  return skipFalseSection(run, false, state.ifDepth - 1);
}

ErrorCode endIf(Preprocessor& run) {
  if (run.conditionals.ifDepth < 1) return kMismatchedEndif;
  --run.conditionals.ifDepth;
  if (!run.conditionals.open.empty()) run.conditionals.open.pop_back();
  return kOk;
}

bool allIfsClosed(const Preprocessor& run) { return run.conditionals.ifDepth == 0; }

ErrorCode unclosedIf(Preprocessor& run, ErrorCode code) {
  const std::vector<OpenIf>& open = run.conditionals.open;
  if (!open.empty()) diagnostics::setHint(run.reporter, code, diagnostics::HintId::kHintIfWithoutEndif, {open.back().line});
  return code;
}

}  // namespace velk::preprocess
