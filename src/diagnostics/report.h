#pragma once
// All text Velk shows while it runs: the message printer and the error and warning reporters.
// The screen is RunFiles::screen (the standard error stream); with -l the log gets a copy.

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "diagnostics/codes.h"

namespace velk {
struct RunContext;
}

namespace velk::diagnostics {

// One argument of printMessage: a whole number (for %d and %c), a real (%f) or a text (%s).
struct MsgArg {
  enum class Kind { Whole, Real, Text };
  Kind kind;
  int64_t whole = 0;
  double real = 0;
  std::string_view text;

  MsgArg(int v) : kind(Kind::Whole), whole(v) {}
  MsgArg(long v) : kind(Kind::Whole), whole(v) {}
  MsgArg(long long v) : kind(Kind::Whole), whole(v) {}
  MsgArg(unsigned v) : kind(Kind::Whole), whole(v) {}
  MsgArg(unsigned long v) : kind(Kind::Whole), whole(static_cast<int64_t>(v)) {}
  MsgArg(unsigned long long v) : kind(Kind::Whole), whole(static_cast<int64_t>(v)) {}
  MsgArg(char v) : kind(Kind::Whole), whole(static_cast<unsigned char>(v)) {}
  MsgArg(float v) : kind(Kind::Real), real(v) {}
  MsgArg(double v) : kind(Kind::Real), real(v) {}
  MsgArg(const char* v) : kind(Kind::Text), text(v) {}
  MsgArg(const std::string& v) : kind(Kind::Text), text(v) {}
  MsgArg(std::string_view v) : kind(Kind::Text), text(v) {}
};

// Formats `format` with %d (whole, as %ld), %f (always as %7.2f), %s, %c and %L (a line
// number of the combined text, with the line's own file and number where they differ); any other
// character after % is written as itself. Writes to the screen and, with -l while the log is
// open, the identical characters to the log. Never looks at -s: callers leave silenced calls out.
void printMessage(RunContext& run, std::string_view format, std::initializer_list<MsgArg> args = {});

// Writes the head of an error on combined line `lineNumber`, "\n\nERROR: Line %L: "; the
// caller writes the rest of the message after it.
void printErrorHead(RunContext& run, int64_t lineNumber);

// Reports ErrorCode `code` once, with the source line and a caret under `pos`. Codes 9 and
// below have no line; 999 prints nothing; 1000 prints only the line and its caret.
void reportError(RunContext& run, int code, int64_t lineNumber, const char* line, int pos);

// Reports WarningCode `code` unless -s is set. Codes 9 and below: one line, no echo.
void reportWarning(RunContext& run, int code, int64_t lineNumber, const char* line, int pos);

// reportWarning at the run's SourceCursor: its line number, line and read position.
void warnAtCursor(RunContext& run, int code);

// Writes `line` (line feeds shown as "L") and a marker line with "^" under position `pos`,
// keeping the line's tabs so the caret lines up.
void echoLine(FILE* stream, const char* line, int pos);

}  // namespace velk::diagnostics
