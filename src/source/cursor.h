#pragma once
// The SourceCursor every parser reads through, the line reader and the white-space and
// comment skippers. Results: 0 success, kEndOfInput (-1) at the end of the input, above 0 an
// ErrorCode.

#include <cstdint>
#include <cstdio>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::source {

inline constexpr int kLineBufferSize = 4096;  // a read stores at most 4095 characters

struct SourceCursor {
  char line[kLineBufferSize] = {};  // the current line, zero-terminated
  int pos = 0;                      // index of the next character to examine in line
  int64_t lineNumber = 0;           // lines read so far; used in messages
  FILE* stream = nullptr;           // the preprocessed input
  bool skippingSection = false;     // a false #if section is being skipped: lines come raw
};

// Comment and definition state the two read-time hooks carry from line to line.
struct ExpansionScanState {
  bool inComment = false;        // the scanned text is inside a comment
  int definitionHashes = 0;      // inside a macro definition: its "#" marks seen so far (0..2)
  int definitionParens = 0;      // open "(" of the definition's parameter list
  bool lineStartedInComment = false;  // inComment as it stood when the current line was read
  bool definitionMarks[kLineBufferSize] = {};  // characters of the current line inside a definition
  bool marksSet = false;  // some definitionMarks are set (they are cleared only then)
};

// Space, tab, line feed, vertical tab, form feed, carriage return; never a byte above 127.
inline bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII lower case; command words compare without regard to case.
inline char toLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the next line into the cursor, turns line feeds, carriage returns and byte 0xFF into
// spaces, handles #if/#endif lines, runs the macro and constant hooks and, with -x, copies the
// line to the expansions file. kEndOfInput at end of input (cursor unchanged), or a hook's ErrorCode.
ErrorCode readLine(RunContext& run);

// Moves past white space, reading further lines; 0 on a character, kEndOfInput at the end.
ErrorCode skipSpace(RunContext& run);

// Passes white space, at most one comment, at most one "," or "/", and white space.
// 0 or an ErrorCode, never negative.
ErrorCode skipSeparator(RunContext& run);

// Whether a comment starts at `pos` (kind 0 for ";", 1 for "/*").
bool isCommentStart(const char* line, int pos, int& kind);

// Skips the comment at the cursor: a ";" comment to the end of the line (or to a line feed of
// an expanded macro body), a nested "/*" comment across lines. kEndOfInput at end of input inside a
// block comment, or an ErrorCode of readLine.
ErrorCode skipComment(RunContext& run, int kind);

// skipSpace, one comment if there is one, skipSpace. 0 or an ErrorCode, never negative.
ErrorCode skipSpaceAndComment(RunContext& run);

// Skips white space (across lines) and checks for "(" without moving past it: 0, ErrorCode 96
// when something else stands there, or an error of the reader.
ErrorCode expectOpenParen(RunContext& run);

// Moves pos past white space within the current line only.
void skipSpaceInLine(const char* line, int& pos);

}  // namespace velk::source
