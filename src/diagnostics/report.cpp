#include "diagnostics/report.h"

#include <cstring>

#include "diagnostics/codes.h"
#include "diagnostics/line_map.h"

namespace velk::diagnostics {
namespace {

// One write per piece rather than one per character: the screen and the log still receive
// the same characters in the same order.
void putBoth(platform::Stream* screen, platform::Stream* log, std::string_view text) {
  if (screen) platform::putText(*screen, text);
  if (log) platform::putText(*log, text);
}

void echoToScreenAndLog(Reporter& reporter, const char* line, int pos) {
  if (reporter.screen) echoLine(*reporter.screen, line, pos);
  if (reporter.log) echoLine(*reporter.log, line, pos);
}

// The head of a message in the GNU form: "FILE:LINE:COLUMN: error: " for combined line
// `lineNumber` with the caret at `pos`, or "velk: error: " when the line is not known (nothing
// read yet, or a message about the run as a whole).
std::string gnuHead(const Reporter& reporter, Severity severity, int64_t lineNumber, int pos) {
  const char* kind = severity == Severity::Error ? "error: " : "warning: ";
  std::string path;
  int64_t own = 0;
  if (lineNumber <= 0 || !ownPlace(reporter.lineMap, lineNumber, path, own)) return std::string("velk: ") + kind;
  return path + ":" + std::to_string(own) + ":" + std::to_string(pos < 0 ? 1 : pos + 1) + ": " + kind;
}

// The GNU head at the caret, the line being read: for a message that names no line.
std::string gnuHeadAtCaret(const Reporter& reporter, Severity severity) {
  const Caret* caret = reporter.caret;
  if (!caret || !caret->line) return gnuHead(reporter, severity, 0, 0);
  return gnuHead(reporter, severity, caret->lineNumber, caret->pos);
}

// The column of combined line `lineNumber` for a head that names it: the caret's, when the
// caret stands on that line, else the line's start.
int caretColumnOn(const Reporter& reporter, int64_t lineNumber) {
  const Caret* caret = reporter.caret;
  return caret && caret->line && caret->lineNumber == lineNumber ? caret->pos : 0;
}

void printArguments(Reporter& reporter, std::string_view format, const MsgArg* next, const MsgArg* end);

// With gnuFormat: a format that begins with the head of an error or a warning gets the GNU
// head instead. True when it did, having printed the whole message.
bool printGnuMessage(Reporter& reporter, std::string_view format, const MsgArg* next, const MsgArg* end) {
  struct Head {
    std::string_view text;
    Severity severity;
    bool namesLine;  // "Line %L: " follows, with the line as the first argument
  };
  static constexpr Head kHeads[] = {
      {"\n\nERROR: Line %L: ", Severity::Error, true},   {"\n\nWARNING: Line %L: ", Severity::Warning, true},
      {"\n\nERROR: ", Severity::Error, false},           {"\nERROR: ", Severity::Error, false},
      {"\n\nWARNING: ", Severity::Warning, false},       {"\nWARNING: ", Severity::Warning, false},
  };
  for (const Head& head : kHeads) {
    if (format.substr(0, head.text.size()) != head.text) continue;
    std::string text;
    if (head.namesLine) {
      if (next == end) return false;
      int64_t line = next++->whole;
      text = gnuHead(reporter, head.severity, line, caretColumnOn(reporter, line));
    } else {
      text = gnuHeadAtCaret(reporter, head.severity);
    }
    putBoth(reporter.screen, reporter.log, "\n" + text);
    printArguments(reporter, format.substr(head.text.size()), next, end);
    return true;
  }
  return false;
}
constexpr MessageText kMessages[] = {
#define VELK_MESSAGE_ENTRY(name, severity, layout, format) \
  {MessageId::name, Severity::severity, Layout::layout, format},
    VELK_MESSAGES(VELK_MESSAGE_ENTRY)
#undef VELK_MESSAGE_ENTRY
};

}  // namespace

void printMessage(Reporter& reporter, std::string_view format, std::initializer_list<MsgArg> args) {
  if (reporter.gnuFormat && printGnuMessage(reporter, format, args.begin(), args.end())) return;
  printArguments(reporter, format, args.begin(), args.end());
}

namespace {

// Formats `format` with its arguments onto `out`, as printMessage writes it.
void appendArguments(const Reporter& reporter, std::string& out, std::string_view format, const MsgArg* next,
                     const MsgArg* end) {
  char buffer[512];
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A "%" that ends the format is written as itself, and so is a conversion letter whose
    // argument is missing: a faulty message then still shows all of its text.
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    char conversion = format[++i];
    bool takesArgument = conversion == 'd' || conversion == 'f' || conversion == 's' || conversion == 'c' ||
                         conversion == 'L';
    if (!takesArgument || next == end) {
      out += conversion;
      continue;
    }
    const MsgArg& arg = *next++;
    switch (conversion) {
      case 'd': {
        long long v = arg.kind == MsgArg::Kind::Real ? static_cast<long long>(arg.real) : arg.whole;
        int n = std::snprintf(buffer, sizeof buffer, "%lld", v);
        out.append(buffer, n);
        break;
      }
      case 'f': {
        double v = arg.kind == MsgArg::Kind::Real ? arg.real : static_cast<double>(arg.whole);
        int n = std::snprintf(buffer, sizeof buffer, "%7.2f", v);
        if (n >= static_cast<int>(sizeof buffer)) n = sizeof buffer - 1;
        out.append(buffer, n);
        break;
      }
      case 's':
        out += arg.text;
        break;
      case 'L':
        out += lineLabel(reporter.lineMap, arg.whole);
        break;
      case 'c':
        out += static_cast<char>(arg.whole);
        break;
    }
  }
}

void printArguments(Reporter& reporter, std::string_view format, const MsgArg* next, const MsgArg* end) {
  std::string text;
  appendArguments(reporter, text, format, next, end);
  putBoth(reporter.screen, reporter.log, text);
}

constexpr const char* kHints[] = {
#define VELK_HINT_ENTRY(name, format) format,
    VELK_HINTS(VELK_HINT_ENTRY)
#undef VELK_HINT_ENTRY
};

// The line the caret is on, 0 without a caret.
int64_t caretLine(const Reporter& reporter) { return reporter.caret ? reporter.caret->lineNumber : 0; }

// The line a message at `place` names: its own, or the caret's for a message about the run.
int64_t lineOfPlace(const Reporter& reporter, const MessagePlace& place) {
  return place.atLine ? place.lineNumber : caretLine(reporter);
}

// Takes the hint that waits for a message at `place`, "hint: ..." with no line end, or an
// empty text; any other hint is dropped too, so that none outlives the message it was raised
// with.
std::string takeHint(Reporter& reporter, const MessagePlace& place) {
  PendingHint hint = std::move(reporter.hint);
  reporter.hint = PendingHint{};
  if (!hint.set || reporter.silent || hint.lineNumber != lineOfPlace(reporter, place)) return "";
  return "hint: " + hint.text;
}

// Drops a hint raised for a code other than `code` (a WarningCode with `warning`, an ErrorCode
// without, 0 for a message of no code): such a hint explains only its own code's message.
void dropHintOfOtherCode(Reporter& reporter, int code, bool warning) {
  const PendingHint& hint = reporter.hint;
  if (hint.code != 0 && (hint.code != code || hint.warning != warning)) reporter.hint.set = false;
}

// Writes the hint that waits for a message at `place` on a line of its own.
void printHintLine(Reporter& reporter, const MessagePlace& place) {
  std::string hint = takeHint(reporter, place);
  if (!hint.empty()) putBoth(reporter.screen, reporter.log, hint + "\n");
}

}  // namespace

void printReport(Reporter& reporter, Severity severity, const MessagePlace& place, std::string_view format,
                 std::initializer_list<MsgArg> args, Layout layout) {
  if (layout == Layout::AsWritten) {
    printMessage(reporter, format, args);
    if (place.atLine && place.line) echoToScreenAndLog(reporter, place.line, place.pos);
    return;
  }
  const char* name = severity == Severity::Error ? "ERROR" : "WARNING";
  if (reporter.gnuFormat) {
    // Every message gets a line: one that names none takes the line being read.
    // A place whose echo comes later has the caret's column when the caret is on its line.
    int column = place.line ? place.pos : caretColumnOn(reporter, place.lineNumber);
    std::string head = place.atLine ? gnuHead(reporter, severity, place.lineNumber, column)
                                    : gnuHeadAtCaret(reporter, severity);
    putBoth(reporter.screen, reporter.log, "\n" + head);
    printMessage(reporter, format, args);
    printMessage(reporter, "\n");
    if (place.atLine && place.line) echoToScreenAndLog(reporter, place.line, place.pos);
    // A message whose echo comes later has its hint after that echo.
    if (place.line) printHintLine(reporter, place);
    return;
  }
  if (!place.atLine) {
    // A message about the whole run stands on its own line; an error's is followed by a
    // blank line, a warning's by nothing. A hint comes straight after the message's line.
    printMessage(reporter, "\n%s: ", {name});
    printMessage(reporter, format, args);
    std::string hint = takeHint(reporter, place);
    if (!hint.empty()) putBoth(reporter.screen, reporter.log, "\n" + hint);
    if (severity == Severity::Error) printMessage(reporter, "\n\n");
    return;
  }
  printMessage(reporter, "\n\n%s: Line %L: ", {name, place.lineNumber});
  printMessage(reporter, format, args);
  printMessage(reporter, "\n");
  if (!place.line) return;  // the echo comes later, and the hint after it
  echoToScreenAndLog(reporter, place.line, place.pos);
  // The hint follows the echo and its caret, so that the message as it always stood comes
  // first, whole.
  printHintLine(reporter, place);
}

const char* hintFormat(HintId id) { return kHints[static_cast<size_t>(id)]; }
std::span<const char* const> hintTable() { return kHints; }

void setHint(Reporter& reporter, int code, HintId id, std::initializer_list<MsgArg> args, bool warning) {
  PendingHint& hint = reporter.hint;
  hint.set = true;
  hint.code = code;
  hint.warning = warning;
  hint.lineNumber = caretLine(reporter);
  hint.text.clear();
  appendArguments(reporter, hint.text, hintFormat(id), args.begin(), args.end());
}

void printTrace(Reporter& reporter, std::string_view text) {
  platform::Stream* stream = reporter.outputOnStandardOutput ? reporter.screen : reporter.standardOutput;
  if (stream) platform::putText(*stream, text);
}

const MessageText& messageText(MessageId id) { return kMessages[static_cast<size_t>(id)]; }
std::span<const MessageText> messageTable() { return kMessages; }

void reportMessage(Reporter& reporter, MessageId id, const MessagePlace& place,
                   std::initializer_list<MsgArg> args) {
  const MessageText& message = messageText(id);
  printReport(reporter, message.severity, place, message.format, args, message.layout);
}

void reportOnScreen(platform::Stream& screen, MessageId id, std::initializer_list<MsgArg> args) {
  Reporter reporter;
  reporter.screen = &screen;
  reportMessage(reporter, id, {}, args);
}

void reportError(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos) {
  if (code == kSelfReported) return;
  if (code == kSelfReportedLine) {
    // The message was printed without its echo; the hint waits for the echo too. A hint for
    // a code is not this message's.
    dropHintOfOtherCode(reporter, 0, false);
    echoToScreenAndLog(reporter, line, pos);
    printHintLine(reporter, MessagePlace{true, lineNumber, line, pos});
    return;
  }
  dropHintOfOtherCode(reporter, code, false);
  MessagePlace place{code > kHighestCodeWithoutLine, lineNumber, line, pos};
  printReport(reporter, Severity::Error, place, "%s", {errorMessage(code)});
}

void reportWarning(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos) {
  if (reporter.silent) return;
  dropHintOfOtherCode(reporter, code, true);
  MessagePlace place{code > kHighestCodeWithoutLine, lineNumber, line, pos};
  printReport(reporter, Severity::Warning, place, "%s", {warningMessage(code)});
}

void warnAtCursor(Reporter& reporter, int code) {
  const Caret* caret = reporter.caret;
  if (!caret || !caret->line) {
    reportWarning(reporter, code, 0, "", 0);
    return;
  }
  reportWarning(reporter, code, caret->lineNumber, caret->line, caret->pos);
}

void echoLine(platform::Stream& stream, const char* line, int pos) {
  size_t length = std::strlen(line);
  for (size_t i = 0; i < length; ++i) platform::putChar(stream, line[i] == '\n' ? 'L' : line[i]);
  platform::putChar(stream, '\n');
  if (length == 0) {
    platform::putChar(stream, '\n');
    return;
  }
  for (size_t i = 0; i < length && static_cast<long>(i) <= pos; ++i) {
    if (static_cast<long>(i) == pos)
      platform::putChar(stream, '^');
    else
      platform::putChar(stream, line[i] == '\t' ? '\t' : ' ');
  }
  platform::putChar(stream, '\n');
}

}  // namespace velk::diagnostics
