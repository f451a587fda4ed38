/*
 * Formats messages and sends them to the screen and, when it is enabled, to the log. The error and
 * warning reporters look up the text of a code, print it through the message printer and then echo
 * the source line with a caret. The code's number decides how much of this happens, and the silent
 * setting holds back warnings but not errors.
 */
#include "diagnostics/report.h"

#include <cstring>

#include "diagnostics/codes.h"
#include "diagnostics/line_map.h"
#include "run/run_context.h"

namespace velk::diagnostics {
namespace {

// The copy to the log exists only while the log is open and -l was given.
FILE* logStream(const RunContext& run) {
  return run.settings.logEnabled ? run.files.log.get() : nullptr;
}

// One write per piece rather than one per character: the screen and the log still receive
// the same characters in the same order.
void putBoth(FILE* screen, FILE* log, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), screen);
  if (log) std::fwrite(text.data(), 1, text.size(), log);
}

void echoToScreenAndLog(RunContext& run, const char* line, int pos) {
  echoLine(run.files.screen, line, pos);
  if (FILE* log = logStream(run)) echoLine(log, line, pos);
}

}  // namespace

// Arguments are consumed strictly in order, one per recognised conversion. "%%" prints a single
// "%", because "%" is no conversion letter and so is written as itself without taking an argument.
void printMessage(RunContext& run, std::string_view format, std::initializer_list<MsgArg> args) {
  FILE* screen = run.files.screen;
  FILE* log = logStream(run);
  const MsgArg* next = args.begin();
  char buffer[512];
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A "%" that ends the format is written as itself, and so is a conversion letter whose
    // argument is missing: a faulty message then still shows all of its text.
    if (c != '%' || i + 1 >= format.size()) {
      putBoth(screen, log, std::string_view(&c, 1));
      continue;
    }
    char conversion = format[++i];
    bool takesArgument = conversion == 'd' || conversion == 'f' || conversion == 's' || conversion == 'c' ||
                         conversion == 'L';
    if (!takesArgument || next == args.end()) {
      putBoth(screen, log, std::string_view(&conversion, 1));
      continue;
    }
    const MsgArg& arg = *next++;
    switch (conversion) {
      case 'd': {
        // A real given to %d is cut toward zero, so 2.9 prints as 2; %f likewise accepts a whole
        // number.
        long long v = arg.kind == MsgArg::Kind::Real ? static_cast<long long>(arg.real) : arg.whole;
        int n = std::snprintf(buffer, sizeof buffer, "%lld", v);
        putBoth(screen, log, std::string_view(buffer, n));
        break;
      }
      case 'f': {
        double v = arg.kind == MsgArg::Kind::Real ? arg.real : static_cast<double>(arg.whole);
        int n = std::snprintf(buffer, sizeof buffer, "%7.2f", v);
        if (n >= static_cast<int>(sizeof buffer)) n = sizeof buffer - 1;
        putBoth(screen, log, std::string_view(buffer, n));
        break;
      }
      case 's':
        putBoth(screen, log, arg.text);
        break;
      case 'L':
        putBoth(screen, log, lineLabel(run.lineMap, arg.whole));
        break;
      case 'c': {
        char ch = static_cast<char>(arg.whole);
        putBoth(screen, log, std::string_view(&ch, 1));
        break;
      }
    }
  }
}

void printErrorHead(RunContext& run, int64_t lineNumber) {
  printMessage(run, "\n\nERROR: Line %L: ", {lineNumber});
}

// The message goes in as a %s argument, not as the format, so a "%" in its text, as in "(1 =
// 100%)", is printed unchanged.
void reportError(RunContext& run, int code, int64_t lineNumber, const char* line, int pos) {
  const char* message = errorMessage(code);
  if (code <= kHighestCodeWithoutLine) {
    printMessage(run, "\nERROR: %s\n\n", {message});
    return;
  }
  // This test has to precede the echo below: 999 prints nothing at all, while 1000 skips only the
  // head and message and still shows the line.
  if (code == kSelfReported) return;
  if (code != kSelfReportedLine) {
    printErrorHead(run, lineNumber);
    printMessage(run, "%s\n", {message});
  }
  echoToScreenAndLog(run, line, pos);
}

void reportWarning(RunContext& run, int code, int64_t lineNumber, const char* line, int pos) {
  const char* message = warningMessage(code);
  if (run.settings.silent) return;
  if (code <= kHighestCodeWithoutLine) {
    printMessage(run, "\nWARNING: %s", {message});
    return;
  }
  printMessage(run, "\n\nWARNING: Line %L: ", {lineNumber});
  printMessage(run, "%s\n", {message});
  echoToScreenAndLog(run, line, pos);
}

void warnAtCursor(RunContext& run, int code) {
  reportWarning(run, code, run.cursor.lineNumber, run.cursor.line, run.cursor.pos);
}

// With a tab, "a", "b" and pos 2, the marker line is a tab, a space and "^". A pos at or beyond
// the length leaves the marker line without a caret, and a negative one leaves it empty.
void echoLine(FILE* stream, const char* line, int pos) {
  size_t length = std::strlen(line);
  // A line feed becomes one visible character, so the echo stays on one row and later columns
  // still match the marker line.
  for (size_t i = 0; i < length; ++i) std::fputc(line[i] == '\n' ? 'L' : line[i], stream);
  std::fputc('\n', stream);
  // An empty line still yields two rows, both blank, like any other echo.
  if (length == 0) {
    std::fputc('\n', stream);
    return;
  }
  for (size_t i = 0; i < length && static_cast<long>(i) <= pos; ++i) {
    if (static_cast<long>(i) == pos)
      std::fputc('^', stream);
    else
      std::fputc(line[i] == '\t' ? '\t' : ' ', stream);
  }
  std::fputc('\n', stream);
}

}  // namespace velk::diagnostics
