#pragma once
// The SourceCursor every parser reads through, the line reader and the white-space and
// comment skippers. Results: 0 success, kEndOfInput (-1) at the end of the input, above 0 an
// ErrorCode.

#include <cstdint>
#include <string_view>
#include <vector>

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "platform/stream.h"
#include "source/comment_lexer.h"
#include "source/expansion_budget.h"
#include "source/read_hooks.h"

namespace velk::source {

// A line is read whole, however long. Its buffer holds at least kLineBufferSize bytes, and
// expansion may make a line as long as kMaxLineLength, or as long as it was read when that is
// longer.
inline constexpr int kLineBufferSize = 4096;
inline constexpr int kMaxLineLength = kLineBufferSize - 1;

// The input read ahead in large pieces, so that a line of any length is read whole.
// Bytes 0xFF are blanked a piece at a time, and the line ends and NUL bytes are looked for
// once in each piece, not again at every line: the next of each is kept while it is ahead.
struct LineInput {
  std::vector<char> buffer = std::vector<char>(size_t(1) << 16);
  size_t pos = 0;         // next byte to hand out
  size_t end = 0;         // bytes of buffer in use
  size_t nextFeed = 0;    // the first line feed at or after pos, or end; looked for again once passed
  size_t nextReturn = 0;  // the same for a carriage return
  size_t nextNul = 0;     // the same for a NUL byte
};

// The cursor is the reporter's caret: its `line` (the current line, zero-terminated, pointing
// into `text`), `pos` (the next character to examine) and `lineNumber` (lines read so far).
struct SourceCursor : diagnostics::Caret {
  SourceCursor() : text(kLineBufferSize, '\0') { line = text.data(); }
  SourceCursor(const SourceCursor&) = delete;  // `line` points into `text`
  SourceCursor& operator=(const SourceCursor&) = delete;

  std::vector<char> text;        // storage of the current line, at least kLineBufferSize bytes
  int lineLimit = kMaxLineLength;  // the longest the current line may grow by expansion
  platform::Source source;       // the preprocessed input
  LineInput input;               // what has been read of the stream ahead of the line
  bool ended = false;            // the input has ended (the last read reached its end)
  bool skippingSection = false;  // a false #if section is being skipped: lines come raw
};

// Comment and definition state the two read-time hooks carry from line to line.
struct ExpansionScanState {
  CommentLexer comments;         // where the scanned text stands among comments
  int definitionHashes = 0;      // inside a macro definition: its "#" marks seen so far (0..2)
  int definitionParens = 0;      // open "(" of the definition's parameter list
  CommentLexer lineStart;        // `comments` as it stood when the current line was read
  // Characters of the current line inside a definition, one entry per byte of the line's
  // buffer.
  std::vector<unsigned char> definitionMarks = std::vector<unsigned char>(kLineBufferSize);
  // The marks past this index are all clear: a new line clears only the entries before it.
  size_t marksEnd = 0;
};

// Everything the line reader reads and changes, and nothing of the run beyond it.
struct LineReader {
  SourceCursor cursor;                        // the line being read
  ExpansionScanState scan;                    // comment/definition state of the read-time hooks
  ReadHooks hooks;                            // the preprocessor's steps of the reader
  ExpansionTotals expansionTotals;            // run-wide counts of expansion, against their budgets
  diagnostics::Reporter* reporter = nullptr;  // where the reader's messages go
  platform::Stream* expansions = nullptr;     // -x: each line as expanded, while it is open
};

// Whether the input has ended: no source, or the last read reached the end of the text.
inline bool inputEnded(const SourceCursor& cursor) { return !cursor.source.read || cursor.ended; }

// Makes `text` the cursor's line, read from its start (a test aid; the line grows as needed).
void setLine(SourceCursor& cursor, std::string_view text);

// Space, tab, line feed, vertical tab, form feed, carriage return; never a byte above 127.
inline bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII lower case; command words compare without regard to case.
inline char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the next line into the cursor, whole: a line ends with a line feed, a carriage return
// and line feed, or a lone carriage return. Turns line feeds, carriage returns and byte 0xFF
// into spaces, handles #if/#endif lines, runs the macro and constant hooks and, with -x, copies
// the line to the expansions file. kEndOfInput at end of input (cursor unchanged), kNulByte for
// a line holding a NUL byte (the cursor on it), or a hook's ErrorCode.
ErrorCode readLine(LineReader& reader);

// Moves past white space, reading further lines; 0 on a character, kEndOfInput at the end.
ErrorCode skipSpace(LineReader& reader);

// Passes white space, at most one comment, at most one "," or "/", and white space.
// 0 or an ErrorCode, never negative.
ErrorCode skipSeparator(LineReader& reader);

// Skips the comment that starts at the cursor (see isCommentStart): a ";" comment to the end
// of the line (or to a line feed of an expanded macro body), a nested "/*" comment across
// lines. kEndOfInput at end of input inside a block comment, or an ErrorCode of readLine.
ErrorCode skipComment(LineReader& reader);

// skipSpace, one comment if there is one, skipSpace. 0 or an ErrorCode, never negative.
ErrorCode skipSpaceAndComment(LineReader& reader);

// Skips white space (across lines) and checks for "(" without moving past it: 0, ErrorCode 96
// when something else stands there, or an error of the reader.
ErrorCode expectOpenParen(LineReader& reader);

// Moves pos past white space within the current line only.
void skipSpaceInLine(const char* line, int& pos);

}  // namespace velk::source
