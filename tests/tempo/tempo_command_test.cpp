/*
 * Feeds te commands as text to the parser and compares the returned code, the stored tempo map,
 * its listing and the screen text. The fixture's te() calls the tempo parser directly, while the
 * caret table goes through the g-block reader and then prints the failure itself. The map and the
 * screen text build up over the commands of one test, so the order of te commands and of screen
 * checks matters.
 */
#include "tempo/tempo_command.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/report.h"
#include "support/text_run.h"
#include "tempo/tempo_map.h"

namespace velk::tempo {
namespace {

// Runs te commands given as input text (the cursor just after "te") on one context and
// keeps the screen text.
class TempoCommandTest : public ::testing::Test {
 protected:
  // `arguments` leaves out the "te" because parsing starts at the beginning of the line just read.
  // feed() replaces the input but not the map, so successive calls act on the same tempo map.
  int te(const std::string& arguments) {
    run.feed(arguments);
    run.readNextLine();
    return parseTempoCommand(run->reader, run->tempo, run->reporter);
  }

  std::string screenText() { return run.screen(); }

  // The screen keeps everything printed since the test began, so the length is taken before the
  // dump and only what follows it is returned. The dump itself stays on the screen for later
  // checks.
  std::string listing() {
    size_t before = screenText().size();
    dumpTempoMap(run->tempo, run->reporter);
    return screenText().substr(before);
  }

  // gtest builds a new fixture object for each test, so each starts with the default map and an
  // empty screen.
  testing::TextRun run;
};

TEST_F(TempoCommandTest, OneTermSetsConstantTempoAndLaterOneReplacesIt) {
  ASSERT_EQ(te("(90)"), 0);
  EXPECT_FLOAT_EQ(tempoAt(run->tempo, 0), 90);
  // Beat 5000 lies past the end time of 1000 that the listing below shows for a one-term tempo:
  // the end tempo holds from there on.
  EXPECT_FLOAT_EQ(tempoAt(run->tempo, 5000), 90);
  ASSERT_EQ(te(" ( 120 ) "), 0);
  EXPECT_FLOAT_EQ(tempoAt(run->tempo, 3), 120);
  EXPECT_EQ(run->tempo.segments.size(), 1u);
  EXPECT_EQ(listing(),
            "\n  Stored Tempos (There are 1 defs):"
            "\n\t1: Stime    0.00, Etime 1000.00, Stempo  120.00, Etempo  120.00, Type F\n");
}

TEST_F(TempoCommandTest, LongFormReplacesOrAppendsAndListsCurves) {
  ASSERT_EQ(te("(0 10 60 120)"), 0);
  EXPECT_EQ(run->tempo.segments.size(), 1u);
  // Halfway through, r = 0.5, so the tempo is 60 + 0.25 * (120 - 60) = 75.
  EXPECT_FLOAT_EQ(tempoAt(run->tempo, 5), 75);  // type e: r squared
  // Starting at 0 again, this replaces the first change instead of adding one; commas separate
  // terms as blanks do.
  ASSERT_EQ(te("(0, 10, 60, 120, v2.5)"), 0);
  EXPECT_FLOAT_EQ(run->tempo.segments[0].Type, 3);
  EXPECT_FLOAT_EQ(run->tempo.segments[0].Vcurve, 2.5);
  ASSERT_EQ(te("(20 30 120 60 s)"), 0);
  EXPECT_EQ(run->tempo.segments.size(), 2u);
  // Must come before listing(), which prints on the same screen.
  EXPECT_EQ(screenText(), "");  // no order conflict: 20 is not below 10
  EXPECT_EQ(listing(),
            "\n  Stored Tempos (There are 2 defs):"
            "\n\t1: Stime    0.00, Etime   10.00, Stempo   60.00, Etempo  120.00, Type U, Vcurve =    2.50"
            "\n\t2: Stime   20.00, Etime   30.00, Stempo  120.00, Etempo   60.00, Type S\n");
}

TEST_F(TempoCommandTest, OrderConflictIsReportedAfterEveryLaterTe) {
  ASSERT_EQ(te("(0 10 60 120)"), 0);
  ASSERT_EQ(te("(5 30 120 60)"), 0);
  // This change conflicts with nothing, but the whole map is checked again, so the start of #2 at
  // 5, below the end of #1 at 10, is reported a second time.
  ASSERT_EQ(te("(40 50 60 60 f)"), 0);
  const std::string warning = "\nWARNING: Tempo #2 conflicts with previous tempo's end time!";
  EXPECT_EQ(screenText(), warning + warning);
}

TEST_F(TempoCommandTest, ManySegmentsAreKept) {
  for (int i = 1; i <= 60; ++i) {
    std::string arguments = "(";
    arguments += std::to_string(i * 10);
    arguments += ' ';
    arguments += std::to_string(i * 10 + 5);
    arguments += " 60 90)";
    ASSERT_EQ(te(arguments), 0);
  }
  // No start time here is 0, so the segment that a fresh map already holds stays in front of the
  // 60 added ones.
  EXPECT_EQ(run->tempo.segments.size(), 61u);
  EXPECT_FLOAT_EQ(tempoAt(run->tempo, 605), 90);
}

struct BadTe {
  const char* arguments;
  int code;
};

TEST_F(TempoCommandTest, ErrorsInTheirOrder) {
  const BadTe cases[] = {
      {"90)", 96},           {"(x)", 150},           {"(0 x)", 151},
      {"(0 10 x)", 152},     {"(0 10 60 x)", 153},   {"(0 10 60 120 v0)", 63},
      {"(0 10 60 120 e*)", 64}, {"(0 10 60 120 x)", 19}, {"(0 10 60 120", 19},
      {"(-1 10 60 120)", 155}, {"(0 10001 60 120)", 156}, {"(0 10 0.5 60)", 157},
      {"(0 10 60 5000)", 158}, {"(10 5 60 60)", 159},   {"(4001)", 46},
      {"(0.5)", 46},
  };
  // The cases share one context; feed() drops whatever a failed command left unread.
  for (const BadTe& c : cases) EXPECT_EQ(te(c.arguments), c.code) << c.arguments;
}

// The same errors as the screen shows them, from a g-block: the message, the line and the
// caret under the place where the reading stopped.
TEST(TempoCommandErrors, MessageAndCaret) {
  struct Case {
    const char* input;
    int code;
    const char* screen;
  };
  // The caret shows when each check runs. A term that is no number stops on its first character,
  // but ranges and backwards times are checked once all four terms are read, so the caret is under
  // the ")". A single tempo is checked after the ")", one column further. The blank ending each
  // echoed line stands where the line feed was.
  const Case cases[] = {
      {"te(a)\n", kBadTempoStart,
       "\n\nERROR: Line 1: \"te\" term1, expecting a tempo or start time.\n"
       "te(a) \n"
       "   ^\n"},
      {"te(0 a)\n", kBadTempoEndTime,
       "\n\nERROR: Line 1: \"te\" term2, bad end time.\n"
       "te(0 a) \n"
       "     ^\n"},
      {"te(0 10 a)\n", kBadStartTempo,
       "\n\nERROR: Line 1: \"te\" term3, bad start tempo.\n"
       "te(0 10 a) \n"
       "        ^\n"},
      {"te(0 10 60 a)\n", kBadEndTempo,
       "\n\nERROR: Line 1: \"te\" term4, bad end tempo.\n"
       "te(0 10 60 a) \n"
       "           ^\n"},
      {"te(10001 10002 60 60)\n", kTempoStartOutOfRange,
       "\n\nERROR: Line 1: \"te\" term1 (start time), out of range.\n"
       "te(10001 10002 60 60) \n"
       "                    ^\n"},
      {"te(0 10001 60 60)\n", kTempoEndOutOfRange,
       "\n\nERROR: Line 1: \"te\" term2 (end time), out of range.\n"
       "te(0 10001 60 60) \n"
       "                ^\n"},
      {"te(0 10 0.5 60)\n", kStartTempoOutOfRange,
       "\n\nERROR: Line 1: \"te\" term3 (start tempo), out of range.\n"
       "te(0 10 0.5 60) \n"
       "              ^\n"},
      {"te(0 10 60 5000)\n", kEndTempoOutOfRange,
       "\n\nERROR: Line 1: \"te\" term4 (end tempo), out of range.\n"
       "te(0 10 60 5000) \n"
       "               ^\n"},
      {"te(10 5 60 60)\n", kTempoTimesBackwards,
       "\n\nERROR: Line 1: \"te\" term1 and term2 (times), are backwards!\n"
       "te(10 5 60 60) \n"
       "             ^\n"},
      {"te(0 10 60 120 x)\n", kMissingParen,
       "\n\nERROR: Line 1: Missing \")\".\n"
       "te(0 10 60 120 x) \n"
       "               ^\n"},
      {"te(4001)\n", kBadSingleTempo,
       "\n\nERROR: Line 1: Format te(f): f = real number.\n"
       "te(4001) \n"
       "        ^\n"},
      {"te(0 10 60 120 v0)\n", kBadExponent,
       "\n\nERROR: Line 1: Bad user-defined curve type (must be > 0).\n"
       "te(0 10 60 120 v0) \n"
       "                 ^\n"},
      {"te(0 10 60 120 e*)\n", kBeatRelatedRefused,
       "\n\nERROR: Line 1: Beat-related move (*) not allowed when DDF time = events or in TE)\n"
       "te(0 10 60 120 e*) \n"
       "                ^\n"},
      {"te x(90)\n", kCharactersBeforeParen,
       "\n\nERROR: Line 1: Illegal characters between command name and \"(\"\n"
       "te x(90) \n"
       "   ^\n"},
  };
  for (const Case& c : cases) {
    // A new run for each case, since the whole screen is compared.
    testing::TextRun fixture;
    int code = fixture.readGlobals(c.input);
    EXPECT_EQ(code, c.code) << c.input;
    // Reported as the run reports a failed g-block: at the cursor.
    RunContext& run = fixture.run();
    diagnostics::reportError(run.reporter, code, run.cursor.lineNumber, run.cursor.line, run.cursor.pos);
    EXPECT_EQ(fixture.screen(), c.screen) << c.input;
  }
}

TEST_F(TempoCommandTest, BoundsAreAcceptedAndWarningsComeInOrder) {
  ASSERT_EQ(te("(0 10000 1 4000)"), 0);
  ASSERT_EQ(te("(0 700 60 350)"), 0);
  std::string text = screenText();
  size_t late = text.find("This tempo change is quite long. Is that okay?");
  size_t fast = text.find("Tempo2 is quite fast. Is that okay?");
  ASSERT_NE(late, std::string::npos);
  ASSERT_NE(fast, std::string::npos);
  EXPECT_LT(late, fast);
  // Only the first command can cause this one, with its start tempo of 1; a start of 60 draws no
  // warning in the long-form test.
  EXPECT_NE(text.find("Tempo1 is quite slow. Is that okay?"), std::string::npos);  // tempo 1
}

TEST_F(TempoCommandTest, WarningsAreSilencedWithS) {
  run->reporter.silent = true;
  // 400 is within the accepted 1 to 4000, so the command still succeeds.
  ASSERT_EQ(te("(400)"), 0);
  EXPECT_EQ(screenText(), "");
}

}  // namespace
}  // namespace velk::tempo
