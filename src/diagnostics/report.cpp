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

}  // namespace

void printMessage(Reporter& reporter, std::string_view format, std::initializer_list<MsgArg> args) {
  platform::Stream* screen = reporter.screen;
  platform::Stream* log = reporter.log;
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
        putBoth(screen, log, lineLabel(reporter.lineMap, arg.whole));
        break;
      case 'c': {
        char ch = static_cast<char>(arg.whole);
        putBoth(screen, log, std::string_view(&ch, 1));
        break;
      }
    }
  }
}

void printReport(Reporter& reporter, Severity severity, const MessagePlace& place, std::string_view format,
                 std::initializer_list<MsgArg> args) {
  const char* name = severity == Severity::Error ? "ERROR" : "WARNING";
  if (!place.atLine) {
    // A message about the whole run stands on its own line; an error's is followed by a
    // blank line, a warning's by nothing.
    printMessage(reporter, "\n%s: ", {name});
    printMessage(reporter, format, args);
    if (severity == Severity::Error) printMessage(reporter, "\n\n");
    return;
  }
  printMessage(reporter, "\n\n%s: Line %L: ", {name, place.lineNumber});
  printMessage(reporter, format, args);
  printMessage(reporter, "\n");
  echoToScreenAndLog(reporter, place.line, place.pos);
}

void printTrace(Reporter& reporter, std::string_view text) {
  platform::Stream* stream = reporter.outputOnStandardOutput ? reporter.screen : reporter.standardOutput;
  if (stream) platform::putText(*stream, text);
}

void printErrorHead(Reporter& reporter, int64_t lineNumber) {
  printMessage(reporter, "\n\nERROR: Line %L: ", {lineNumber});
}

void reportError(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos) {
  if (code == kSelfReported) return;
  if (code == kSelfReportedLine) {
    echoToScreenAndLog(reporter, line, pos);
    return;
  }
  MessagePlace place{code > kHighestCodeWithoutLine, lineNumber, line, pos};
  printReport(reporter, Severity::Error, place, "%s", {errorMessage(code)});
}

void reportWarning(Reporter& reporter, int code, int64_t lineNumber, const char* line, int pos) {
  if (reporter.silent) return;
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
