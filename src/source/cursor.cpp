#include "source/cursor.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "source/expansion_budget.h"
#include "source/expansion_hooks.h"

namespace velk::source {
namespace {

// Whether zero-terminated `text` begins with `prefix`; most lines differ at the first byte.
bool startsWith(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++prefix, ++text)
    if (*text != *prefix) return false;
  return true;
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

// Where byte `c` next stands in the piece at or after `from`, or the piece's end.
size_t findByte(const LineInput& in, char c, size_t from) {
  const char* data = in.buffer.data();
  const void* at = std::memchr(data + from, c, in.end - from);
  return at ? static_cast<size_t>(static_cast<const char*>(at) - data) : in.end;
}

// `next` (one of in.nextFeed, nextReturn, nextNul) for byte `c`, found again when the input has
// moved past it.
size_t nextByte(const LineInput& in, size_t& next, char c) {
  if (next < in.pos) next = findByte(in, c, in.pos);
  return next;
}

// Fetches the next piece of the stream; false at its end. Byte 0xFF reads as a space wherever
// it stands, so the piece is blanked at once.
bool refill(SourceCursor& cursor) {
  LineInput& in = cursor.input;
  in.pos = 0;
  in.end = platform::readBytes(cursor.source, in.buffer.data(), in.buffer.size());
  char* data = in.buffer.data();
  const char kFF = static_cast<char>(0xFF);
  for (size_t at = findByte(in, kFF, 0); at < in.end; at = findByte(in, kFF, at + 1)) data[at] = ' ';
  in.nextFeed = findByte(in, '\n', 0);
  in.nextReturn = findByte(in, '\r', 0);
  in.nextNul = findByte(in, '\0', 0);
  return in.end > 0;
}

// Reads the next line into the line's buffer, its line end turned into spaces, and gives its
// length; 0, with the line as it was, at the end of the input. Sets `ended` when the line ran to the end of the input without a line end, or when
// there was nothing left to read, and `hasNul` when the line holds a NUL byte.
size_t readPhysicalLine(SourceCursor& cursor, bool& hasNul) {
  LineInput& in = cursor.input;
  size_t length = 0;
  bool terminated = false;
  hasNul = false;
  while (!terminated) {
    if (in.pos == in.end && !refill(cursor)) break;
    const char* data = in.buffer.data();
    size_t stop = std::min(nextByte(in, in.nextFeed, '\n'), nextByte(in, in.nextReturn, '\r'));
    terminated = stop < in.end;
    size_t take = stop - in.pos + (terminated ? 1 : 0);
    hasNul = hasNul || nextByte(in, in.nextNul, '\0') < in.pos + take;
    reserveLine(cursor, length + take + 1);
    std::memcpy(cursor.line + length, data + in.pos, take);
    length += take;
    in.pos += take;
    if (!terminated) continue;
    cursor.line[length - 1] = ' ';
    // A carriage return ends the line; a line feed right after it belongs to the same end.
    if (data[stop] == '\r' && (in.pos < in.end || refill(cursor)) && in.buffer[in.pos] == '\n') {
      cursor.line[length++] = ' ';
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
  bool hasNul = false;
  size_t length = readPhysicalLine(cursor, hasNul);
  if (length == 0) return kEndOfInput;
  if (reader.scan.definitionMarks.size() < cursor.text.size()) reader.scan.definitionMarks.resize(cursor.text.size());
  ++cursor.lineNumber;
  if (reader.scan.marksEnd > 0) {
    size_t end = std::min(reader.scan.marksEnd, reader.scan.definitionMarks.size());
    std::fill(reader.scan.definitionMarks.begin(), reader.scan.definitionMarks.begin() + static_cast<std::ptrdiff_t>(end), 0);
    reader.scan.marksEnd = 0;
  }
  cursor.lineLimit = std::max(kMaxLineLength, static_cast<int>(length));
  if (void* nul = hasNul ? std::memchr(cursor.line, '\0', length) : nullptr) {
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
