#include "source/cursor.h"

#include <cstring>

#include "diagnostics/codes.h"
#include "run/run_context.h"
#include "source/expansion_hooks.h"

namespace velk::source {
namespace {

// Line feeds, carriage returns and byte 0xFF all read as spaces.
void blankLineEnds(char* line) {
  static constexpr char kBlanked[] = {'\n', '\r', static_cast<char>(0xFF), '\0'};
  for (char* c = line + std::strcspn(line, kBlanked); *c; c += std::strcspn(c, kBlanked)) *c = ' ';
}

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// `#if(`, `#else` and `#endif` lines belong to the conditionals; they are neither expanded nor
// copied to the expansions file. Returns 1 when the line was one of them, with `result` set.
bool handleConditionalLine(RunContext& run, ErrorCode& result) {
  SourceCursor& cursor = run.cursor;
  if (cursor.line[cursor.pos] != '#') return false;
  const char* after = cursor.line + cursor.pos + 1;
  if (startsWith(after, "if(")) {
    ++cursor.pos;
    ErrorCode code = run.hooks.startIf ? run.hooks.startIf(run) : kOk;
    result = code > 0 ? code : kOk;
    return true;
  }
  if (startsWith(after, "endif")) {
    cursor.pos += 6;
    result = run.hooks.endIf ? run.hooks.endIf(run) : kOk;
    return true;
  }
  if (startsWith(after, "else")) {
    cursor.pos += 5;
    ErrorCode code = run.hooks.elseIf ? run.hooks.elseIf(run) : kOk;
    result = code > 0 ? code : kOk;
    return true;
  }
  return false;
}

}  // namespace

void skipSpaceInLine(const char* line, int& pos) {
  while (isWhite(line[pos])) ++pos;
}

ErrorCode readLine(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  if (!cursor.stream || !std::fgets(cursor.line, kLineBufferSize, cursor.stream)) return kEndOfInput;
  ++cursor.lineNumber;
  if (run.scan.marksSet) {
    std::memset(run.scan.definitionMarks, 0, sizeof run.scan.definitionMarks);
    run.scan.marksSet = false;
  }
  blankLineEnds(cursor.line);
  cursor.pos = 0;
  if (cursor.skippingSection) return kOk;

  skipSpaceInLine(cursor.line, cursor.pos);
  ErrorCode result = kOk;
  if (handleConditionalLine(run, result)) return result;

  if (ErrorCode code = expandMacroCalls(run); code > 0) return code;
  if (ErrorCode code = expandConstants(run); code > 0) return code;
  if (run.settings.expansionEnabled && run.files.expansions.get()) {
    std::fputs(cursor.line, run.files.expansions.get());
    std::fputc('\n', run.files.expansions.get());
  }
  return kOk;
}

ErrorCode skipSpace(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  for (;;) {
    skipSpaceInLine(cursor.line, cursor.pos);
    if (cursor.line[cursor.pos] != '\0') return kOk;
    if (!cursor.stream || std::feof(cursor.stream)) return kEndOfInput;
    if (ErrorCode code = readLine(run); code != 0) return code;
  }
}

ErrorCode skipSeparator(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  if (ErrorCode code = skipSpace(run); code > 0) return code;
  int kind = 0;
  if (isCommentStart(cursor.line, cursor.pos, kind)) {
    if (ErrorCode code = skipComment(run, kind); code > 0) return code;
  }
  char c = cursor.line[cursor.pos];
  if (c == '/' || c == ',') ++cursor.pos;
  ErrorCode code = skipSpace(run);
  return code > 0 ? code : kOk;
}

bool isCommentStart(const char* line, int pos, int& kind) {
  if (line[pos] == ';') {
    kind = 0;
    return true;
  }
  if (line[pos] == '/' && line[pos + 1] == '*') {
    kind = 1;
    return true;
  }
  return false;
}

ErrorCode skipComment(RunContext& run, int kind) {
  SourceCursor& cursor = run.cursor;
  if (kind == 0) {
    while (cursor.line[cursor.pos] != '\0' && cursor.line[cursor.pos] != '\n') ++cursor.pos;
    return kOk;
  }
  cursor.pos += 2;
  int depth = 1;
  for (;;) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') {
      if (ErrorCode code = readLine(run); code != 0) return code;
      continue;
    }
    char next = cursor.line[cursor.pos + 1];
    if (c == '/' && next == '*') {
      cursor.pos += 2;
      ++depth;
    } else if (c == '*' && next == '/') {
      cursor.pos += 2;
      if (--depth == 0) return kOk;
    } else {
      ++cursor.pos;
    }
  }
}

ErrorCode expectOpenParen(RunContext& run) {
  ErrorCode code = skipSpace(run);
  if (code > 0) return code;
  return run.cursor.line[run.cursor.pos] == '(' ? kOk : kCharactersBeforeParen;
}

ErrorCode skipSpaceAndComment(RunContext& run) {
  SourceCursor& cursor = run.cursor;
  if (ErrorCode code = skipSpace(run); code > 0) return code;
  int kind = 0;
  if (isCommentStart(cursor.line, cursor.pos, kind)) {
    if (ErrorCode code = skipComment(run, kind); code > 0) return code;
  }
  ErrorCode code = skipSpace(run);
  return code > 0 ? code : kOk;
}

}  // namespace velk::source
