#pragma once
// All text Velk shows while it runs: the Reporter record, the message printer and the error
// and warning reporters. The screen is the standard error stream; with -l the log gets a copy.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/codes.h"
#include "diagnostics/hint_list.h"
#include "diagnostics/line_map.h"
#include "diagnostics/message_list.h"
#include "platform/stream.h"

namespace velk::diagnostics {

// The place of a message in the text: the current line, zero-terminated, the read position
// in it and its number in the combined text. The reader's cursor is one.
struct Caret {
  char* line = nullptr;    // the line, zero-terminated; nullptr before the first line
  int pos = 0;             // index of the next character to examine in line
  int64_t lineNumber = 0;  // lines read so far; used in messages
};

// The hints of diagnostics/hint_list.h.
enum class HintId {
#define VELK_HINT_ENUMERATOR(name, format) name,
  VELK_HINTS(VELK_HINT_ENUMERATOR)
#undef VELK_HINT_ENUMERATOR
};

// A hint waiting for the message it belongs to: the code that raised it at its line.
struct PendingHint {
  bool set = false;        // a hint waits
  int code = 0;            // the ErrorCode or WarningCode it explains; 0: any message at its line
  bool warning = false;    // code is a WarningCode
  int64_t lineNumber = 0;  // the combined line the message will name
  std::string text;        // the hint, formatted
};

// Everything a message needs, and nothing of the run beyond it.
struct Reporter {
  platform::Stream* screen = nullptr;  // where messages go: the run's screen stream
  platform::Stream* log = nullptr;     // -l: the log while it is open, which gets a copy of the screen
  bool silent = false;          // -s: no warnings or informational notes
  LineMap lineMap;              // the file and line each combined line came from
  const Caret* caret = nullptr; // the line being read, for warnAtCursor; nullptr for none
  bool quiet = false;           // -q: errors only (no hints either); silent is set with it
  bool gnuFormat = false;       // --diagnostics=gnu: "FILE:LINE:COLUMN: error: " heads
  platform::Stream* standardOutput = nullptr;  // the standard output: --help, --version and the traces
  bool outputOnStandardOutput = false;  // an output is written there ("-"): traces go to the screen
  PendingHint hint;             // the hint for the next message, set by the code that raises it
};

// The severity of a reported message, which names it on the screen.
enum class Severity { Error, Warning };

// How a message of the message list is laid out: Standard as printReport lays out every error
// and warning, AsWritten with the line breaks and words its format holds itself.
enum class Layout { Standard, AsWritten };

// The messages of diagnostics/message_list.h.
enum class MessageId {
#define VELK_MESSAGE_ENUMERATOR(name, severity, layout, format) name,
  VELK_MESSAGES(VELK_MESSAGE_ENUMERATOR)
#undef VELK_MESSAGE_ENUMERATOR
};

struct MessageText {
  MessageId id;
  Severity severity;
  Layout layout;
  const char* format;  // read as printMessage reads it
};

// The entry of `id`, and the whole list for tests that walk it.
const MessageText& messageText(MessageId id);
std::span<const MessageText> messageTable();

// Where a reported message belongs: the run as a whole (no line), or a line of the text with
// the position the caret marks.
struct MessagePlace {
  bool atLine = false;     // false: the message concerns the whole run
  int64_t lineNumber = 0;  // the combined line number
  const char* line = "";   // the line to echo, zero-terminated; nullptr: the echo comes later,
                           // when the raising code returns kSelfReportedLine
  int pos = 0;             // where the caret goes
};

// At combined line `lineNumber`, whose echo follows when kSelfReportedLine is reported.
inline MessagePlace echoedLater(int64_t lineNumber) { return MessagePlace{true, lineNumber, nullptr, 0}; }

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
void printMessage(Reporter& reporter, std::string_view format, std::initializer_list<MsgArg> args = {});

// The one printer of errors and warnings: the head ("ERROR: " or "WARNING: ", with "Line %L: "
// at a line), the message formatted as printMessage does, and at a line the echo of the line
// with its caret. Every error and warning of Velk is written here; -s is not looked at, but
// for the hint that waits for a message at this line: it follows the message (after the echo
// and caret at a line), "hint: ..." on a line of its own, unless -s, and is dropped either way.
// A message whose echo comes later (echoedLater) has none. A message laid out AsWritten is
// written as its format stands, then the echo at a line.
void printReport(Reporter& reporter, Severity severity, const MessagePlace& place, std::string_view format,
                 std::initializer_list<MsgArg> args = {}, Layout layout = Layout::Standard);

// Prints message `id` of the message list with `args` at `place`, through printReport. -s is
// not looked at.
void reportMessage(Reporter& reporter, MessageId id, const MessagePlace& place,
                   std::initializer_list<MsgArg> args = {});

// The format of hint `id`, and every hint's, for tests that walk them.
const char* hintFormat(HintId id);
std::span<const char* const> hintTable();

// Keeps hint `id` with `args` for the message of ErrorCode `code` (WarningCode with
// `warning`) at the caret's line, replacing any hint before it; code 0 takes the next message
// at that line. printReport writes it after that message as "hint: ...", unless -s or -q; a
// message of another code or line drops it.
void setHint(Reporter& reporter, int code, HintId id, std::initializer_list<MsgArg> args = {}, bool warning = false);

// reportMessage where there is no run to report through yet (the command line, the library's
// checks of its calls): message `id` on `screen` alone, laid out as for a run without options.
void reportOnScreen(platform::Stream& screen, MessageId id, std::initializer_list<MsgArg> args = {});

// Writes the trace text `text` as it is, to the standard output, or to the screen while an
// output of the run is written to the standard output, so that nothing but that output reaches
// it. The log gets no copy, and -s is not looked at.
void printTrace(Reporter& reporter, std::string_view text);

// Reports ErrorCode `code` once, with the source line and a caret under `pos`. Codes 9 and
// below have no line; 999 prints nothing; 1000 prints only the line and its caret.
void reportError(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos);

// Reports WarningCode `code` unless -s is set. Codes 9 and below: one line, no echo.
void reportWarning(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos);

// reportWarning at the reporter's caret: its line number, line and read position.
void warnAtCursor(Reporter& reporter, int code);

// Writes `line` (line feeds shown as "L") and a marker line with "^" under position `pos`,
// keeping the line's tabs so the caret lines up.
void echoLine(platform::Stream& stream, const char* line, int pos);

}  // namespace velk::diagnostics
