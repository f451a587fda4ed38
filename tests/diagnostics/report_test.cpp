#include "diagnostics/report.h"

#include <gtest/gtest.h>

#include "platform/memory_files.h"
#include "support/text_run.h"

namespace velk::diagnostics {
namespace {

using velk::testing::TextRun;

std::string printed(std::string_view format, std::initializer_list<MsgArg> args = {}) {
  TextRun t;
  printMessage(t->reporter, format, args);
  return t.screen();
}

TEST(PrintMessage, Conversions) {
  EXPECT_EQ(printed("n=%d.", {12}), "n=12.");
  // The value does not fit in 32 bits, so a conversion through a narrower integer would show.
  EXPECT_EQ(printed("%d", {int64_t{-9000000000}}), "-9000000000");
  // "%f" pads to seven columns with two decimals: 3.14159 becomes three blanks and "3.14".
  EXPECT_EQ(printed("[%f]", {3.14159}), "[   3.14]");
  EXPECT_EQ(printed("[%f]", {4}), "[   4.00]");  // a whole number through %f
  EXPECT_EQ(printed("[%f]", {-1234.567f}), "[-1234.57]");
  EXPECT_EQ(printed("[%f]", {123456.0}), "[123456.00]");  // wider than seven columns
  EXPECT_EQ(printed("<%s>", {"text"}), "<text>");
  EXPECT_EQ(printed("<%c>", {'x'}), "<x>");
  EXPECT_EQ(printed("100%%"), "100%");
  EXPECT_EQ(printed("%q%d", {5}), "q5");  // an unknown letter takes no argument
  EXPECT_EQ(printed("%s, %d and %f", {"a", 2, 0.5}), "a, 2 and    0.50");
  EXPECT_EQ(printed("\n\tx\n"), "\n\tx\n");
  EXPECT_EQ(printed("50%"), "50%");         // a lone "%" at the end
  EXPECT_EQ(printed("%d and %s", {1}), "1 and s");  // a missing argument
}

TEST(PrintMessage, LogGetsTheSameCharactersOnlyWhileEnabled) {
  TextRun t;
  t.enableLog();
  printMessage(t->reporter, "%s %d %f%%\n", {"a", 7, 2.5});
  EXPECT_EQ(t.screen(), "a 7    2.50%\n");
  EXPECT_EQ(t.log(), t.screen());
  t->reporter.log = nullptr;  // the log closed
  printMessage(t->reporter, "screen only");
  EXPECT_EQ(t.log(), "a 7    2.50%\n");
}

struct ErrorCase {
  int code;
  const char* expected;
};

TEST(ReportError, FormsByCode) {
  const ErrorCase cases[] = {
      {3, "\nERROR: Comments seemed to be mismatched... reached EOF.\n\n"},
      {6, "\nERROR: Unspecified error...\n\n"},
      {9, "\nERROR: Ouch! Can't open the temporary file (huh?).\n\n"},
      {0, "\nERROR: Unspecified error...\n\n"},
      {11, "\n\nERROR: Line 42: Bad i-number.\nab\tcd \n  \t^\n"},
      {66, "\n\nERROR: Line 42: Unspecified error...\nab\tcd \n  \t^\n"},
      {114, "\n\nERROR: Line 42: Error in \"#if\" Statement. \n(N.B. #if and #endif must be "
            "isolated to their own lines \nwith no other data than whitespace.)\nab\tcd \n  \t^\n"},
      {999, ""},
      {1000, "ab\tcd \n  \t^\n"},
      {1001, "\n\nERROR: Line 42: Unspecified error...\nab\tcd \n  \t^\n"},
  };
  for (const ErrorCase& c : cases) {
    TextRun t;
    t->reporter.silent = true;  // errors are never silenced
    reportError(t->reporter, c.code, 42, "ab\tcd ", 3);
    EXPECT_EQ(t.screen(), c.expected) << c.code;
  }
}

TEST(ReportError, LogReceivesTheSameTextAsTheScreen) {
  for (int code : {3, 11, 1000}) {
    TextRun t;
    t.enableLog();
    reportError(t->reporter, code, 7, "rs(x) ", 3);
    EXPECT_FALSE(t.screen().empty());
    EXPECT_EQ(t.log(), t.screen()) << code;
  }
}

TEST(ReportWarning, FormsByCodeAndSilence) {
  const ErrorCase cases[] = {
      {2, "\nWARNING: I-block skipped! (i-no < 0)"},
      {1, "\nWARNING: P3 Duration < 0! (Event turned into rest...)"},
      {5, "\nWARNING: Unspecified warning..."},
      {26, "\n\nWARNING: Line 3: Yowza! Should RD be > 1 (100%)?\nrd(2) \n     ^\n"},
      {39, "\n\nWARNING: Line 3: Unspecified warning...\nrd(2) \n     ^\n"},
  };
  for (const ErrorCase& c : cases) {
    TextRun t;
    t.enableLog();
    reportWarning(t->reporter, c.code, 3, "rd(2) ", 5);
    EXPECT_EQ(t.screen(), c.expected) << c.code;
    EXPECT_EQ(t.log(), c.expected) << c.code;
    TextRun quiet;
    quiet.enableLog();
    quiet->reporter.silent = true;
    reportWarning(quiet->reporter, c.code, 3, "rd(2) ", 5);
    EXPECT_EQ(quiet.screen(), "") << c.code;
    EXPECT_EQ(quiet.log(), "") << c.code;
  }
}

TEST(ReportWarning, AtCursorUsesTheCursor) {
  TextRun t;
  source::setLine(t->cursor, "rd(1.5) x");
  t->cursor.lineNumber = 12;
  t->cursor.pos = 7;
  warnAtCursor(t->reporter, 26);
  EXPECT_EQ(t.screen(), "\n\nWARNING: Line 12: Yowza! Should RD be > 1 (100%)?\nrd(1.5) x\n       ^\n");
}

// A reporter on its own, with no run around it, writing to a stream of the test.
struct BareReporter {
  BareReporter() {
    platform::openTextStream(stream, text);
    reporter.screen = &stream;
  }
  std::string screen() {
    platform::flushStream(stream);
    return text;
  }
  std::string text;
  platform::Stream stream;
  Reporter reporter;
};

struct LayoutCase {
  Severity severity;
  MessagePlace place;
  const char* expected;
};

TEST(PrintReport, LayoutBySeverityAndPlace) {
  const LayoutCase cases[] = {
      {Severity::Error, {}, "\nERROR: P7 is 50% off\n\n"},
      {Severity::Warning, {}, "\nWARNING: P7 is 50% off"},
      {Severity::Error, {true, 4, "p7 x", 3}, "\n\nERROR: Line 4: P7 is 50% off\np7 x\n   ^\n"},
      {Severity::Warning, {true, 4, "p7 x", 3}, "\n\nWARNING: Line 4: P7 is 50% off\np7 x\n   ^\n"},
  };
  for (const LayoutCase& c : cases) {
    BareReporter bare;
    bare.reporter.silent = true;  // the printer itself never looks at -s
    printReport(bare.reporter, c.severity, c.place, "P%d is %s off", {7, "50%"});
    EXPECT_EQ(bare.screen(), c.expected) << c.place.atLine;
  }
}

// A map of combined lines 1..2 in "main.vk", 3..4 in include "b.inc" opened as "sub/b.inc"
// and 5 on in "main.vk" again, from its line 3.
LineMap nestedMap() {
  LineMap map;
  addFile(map, "main.vk", "main.vk");
  addFile(map, "b.inc", "sub/b.inc");
  map.runs = {{1, 0, 1}, {3, 1, 1}, {5, 0, 3}};
  return map;
}

// --diagnostics=gnu: every head names the file as opened, its own line and the column; a
// message without a line takes the caret's, or names velk before any line is read.
TEST(PrintReport, GnuHeads) {
  char line[] = "p7 x";
  struct Case {
    const char* what;
    void (*print)(Reporter&);
    bool caretOnLine;  // the caret stands on combined line 4, position 1
    const char* expected;
  };
  const Case cases[] = {
      {"error at a line", [](Reporter& r) { printReport(r, Severity::Error, {true, 4, "p7 x", 3}, "bad"); }, false,
       "\nsub/b.inc:2:4: error: bad\np7 x\n   ^\n"},
      {"warning at a line", [](Reporter& r) { printReport(r, Severity::Warning, {true, 6, "p7 x", 0}, "odd"); },
       false, "\nmain.vk:4:1: warning: odd\np7 x\n^\n"},
      {"error without a line, at the caret", [](Reporter& r) { printReport(r, Severity::Error, {}, "eof"); }, true,
       "\nsub/b.inc:2:2: error: eof\n"},
      {"error without a line or a caret", [](Reporter& r) { printReport(r, Severity::Error, {}, "eof"); }, false,
       "\nvelk: error: eof\n"},
      {"a message whose echo comes later",
       [](Reporter& r) { reportMessage(r, MessageId::kMsgNoSuchMacro, echoedLater(4), {"own"}); }, true,
       "\nsub/b.inc:2:2: error: There is no macro \"own\" in your input file!\n"},
      {"a message that prints its own head",
       [](Reporter& r) { printMessage(r, "\n\nERROR: Line %L: %s\n", {int64_t{2}, "own"}); }, false,
       "\nmain.vk:2:1: error: own\n"},
      {"a message without a line", [](Reporter& r) { printMessage(r, "\nERROR: P%d is blank\n\n", {5}); }, true,
       "\nsub/b.inc:2:2: error: P5 is blank\n\n"},
      {"a warning without a line", [](Reporter& r) { printMessage(r, "\nWARNING: Tempo #%d", {2}); }, true,
       "\nsub/b.inc:2:2: warning: Tempo #2"},
      {"other text", [](Reporter& r) { printMessage(r, "\n\tOpening include file \"%s\"...", {"b.inc"}); }, true,
       "\n\tOpening include file \"b.inc\"..."},
  };
  for (const Case& c : cases) {
    BareReporter bare;
    bare.reporter.gnuFormat = true;
    bare.reporter.lineMap = nestedMap();
    Caret caret{line, 1, 4};
    if (c.caretOnLine) bare.reporter.caret = &caret;
    c.print(bare.reporter);
    EXPECT_EQ(bare.screen(), c.expected) << c.what;
  }
}

// The specified label, with the path as opened where it differs from the name and the name's
// quotes, backslashes and control characters escaped.
TEST(LineLabel, NamesAndPaths) {
  LineMap map = nestedMap();
  EXPECT_EQ(lineLabel(map, 2), "2");
  EXPECT_EQ(lineLabel(map, 4), "4 (in \"b.inc\" at \"sub/b.inc\", line 2)");
  EXPECT_EQ(lineLabel(map, 6), "6 (in \"main.vk\", line 4)");
  addFile(map, "q\"x\\\t.inc", "q\"x\\\t.inc");
  map.runs.push_back({9, 2, 1});
  EXPECT_EQ(lineLabel(map, 9), "9 (in \"q\\\"x\\\\\\x09.inc\", line 1)");
}

TEST(ReportWarning, AtCursorWithoutACaretHasAnEmptyLine) {
  BareReporter bare;
  warnAtCursor(bare.reporter, 26);
  EXPECT_EQ(bare.screen(), "\n\nWARNING: Line 0: Yowza! Should RD be > 1 (100%)?\n\n\n");
}

TEST(PrintTrace, LeavesTheStandardOutputToAnOutputWrittenThere) {
  for (bool outputThere : {false, true}) {
    TextRun t;
    t.enableLog();
    t->reporter.outputOnStandardOutput = outputThere;
    printTrace(t->reporter, "\ntime = 0.500000");
    EXPECT_EQ(t.standardOutput(), outputThere ? "" : "\ntime = 0.500000");
    EXPECT_EQ(t.screen(), outputThere ? "\ntime = 0.500000" : "");
    EXPECT_EQ(t.log(), "");  // a trace is not copied to the log
  }
}

struct EchoCase {
  const char* line;
  int pos;
  const char* expected;
};

// The marker line has one character for each one before the position, a tab staying a tab so that
// the caret lines up at any tab width. In "ab\ncd " position 4 is the "d": the line feed counts as
// one column, and four blanks precede the caret. The marker stops at the end of the line, so
// position 9 in a three-character line gives only three characters.
TEST(EchoLine, MarkerLine) {
  const EchoCase cases[] = {
      {"a\tbc", 2, "a\tbc\n \t^\n"},
      {"abc", 0, "abc\n^\n"},
      {"\t\tx", 2, "\t\tx\n\t\t^\n"},
      {"ab\ncd ", 4, "abLcd \n    ^\n"},   // a line feed of an expanded body shows as L
      {"abc", 3, "abc\n   \n"},            // at the end: blanks, no caret
      {"a\tc", 9, "a\tc\n \t \n"},         // past the end: tabs kept, no caret
      {"abc", -1, "abc\n\n"},              // negative: an empty marker line
      {"", 0, "\n\n"},                     // an empty line: two line breaks
      {"", 5, "\n\n"},
  };
  for (const EchoCase& c : cases) {
    TextRun t;
    echoLine(t->files.screen, c.line, c.pos);
    EXPECT_EQ(t.screen(), c.expected) << c.line << " @" << c.pos;
  }
}

// A hint waits for the message of its code at its line: another code, another line or -s
// drops it, and it is shown once.
TEST(Hints, FollowOnlyTheirOwnMessage) {
  struct Case {
    const char* label;
    int code;             // the hint's code (0: any message at its line)
    int reported;         // the error reported
    int64_t line;         // the line it is reported at
    bool silent;
    bool shown;
  };
  const Case cases[] = {
      {"its code", kBadValue, kBadValue, 3, false, true},
      {"any code", 0, kBadValue, 3, false, true},
      {"another code", kBadValue, kMissingParen, 3, false, false},
      {"another line", kBadValue, kBadValue, 4, false, false},
      {"-s", kBadValue, kBadValue, 3, true, false},
  };
  for (const Case& c : cases) {
    TextRun t("\n\nrd(2)\n");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(t.readNextLine(), 0);
    t->reporter.silent = c.silent;
    setHint(t->reporter, c.code, HintId::kHintDecibelRange, {"100"});
    reportError(t->reporter, c.reported, c.line, "rd(2) ", 1);
    bool shown = t.screen().ends_with("^\nhint: decibels run 0 to 96; 100 is outside.\n");
    EXPECT_EQ(shown, c.shown) << c.label << "\n" << t.screen();
    std::string before = t.screen();
    reportError(t->reporter, c.reported, c.line, "rd(2) ", 1);
    EXPECT_EQ(t.screen().substr(before.size()).find("hint:"), std::string::npos) << c.label;
  }
}

TEST(Hints, EveryHintHasItsText) {
  for (const char* format : hintTable()) EXPECT_GT(std::string_view(format).size(), 10u);
  EXPECT_STREQ(hintFormat(HintId::kHintSharpIsS), "a sharp is written s (cs4), a flat f (df4), a natural n.");
}

}  // namespace
}  // namespace velk::diagnostics
