#include "source/cursor.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "source/expansion_budget.h"
#include "source/expansion_hooks.h"

namespace velk::source {
namespace {

// Line feeds, carriage returns and byte 0xFF all read as spaces.
void blankLineEnds(char* line, size_t length) {
  for (char* c = line; c != line + length; ++c)
    if (*c == '\n' || *c == '\r' || *c == static_cast<char>(0xFF)) *c = ' ';
}

bool startsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// A conditional line's word after the "#", how far the cursor moves before its hook runs
// (the #if hook reads "if(" itself), and the hook.
struct ConditionalWord {
  const char* word;
  int advance;
  ErrorCode (*ReadHooks::*hook)(LineReader& reader);
};

constexpr ConditionalWord kConditionalWords[] = {
    {"if(", 1, &ReadHooks::startIf},
    {"endif", 6, &ReadHooks::endIf},
    {"else", 5, &ReadHooks::elseIf},
};

// `#if(`, `#else` and `#endif` lines belong to the conditionals; they are neither expanded nor
// copied to the expansions file. True when the line was one of them, with `result` set to the
// hook's code (0 or an ErrorCode).
bool handleConditionalLine(LineReader& reader, ErrorCode& result) {
  SourceCursor& cursor = reader.cursor;
  if (cursor.line[cursor.pos] != '#') return false;
  const char* after = cursor.line + cursor.pos + 1;
  for (const ConditionalWord& entry : kConditionalWords) {
    if (!startsWith(after, entry.word)) continue;
    cursor.pos += entry.advance;
    ErrorCode (*hook)(LineReader&) = reader.hooks.*entry.hook;
    result = hook ? hook(reader) : kOk;
    return true;
  }
  return false;
}

// Makes room for `length` bytes and the terminating zero in the line's buffer.
void reserveLine(SourceCursor& cursor, size_t length) {
  if (length + 1 <= cursor.text.size()) return;
  cursor.text.resize(std::max(length + 1, 2 * cursor.text.size()));
  cursor.line = cursor.text.data();
}

// Fetches the next piece of the stream; false at its end.
bool refill(SourceCursor& cursor) {
  LineInput& in = cursor.input;
  in.pos = 0;
  in.end = platform::readBytes(cursor.source, in.buffer.data(), in.buffer.size());
  return in.end > 0;
}

// Reads the next line with its line end into the line's buffer and gives its length; 0, with
// the line as it was, at the end of the input. Sets `ended` when the line ran to the end of
// the input without a line end, or when there was nothing left to read.
size_t readPhysicalLine(SourceCursor& cursor) {
  LineInput& in = cursor.input;
  size_t length = 0;
  bool terminated = false;
  while (!terminated) {
    if (in.pos == in.end && !refill(cursor)) break;
    const char* data = in.buffer.data();
    size_t stop = in.pos;
    while (stop < in.end && data[stop] != '\n' && data[stop] != '\r') ++stop;
    terminated = stop < in.end;
    size_t take = stop - in.pos + (terminated ? 1 : 0);
    reserveLine(cursor, length + take + 1);
    std::memcpy(cursor.line + length, data + in.pos, take);
    length += take;
    in.pos += take;
    // A carriage return ends the line; a line feed right after it belongs to the same end.
    if (terminated && data[stop] == '\r' && (in.pos < in.end || refill(cursor)) &&
        in.buffer[in.pos] == '\n') {
      cursor.line[length++] = '\n';
      ++in.pos;
    }
  }
  cursor.ended = !terminated;
  if (length > 0) cursor.line[length] = '\0';
  return length;
}

// White space, then the comment that may start there; an end of input on the way is no error.
ErrorCode skipSpaceThenComment(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = skipSpace(reader); code > 0) return code;
  if (isCommentStart(cursor.line, cursor.pos)) {
    if (ErrorCode code = skipComment(reader); code > 0) return code;
  }
  return kOk;
}

}  // namespace

void setLine(SourceCursor& cursor, std::string_view text) {
  reserveLine(cursor, text.size());
  std::memcpy(cursor.line, text.data(), text.size());
  cursor.line[text.size()] = '\0';
  cursor.pos = 0;
}

void skipSpaceInLine(const char* line, int& pos) {
  while (isWhite(line[pos])) ++pos;
}

ErrorCode readLine(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  if (!cursor.source.read) return kEndOfInput;
  size_t length = readPhysicalLine(cursor);
  if (length == 0) return kEndOfInput;
  if (reader.scan.definitionMarks.size() < cursor.text.size()) reader.scan.definitionMarks.resize(cursor.text.size());
  ++cursor.lineNumber;
  if (reader.scan.marksEnd > 0) {
    size_t end = std::min(reader.scan.marksEnd, reader.scan.definitionMarks.size());
    std::fill(reader.scan.definitionMarks.begin(), reader.scan.definitionMarks.begin() + static_cast<std::ptrdiff_t>(end), 0);
    reader.scan.marksEnd = 0;
  }
  cursor.lineLimit = std::max(kMaxLineLength, static_cast<int>(length));
  blankLineEnds(cursor.line, length);
  if (void* nul = std::memchr(cursor.line, '\0', length)) {
    // The echo of the line shows a "?" in its place, with the caret under it.
    cursor.pos = static_cast<int>(static_cast<char*>(nul) - cursor.line);
    *static_cast<char*>(nul) = '?';
    return kNulByte;
  }
  cursor.pos = 0;
  if (cursor.skippingSection) return kOk;

  skipSpaceInLine(cursor.line, cursor.pos);
  ErrorCode result = kOk;
  if (handleConditionalLine(reader, result)) {
    if (reader.expansionTotals.withheld != 0) reportWithheldMessages(reader);
    return result;
  }

  if (ErrorCode code = expandMacroCalls(reader); code > 0) return code;
  if (ErrorCode code = expandConstants(reader); code > 0) return code;
  if (reader.expansionTotals.withheld != 0) reportWithheldMessages(reader);
  if (reader.expansions && platform::isOpen(*reader.expansions)) {
    platform::putText(*reader.expansions, cursor.line);
    platform::putChar(*reader.expansions, '\n');
  }
  return kOk;
}

ErrorCode skipSpace(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  for (;;) {
    skipSpaceInLine(cursor.line, cursor.pos);
    if (cursor.line[cursor.pos] != '\0') return kOk;
    if (inputEnded(cursor)) return kEndOfInput;
    if (ErrorCode code = readLine(reader); code != 0) return code;
  }
}

ErrorCode skipSeparator(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = skipSpaceThenComment(reader); code > 0) return code;
  char c = cursor.line[cursor.pos];
  if (c == '/' || c == ',') ++cursor.pos;
  ErrorCode code = skipSpace(reader);
  return code > 0 ? code : kOk;
}

ErrorCode skipComment(LineReader& reader) {
  SourceCursor& cursor = reader.cursor;
  CommentLexer lexer;
  int64_t opened = cursor.lineNumber;
  cursor.pos += stepComment(lexer, cursor.line, cursor.pos);  // the ";" or the "/*"
  while (inComment(lexer)) {
    char c = cursor.line[cursor.pos];
    if (c == '\0') {
      endCommentLine(lexer);
      if (!inComment(lexer)) break;
      ErrorCode code = readLine(reader);
      if (code == kEndOfInput)
        diagnostics::setHint(*reader.reporter, 0, diagnostics::HintId::kHintCommentNotClosed, {opened});
      if (code != 0) return code;
      continue;
    }
    // A ";" comment ends before the line feed of an expanded body, which stays to be read.
    if (lexer.lineComment && c == '\n') break;
    cursor.pos += stepComment(lexer, cursor.line, cursor.pos);
  }
  return kOk;
}

ErrorCode expectOpenParen(LineReader& reader) {
  ErrorCode code = skipSpace(reader);
  if (code > 0) return code;
  return reader.cursor.line[reader.cursor.pos] == '(' ? kOk : kCharactersBeforeParen;
}

ErrorCode skipSpaceAndComment(LineReader& reader) {
  if (ErrorCode code = skipSpaceThenComment(reader); code > 0) return code;
  ErrorCode code = skipSpace(reader);
  return code > 0 ? code : kOk;
}

}  // namespace velk::source
