/*
 * Feeds short pieces of i-block text to parseIBlock and compares what comes back: the return code,
 * the dumped event list, the text on the screen and the settings left in run.iblock. Many of the
 * tests are tables of inputs, and each row gets its own TextRun, so that no event, tempo or
 * p-field setting passes from one row to the next. The order within a row matters: build the run,
 * set its switches, read the first line, parse, and only then look at the results. The test of
 * single recognised words goes round the block and calls recogniseAtCursor on a bare line.
 */
#include "iblock/iblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "source/cursor.h"
#include "support/text_run.h"

namespace velk::iblock {
namespace {

using testing::TextRun;

// Holds its own strings, because the run that the results are taken from ends when parse()
// returns.
struct Parsed {
  int code;
  std::string dump;
  std::string screen;
};

// Parses the first i-block of `text` as the driver does, with the cursor on its "i".
Parsed parse(const std::string& text, bool midi = false) {
  TextRun fixture(text);
  RunContext& run = fixture.run();
  run.settings.midiOutput = midi;
  // The result is not checked here: when there is no line to read, parseIBlock itself gives
  // kEndOfInput, which NothingLeftIsNoBlock counts on.
  fixture.readNextLine();
  int code = parseIBlock(run.parser);
  // The p-field count comes from the block's own header, so the dump can be made only after the
  // parse.
  return {code, engine::dumpEventList(run.events, run.iblock.pfieldCount), fixture.screen()};
}

// Events as "start duration beat | p4 ..." dumps; marks are cleared by every statement
// start, so they are left in place.
TEST(IBlockTest, BlocksGiveTheirEvents) {
  // In a dump the mark comes first, then start in seconds, duration and beat. With a plain factor
  // in p3 the duration is the p2 interval times that factor: in the second case p2 3 and p3 .5
  // give events at 0 and 3 that last 1.5.
  struct Case {
    const char* input;
    const char* dump;
  };
  // The third header number is a length in beats when positive and a number of events when
  // negative. In the third case the intervals run 1 and then 1 2 over and over, so events start at
  // 0, 1, 2, 4, 5, 7 and 8, and the next one, at 10, falls outside the block. Slashes and x count
  // the copies in all, not the extra ones: 4// is 4 4, 4 x3 is 4 4 4, and x1 adds nothing.
  const Case cases[] = {
      {"i1=3 0 4 {p2 1 1 p3 1}", "0 0 1 0; 0 1 1 1; 0 2 1 2; 0 3 1 3"},
      {"i1=3 0 4 {p2 3 p3 .5}", "0 0 1.5 0; 0 3 1.5 3"},
      {"i1=3 0 10 {p2 1 <1 2> p3 1}",
       "0 0 1 0; 0 1 1 1; 0 2 2 2; 0 4 1 4; 0 5 2 5; 0 7 1 7; 0 8 2 8"},
      {"i1=3 0 -4 {p2 0 p3 1}", "0 0 0 0; 0 0 0 0; 0 0 0 0; 0 0 0 0"},
      {"i1=3 2 -2 {p2 .5 1 p3 1}", "0 2 0.5 2; 0 2.5 1 2.5"},
      {"i1=4 0 -5 {p2 1 p3 1 p4 7}", "0 0 1 0 | 7; 0 1 1 1 | 7; 0 2 1 2 | 7; 0 3 1 3 | 7; 0 4 1 4 | 7"},
      {"i1=4 0 -9 {p2 1 p3 1 p4 1 2 <3 4>}",
       "0 0 1 0 | 1; 0 1 1 1 | 2; 0 2 1 2 | 3; 0 3 1 3 | 4; 0 4 1 4 | 3; 0 5 1 5 | 4; "
       "0 6 1 6 | 3; 0 7 1 7 | 4; 0 8 1 8 | 3"},
      {"i1=4 0 -5 {p2 1 p3 1 p4 4// 5 6 7}", "0 0 1 0 | 4; 0 1 1 1 | 4; 0 2 1 2 | 5; 0 3 1 3 | 6; 0 4 1 4 | 7"},
      {"i1=4 0 -5 {p2 1 p3 1 p4 4 / / / 5 6}", "0 0 1 0 | 4; 0 1 1 1 | 4; 0 2 1 2 | 4; 0 3 1 3 | 5; 0 4 1 4 | 6"},
      {"i1=4 0 -4 {p2 1 p3 1 p4 4 x3 5}", "0 0 1 0 | 4; 0 1 1 1 | 4; 0 2 1 2 | 4; 0 3 1 3 | 5"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 4 x1 5 6}", "0 0 1 0 | 4; 0 1 1 1 | 5; 0 2 1 2 | 6"},
      // two loops replay as one cycle 1 2 4 5
      {"i1=4 0 -9 {p2 1 p3 1 p4 <1 2> 3 <4 5>}",
       "0 0 1 0 | 1; 0 1 1 1 | 2; 0 2 1 2 | 3; 0 3 1 3 | 4; 0 4 1 4 | 5; 0 5 1 5 | 1; "
       "0 6 1 6 | 2; 0 7 1 7 | 4; 0 8 1 8 | 5"},
      // a rest under "no" negates the receiving event's duration
      {"i1=4 0 -3 {p2 1 p3 1 p4 no c4 r e4}", "0 0 1 0 | 48; 0 1 -1 1 | -1; 0 2 1 2 | 52"},
      {"i1=4 0 -2 {p2 1 p3 1 p4 op 8.005 8.115}", "0 0 1 0 | 49; 0 1 1 1 | 60"},
      {"i1=4 0 -2 {p2 1 p3 1 p4 opx 8.005 8.115}", "0 0 1 0 | 48.5; 0 1 1 1 | 59.5"},
      {"i1=4 0 -1 {p2 1 p3 1 p4 no c4}", "0 0 1 0 | 48"},
      // the rest given before P3: a factor keeps it a rest, 1000+n makes it sound
      {"i1=4 0 -2 {p2 1 p4 no r r p3 .5 1002}", "0 0 -0.5 0 | -1; 0 1 2 1 | -1"},
      // P2 in beats with rhythm values; P3 duration codes
      {"i1=3 0 3 {p2 rh 4 8 8 -4 p3 200.5}", "0 0 1.5 0; 0 1 1 1; 0 1.5 1 1.5; 0 2 -0.5 2"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 pf(2) 1 2 3}", "0 0 1 0 | 2; 0 1 1 1 | 4; 0 2 1 2 | 6"},
      {"i1=4 0 -2 {p2 1 p3 1 p4 db 60 z}", "0 0 1 0 | 999; 0 1 1 1 | 999"},
      // a fused P2 event starts with the previous one; time moves on by the longer interval
      {"i1=3 0 -3 {p2 1 :2 1 p3 1}", "0 0 1 0; 0 0 2 0; 0 2 1 3"},
      // comments, commas and rd/rs before the statements
      {"i1 = 3, 0, 2 { ; a note\n rd(0) rs(3) /* c */ p2 (re2) 1, 1 ; x\n p3 in 1 }",
       "0 0 1 0; 0 1 1 1"},
      // full block: the rest of the statement is passed over up to the next p
      {"i1=4 0 -2 {p2 1 2 3 4 p3 1 p4 5}", "0 0 1 0 | 5; 0 1 2 1 | 5"},
      // a fuse mark in P3 has no event to insert: the count stays and nothing wraps round
      {"i1=4 0 -2 {p2 1 p3 1 : 2 p4 5}", "0 0 1 0 | 5; 0 1 2 1 | 5"},
      // nor does the replay of a P3 loop that ends on a fused value
      {"i1=4 0 -3 {p2 1 2 4 p3 <.5 : .25> p4 1}", "0 0 0.5 0 | 1; 0 1 0.5 1 | 1; 0 3 2 3 | 1"},
      // start 4 beats at tempo 60 is 4 seconds
      {"i1=3 4 -1 {p2 1 p3 1}", "0 4 1 4"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.input);
    // EXPECT lets the loop go on after a mismatch, so one run shows all the rows that fail; the
    // input in the message tells them apart.
    EXPECT_EQ(p.code, 0) << c.input << "\n" << p.screen;
    EXPECT_EQ(p.dump, c.dump) << c.input;
  }
}

// A fuse mark after p2 makes new events at the same start. The header asks for 3 events, and p5
// pairs c4 with e4 on each of them, which makes 6.
TEST(IBlockTest, FusedNotesInLaterStatements) {
  Parsed p = parse("i1=5 0 -3 {p2 1 p3 1 p4 1 p5 no c4 : e4}");
  ASSERT_EQ(p.code, 0) << p.screen;
  // The inserted event takes over start, duration and p4 from the one it is fused to and differs
  // in p5 alone. Its mark of 1 is still there because no statement follows p5 to clear it.
  EXPECT_EQ(p.dump,
            "0 0 1 0 | 1 48; 1 0 1 0 | 1 52; 0 1 1 1 | 1 48; 1 1 1 1 | 1 52; "
            "0 2 1 2 | 1 48; 1 2 1 2 | 1 52");
  // Compared as a whole, so the change of the event count has to be the one message of this block.
  EXPECT_EQ(p.screen, "\n\tP5: Fused data changed \"events\" from 3 to 6");
}

// The fused 2 in p4 turns 2 events into 3 before p5 is read. p5 then has to go by the new count:
// with the header's 2 the last event would be left without its 9.
TEST(IBlockTest, StatementsAfterFusedOnesFillEveryEvent) {
  Parsed p = parse("i1=5 0 -2 {p2 1 p3 1 p4 1 :2 3 p5 9}");
  ASSERT_EQ(p.code, 0) << p.screen;
  // The inserted event shows mark 0 here, unlike in the test above, because the start of p5 has
  // cleared it.
  EXPECT_EQ(p.dump, "0 0 1 0 | 1 9; 0 0 1 0 | 2 9; 0 1 1 1 | 3 9");
}

// Checks the return code alone. Where a row gives 1000, the parser has printed its own message, as
// SelfReportedMessages shows for a header with 2 p-fields.
TEST(IBlockTest, Errors) {
  struct Case {
    const char* input;
    int code;
  };
  // P-fields have to come in order and without a gap: p3 first gives 15, a second p2 gives 70, p4
  // straight after p2 gives 71, and p5 in a block of 4 p-fields gives 44. The specifiers re8 and
  // bn7 are one past the range, since OutputSpecifiers below has re7 and bn6 accepted. An interval
  // of 0 is an error in these blocks of beats, while a block counted in events takes it, as in
  // BlocksGiveTheirEvents.
  const Case cases[] = {
      {"i x=3 0 4 {p2 1 p3 1}", 11},
      {"i99999=3 0 4 {p2 1 p3 1}", 11},
      {"i1=3 -1 4 {p2 1 p3 1}", 12},
      {"i1=3 0 a {p2 1 p3 1}", 121},
      {"i1=3 0 {p2 1 p3 1}", 120},
      {"i1=3 0 - {p2 1 p3 1}", 14},
      {"i1=3 0 4 p2 1 p3 1}", 30},
      {"i1 3 0 4 {p2 1 p3 1}", 34},
      {"i1=x 0 4 {p2 1 p3 1}", 35},
      {"i1=2 0 4 {p2 1 p3 1}", 1000},
      {"i1=129 0 4 {p2 1 p3 1}", 1000},
      {"i1=3 0 10000.5 {p2 1 p3 1}", 1000},
      {"i1=3 0 4 {p3 1 p2 1}", 15},
      {"i1=3 0 4 {p2 1 p2 1}", 70},
      {"i1=4 0 4 {p2 1 p5 1}", 44},
      {"i1=4 0 4 {p1 1}", 16},
      {"i1=4 0 4 {p2 1 p4 1}", 71},
      {"i1=3 0 4 {ra(1) p2 1 p3 1}", 23},
      {"i1=3 0 4 {x p2 1 p3 1}", 73},
      {"i1=3 0 4 {p2 1 p3 1", 5},
      {"i1=3 0 4 {/* p2 1 p3 1}", 25},
      {"i1=3 0 4 {p2 1 /* p3 1}", 25},
      {"i1=3 0 4 {p2 ; only a comment\n p3 1}", 999},
      {"i1=3 0 0 {p2 1 p3 1}", 999},
      {"i1=3 0 4 {p2 (re8) 1 p3 1}", 17},
      {"i1=4 0 4 {p2 1 p3 1 p4 (bn7) 1}", 17},
      {"i1=4 0 4 {p2 1 p3 1 p4 (zz) 1}", 17},
      {"i1=3 0 4 {p2 1 p3 (in) 1}", 18},
      {"i1=4 0 4 {p2 1 p3 1 p4 (re 3) 1}", 19},
      {"i1=3 0 4 {p2 no c4 p3 1}", 21},
      {"i1=3 0 4 {p2 1 p3 rh 4}", 26},
      {"i1=3 0 4 {p2 1 > p3 1}", 43},
      {"i1=3 0 4 {p2 1 < 1 < p3 1}", 43},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 : < 2}", 43},
      {"i1=3 0 4 {p2 ra(1) p3 1}", 38},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 #define}", 23},
      {"i1=4 0 4 {p2 1 p3 1 p4 rw(1)}", 38},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 a}", 27},
      {"i1=4 0 4 {p2 1 p3 1 p4 in .5}", 27},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 x}", 24},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 x a}", 24},
      {"i1=4 0 4 {p2 1 p3 1 p4 no h4}", 23},
      {"i1=4 0 4 {p2 1 p3 1 p4 <// 1}", 73},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 < // 2>}", 45},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 < : 2>}", 45},
      {"i1=4 0 4 {p2 1 p3 1 p4 : 1}", 73},
      {"i1=4 0 4 {p2 1 p3 1 p4 1 :: 2}", 49},
      {"i1=3 0 4 {p2 0 p3 1}", 54},
      {"i1=3 0 4 {p2 1 p3 1 pf 2}", 96},
      {"i1=3 0 4 {p2 pf(2) 1 p3 1}", kFactorInP2},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.input);
    // The screen is added to the failure text only; what it holds is not part of the check.
    EXPECT_EQ(p.code, c.code) << c.input << "\n" << p.screen;
  }
}

// Generator errors as the screen shows them: the message, the line and the caret under the
// place where the reading stopped, after any warning the same block gave first.
TEST(IBlockTest, GeneratorErrorsWithMessageAndCaret) {
  const std::string kFive = "i1 = 5 0 -2 {\np2 1\np3 1\np4 0 2\n";  // p5 holds the generator
  struct Case {
    // A std::string, because many rows are put together from kFive and a last statement.
    std::string input;
    int code;
    const char* screen;
  };
  const Case cases[] = {
      {kFive + "p5 ex(-2 1 [p + 1])\n}\n", kBadPfield,
       "\n\nERROR: Line 5: Bad p-field number.\n"
       "p5 ex(-2 1 [p + 1]) \n"
       "               ^\n"},
      {kFive + "p5 ex(-2 1 [p4 + q])\n}\n", kBadValue,
       "\n\nERROR: Line 5: Value out of bounds or syntax error.\n"
       "p5 ex(-2 1 [p4 + q]) \n"
       "                 ^\n"},
      {"i1 = 4 0 -2 {\np2 1\np3 1\np4 1 #define\n}\n", kBadValue,
       "\n\nERROR: Line 4: Value out of bounds or syntax error.\n"
       "p4 1 #define \n"
       "      ^\n"},
      {kFive + "p5 ra x(-2 1 1)\n}\n", kNoOpenParen,
       "\n\nERROR: Line 5: Illegal characters between DDF name and \"(\".\n"
       "p5 ra x(-2 1 1) \n"
       "      ^\n"},
      {kFive + "p5 ra(-2 1 [1 2 3])\n}\n", kTooManyValues,
       "\n\nERROR: Line 5: A maximum of two values expected.\n"
       "p5 ra(-2 1 [1 2 3]) \n"
       "                ^\n"},
      {kFive + "p5 ra(-2 1 1\n}\n", kNoShare,
       "\n\nERROR: Line 6: Percentage value expected. (Missing \")\" in last DDF?)\n"
       "} \n"
       "^\n"},
      {kFive + "p5 se(-2 1 [])\n}\n", kBadBracketValue,
       "\n\nERROR: Line 5: Value missing in []s, bad input type, or out of bounds\n"
       "p5 se(-2 1 []) \n"
       "            ^\n"},
      {kFive + "p5 ra(t 1 1)\n}\n", kBadSpan,
       "\n\nERROR: Line 5: Bad number of beats or events.\n"
       "p5 ra(t 1 1) \n"
       "      ^\n"},
      {kFive + "p5 mo(-2 1 f 1 a)\n}\n", kBadSingleValue,
       "\n\nERROR: Line 5: Value(s) or []s missing?\n"
       "p5 mo(-2 1 f 1 a) \n"
       "               ^\n"},
      {kFive + "p5 ra(-2 .5 1 .4 2)\n}\n", kSharesNotOne,
       "\n\nERROR: Line 5: Percentages must add up to 1.0.\n"
       "p5 ra(-2 .5 1 .4 2) \n"
       "                   ^\n"},
      {kFive + "p5 ex(-2 [p4])\n}\n", kBadExShare,
       "\n\nERROR: Line 5: Error in EX data (equations need to be in []s).\n"
       "p5 ex(-2 [p4]) \n"
       "         ^\n"},
      {kFive + "p5 rw(-2 1 0 10 1.5 2)\n}\n", kBadWindow,
       "\n\nERROR: Line 5: RW command: Window % value out of range (must be 0-1).\n"
       "p5 rw(-2 1 0 10 1.5 2) \n"
       "                   ^\n"},
      {kFive + "p5 rw(-2 1 0 10 .5 11)\n}\n", kBadWalkStart,
       "\n\nERROR: Line 5: RW command: Starting value out of range.\n"
       "p5 rw(-2 1 0 10 .5 11) \n"
       "                     ^\n"},
      {kFive + "p5 ho(-2 x)\n}\n", kBadRangeValue,
       "\n\nERROR: Line 5: RW command: Bad range value.\n"
       "p5 ho(-2 x) \n"
       "         ^\n"},
      {kFive + "p5 ho(T*x 1)\n}\n", kBadTimeFactor,
       "\n\nERROR: Line 5: TIME Varibale: Bad time percentage.\n"
       "p5 ho(T*x 1) \n"
       "        ^\n"},
      {kFive + "p5 ex(-2 1 [p4])\n}\n", kBadOperation,
       "\n\nERROR: Line 5: EX command: Missing or bad operation: use +, -, /, or *.\n"
       "p5 ex(-2 1 [p4]) \n"
       "              ^\n"},
      {kFive + "p5 ex(-2 1 [p5 + 1])\n}\n", kBadReference,
       "\n\nERROR: Line 5: EX command: Error getting p-field (must be previously defined).\n"
       "p5 ex(-2 1 [p5 + 1]) \n"
       "              ^\n"},
      {"i1 = 4 0 -2 {\np2 ex(-2 1 [p3 + 1])\np3 1\np4 1\n}\n", kBadReference,
       "\n\nERROR: Line 2: EX command: Error getting p-field (must be previously defined).\n"
       "p2 ex(-2 1 [p3 + 1]) \n"
       "     ^\n"},
      {kFive + "p5 ex(-2 .5 [2 * 3] .5 p4)\n}\n", kNoReference,
       "\n\nERROR: Line 5: EX command: A pfield must be used at least once.\n"
       "p5 ex(-2 .5 [2 * 3] .5 p4) \n"
       "                    ^\n"},
      {kFive + "p5 ex(-2 1 [p4 / 0])\n}\n", kDivisionByZero,
       "\n\nERROR: Line 5: EX command: Yikes, can't divide by 0!\n"
       "p5 ex(-2 1 [p4 / 0]) \n"
       "                  ^\n"},
      {kFive + "p5 ex(-2 1 [1 / p4])\n}\n", kDivisionByPfieldZero,
       "\n\nWARNING: Line 5: EX Command: Division by a pfield may / by 0!\n"
       "p5 ex(-2 1 [1 / p4]) \n"
       "                  ^\n"
       "\n\nERROR: Line 5: EX command: Division by pfield produces a / 0 error!\n"
       "p5 ex(-2 1 [1 / p4]) \n"
       "                    ^\n"},
      {kFive + "p5 ho(-2 1 2)\n}\n", kHoNotClosed,
       "\n\nERROR: Line 5: HO command: Missing final \")\".\n"
       "p5 ho(-2 1 2) \n"
       "           ^\n"},
      {"i1 = 4 0 -2 {\np2 1\np3 s2(-2 1 1)\np4 1\n}\n", kS2TooEarly,
       "\n\nERROR: Line 3: S2 command may only be used in P4 and above.\n"
       "p3 s2(-2 1 1) \n"
       "     ^\n"},
      {kFive + "p5 mo(-2 1 v0 0 8)\n}\n", kBadExponent,
       "\n\nERROR: Line 5: Bad user-defined curve type (must be > 0).\n"
       "p5 mo(-2 1 v0 0 8) \n"
       "             ^\n"},
      {kFive + "p5 mo(-2 1 e* 0 8)\n}\n", kBeatRelatedRefused,
       "\n\nERROR: Line 5: Beat-related move (*) not allowed when DDF time = events or in TE)\n"
       "p5 mo(-2 1 e* 0 8) \n"
       "            ^\n"},
      {"i1 = 3 0 4 {\np2 ho(2 0)\np3 1\n}\n", kZeroP2InBeats,
       "\n\nERROR: Line 2: Can't have a P2 of 0 when specifying beats in a DDF.\n"
       "p2 ho(2 0) \n"
       "          ^\n"},
      {"i1 = 3 0 4 {\np2 ra(4 1 [0 1])\np3 1\n}\n", kZeroP2InBeats,
       "\n\nERROR: Line 2: Can't have a P2 of 0 when specifying beats in a DDF.\n"
       "p2 ra(4 1 [0 1]) \n"
       "               ^\n"},
      {"i1 = 3 0 4 {\np2 se(4 1 [1 0])\np3 1\n}\n", kZeroP2InBeats,
       "\n\nERROR: Line 2: Can't have a P2 of 0 when specifying beats in a DDF.\n"
       "p2 se(4 1 [1 0]) \n"
       "                ^\n"},
      {kFive + "p5 os(-2 1 x 2 [0 10])\n}\n", kBadOscillatorShape,
       "\n\nERROR: Line 5: OS shape: s, c, t, q, u, d, or v with its power > 0 (v2), then a space.\n"
       "p5 os(-2 1 x 2 [0 10]) \n"
       "           ^\n"},
      {kFive + "p5 os(-2 1 s [0 10])\n}\n", kBadOscillatorPeriod,
       "\n\nERROR: Line 5: OS period missing or not > 0 (beats, or events for a span in events).\n"
       "p5 os(-2 1 s [0 10]) \n"
       "             ^\n"},
      {kFive + "p5 os(-2 1 s 2 [0 10] [5])\n}\n", kBadOscillatorBounds,
       "\n\nERROR: Line 5: OS bounds: [low high], two values in []s, then maybe a second [low high].\n"
       "p5 os(-2 1 s 2 [0 10] [5]) \n"
       "                        ^\n"},
      {kFive + "p5 ra(-2 1 [g(0) 0 1])\n}\n", kBadDistributionParameters,
       "\n\nERROR: Line 5: Distribution parameters in ()s right after the letter: g(spread), l(rate), h(rate) "
       "or k(scale) > 0, b(a b) each > 0 and <= 10000; f, t and x take none.\n"
       "p5 ra(-2 1 [g(0) 0 1]) \n"
       "               ^\n"},
      {kFive + "p5 s2(-2 1 [])\n}\n", kEmptyGroups,
       "\n\nERROR: Line 5: Didn't enter anything?\n"
       "p5 s2(-2 1 []) \n"
       "             ^\n"},
      {"i1 = 3 9000 4 {\np2 ho(1 .0001)\np3 1\n}\n", kSelfReportedLine,
       "\n\nWARNING: Line 1: Are you sure you want such a late start time?!\n"
       "i1 = 3 9000 4 { \n"
       "           ^\n"
       "\n\nERROR: Line 2: P2 interval too small to move the beat position on.\n"
       "Added to beat 9000, it leaves the beat where it is.\n"
       "p2 ho(1 .0001) \n"
       "              ^\n"},
  };
  for (const Case& c : cases) {
    // A run is built here instead of calling parse(), because reportError needs the reporter and
    // the cursor as the failed block left them.
    TextRun fixture(c.input);
    RunContext& run = fixture.run();
    fixture.readNextLine();
    // Warnings, and the text of self-reported errors, reach the screen during this call. For
    // kSelfReportedLine the message and the beat come from the parser, and reportError adds the
    // line and the caret.
    int code = parseIBlock(run.parser);
    EXPECT_EQ(code, c.code) << c.input;
    // Reported as the run reports a failed block: at the cursor.
    diagnostics::reportError(run.reporter, code, run.cursor.lineNumber, run.cursor.line, run.cursor.pos);
    // An exact comparison, so a change in spacing, line breaks or the order of warning and error
    // fails the row.
    EXPECT_EQ(fixture.screen(), c.screen) << c.input;
  }
}

// These messages are complete when parseIBlock returns, so the screen is compared without a call
// to reportError.
TEST(IBlockTest, SelfReportedMessages) {
  struct Case {
    const char* input;
    const char* screen;
  };
  // The first two are refused on the header, so an empty pair of braces is enough for them. The
  // third gets as far as p4, where a comment does not count as a value.
  const Case cases[] = {
      {"i1=2 0 4 {}", "\n\nERROR: Bad number of p-fields (3 - 128)\n"},
      {"i1=3 0 10001 {}", "\n\nERROR: Line 1: Maximum number of beats = 10000.00\n"},
      {"i1=4 0 4 {p2 1 p3 1 p4 ; none\n}", "\nERROR: P4 is blank ... OY!\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.input).screen, c.screen) << c.input;
}

// The budget of event memory: a header in events that cannot fit is refused before any
// event is made; a block in beats is stopped by the budget as it fills. A block in events
// whose p2 statement is followed by a refused one stops before p2 fills it: only the event
// of p2's one value is made.
TEST(IBlockTest, EventsAreHeldToTheBudget) {
  // The size in the message is rounded up to whole MiB: 43691 events of 24 bytes are 1048584
  // bytes, 8 more than 1 MiB, and are shown as 2 MiB. The row with 18446744073709551615 events
  // guards against overflow, because that count times 24 does not fit in 64 bits and a wrapped
  // product could pass for a small block.
  struct Case {
    const char* input;
    // The rows of 40000 events with 3 p-fields and 32000 with 4 stay within the budget, so what
    // stops them is the statement after p2 and not the memory.
    int code;
    uint64_t events;     // the events made (at most, for a block stopped as it fills)
    const char* screen;  // the start of what the parser printed
  };
  // 1 MiB holds 43690 events of 3 p-fields (24 bytes each), 32768 of 4 (32 bytes each).
  const Case cases[] = {
      {"i1=3 0 -40000 {p2 1 p3 1}", 0, 40000, ""},
      {"i1=3 0 -43691 {p2 1 p3 1}", 1000, 0,
       "\n\nERROR: Line 1: The i-block asks for 43691 events (2 MiB), more than\n"
       "the memory for the events of one block allows.\n"},
      {"i1=4 0 -32769 {p2 1 p3 1 p4 1}", 1000, 0,
       "\n\nERROR: Line 1: The i-block asks for 32769 events (2 MiB), more than\n"},
      {"i1=3 0 -18446744073709551615 {p2 1 p3 1}", 1000, 0,
       "\n\nERROR: Line 1: The i-block asks for 18446744073709551615 events (422212465065984 MiB)"},
      {"i1=3 0 10000 {p2 .01 p3 1}", kOutOfMemory, 43690, ""},
      {"i1=3 0 -40000 {p2 1 p4 1}", kPfieldAboveCount, 1, ""},
      {"i1=4 0 -32000 {p2 1 p2 1}", kDuplicatePfield, 1, ""},
      {"i1=4 0 -32000 {p2 1}", kSkippedPfields, 1, ""},
  };
  for (const Case& c : cases) {
    TextRun fixture(c.input);
    RunContext& run = fixture.run();
    // Must be in place before the parse, because the header is already checked against it. The
    // small limit of 1 MiB lets a block reach the budget with some ten thousand events.
    run.events.byteLimit = size_t(1) << 20;
    fixture.readNextLine();
    EXPECT_EQ(parseIBlock(run.parser), c.code) << c.input;
    double secs = 0, beats = 0, end = 0;
    uint64_t events = 0;
    // Fills all four variables by reference; only the number of events is compared.
    engine::blockTotals(run.events, secs, beats, end, events);
    // A block in beats does not know its count beforehand: 10000 beats in steps of .01 would be a
    // million events. The budget stops it on the way, so the row gives an upper bound and not an
    // exact number.
    if (c.code == kOutOfMemory)
      EXPECT_LE(events, c.events) << c.input;
    else
      EXPECT_EQ(events, c.events) << c.input;
    // Compares only as many characters as the row gives, so that a row may hold just the beginning
    // of a longer message.
    EXPECT_EQ(fixture.screen().substr(0, std::strlen(c.screen)), c.screen) << c.input;
  }
}

// An interval of 0 has its own message; one too small to move the beat position on names
// the beat where it stops, found at once for the fill and as the events are made otherwise.
// On the beat grid (-T) the same holds for the position in double precision.
TEST(IBlockTest, IntervalsThatCannotMoveTheBeatOn) {
  // Ends where the beat is named, so each row adds its own second line with the beat at which the
  // position got stuck.
  const std::string kTooSmall = "\n\nERROR: Line 1: P2 interval too small to move the beat position on.\n";
  struct Case {
    const char* input;
    int code;
    std::string screen;
    // Has a default so that the rows without -T can leave it out.
    bool grid = false;  // read with -T
  };
  // Float values from 8192 up to 16384 lie about .00098 apart, so an addition of less than half of
  // that, .00049, rounds back to the old value. At beat 9000 a step of .0001 is therefore lost at
  // once. A step of .0003 still moves the position below 8192, where the spacing is half as wide,
  // and stops exactly there. Doubles near 9000 are about 1.8e-12 apart, so the rows with -T need a
  // step as small as 1e-13 to get stuck.
  const Case cases[] = {
      {"i1=3 0 4 {p2 0 p3 1}", kZeroInterval, ""},
      {"i1=3 0 4 {p2 ho(4 0) p3 1}", kZeroP2InBeats, ""},
      {"i1=3 9000 4 {p2 .0001 p3 1}", 1000, kTooSmall + "Added to beat 9000, it leaves the beat where it is.\n"},
      {"i1=3 0 10000 {p2 .0003 p3 1}", 1000, kTooSmall + "Added to beat 8192, it leaves the beat where it is.\n"},
      // The same without the fill: the events up to beat 8192 are made first.
      {"i1=3 8000 2000 {p2 .0003 x1000000 p3 1}", 1000,
       kTooSmall + "Added to beat 8192, it leaves the beat where it is.\n"},
      {"i1=3 9000.5 4 {p2 1 .00001 p3 1}", 1000, kTooSmall + "Added to beat 9001.5, it leaves the beat where it is.\n"},
      {"i1=3 9000 4 {p2 ho(1 .0001) p3 1}", 1000, kTooSmall + "Added to beat 9000, it leaves the beat where it is.\n"},
      // In a block of events the count ends it, whatever the intervals.
      {"i1=3 9000 -3 {p2 0 .0001 p3 1}", 0, ""},
      {"i1=3 9000 4 {p2 0 p3 1}", kZeroInterval, "", true},
      {"i1=3 9000 4 {p2 .0000000000001 p3 1}", 1000,
       kTooSmall + "Added to beat 9000, it leaves the beat where it is.\n", true},
      {"i1=3 9000.5 4 {p2 1 .0000000000001 p3 1}", 1000,
       kTooSmall + "Added to beat 9001.5, it leaves the beat where it is.\n", true},
      {"i1=3 9000 4 {p2 ho(1 .0000000000001) p3 1}", 1000,
       kTooSmall + "Added to beat 9000, it leaves the beat where it is.\n", true},
  };
  for (const Case& c : cases) {
    TextRun fixture(c.input);
    RunContext& run = fixture.run();
    // Keeps the warning about a late start, which beat 9000 would bring up, off the screen. The
    // error about the interval is still printed, so it can be compared alone.
    run.reporter.silent = true;
    // Set before the parse, since it decides whether the position is kept in single or double
    // precision.
    run.settings.beatGrid = c.grid;
    fixture.readNextLine();
    EXPECT_EQ(parseIBlock(run.parser), c.code) << c.input;
    EXPECT_EQ(fixture.screen(), c.screen) << c.input;
  }
}

// Pairs of rows fix each limit from both sides: 50 p-fields, a start at 240 and a length of 600
// pass without a word, while 51, 240.5 and 600.5 bring the warning.
TEST(IBlockTest, Warnings) {
  struct Case {
    const char* input;
    const char* warning;  // empty: no warning at all
  };
  // The rows about the end of the block have more values than events. With 3 events, p2 1 2 3 4 5
  // leaves 4 and 5 without a place. A repeat that runs past the end is cut short and has a message
  // of its own.
  const Case cases[] = {
      {"i1=50 0 -1 {p2 1 p3 1 p4 1 p5 1 p6 1 p7 1 p8 1 p9 1 p10 1 p11 1 p12 1 p13 1 p14 1 p15 1 "
       "p16 1 p17 1 p18 1 p19 1 p20 1 p21 1 p22 1 p23 1 p24 1 p25 1 p26 1 p27 1 p28 1 p29 1 "
       "p30 1 p31 1 p32 1 p33 1 p34 1 p35 1 p36 1 p37 1 p38 1 p39 1 p40 1 p41 1 p42 1 p43 1 "
       "p44 1 p45 1 p46 1 p47 1 p48 1 p49 1 p50 1}", ""},
      {"i1=51 0 -1 {}", "Are you sure you want that many p-fields?!"},
      {"i1=3 240 -1 {p2 1 p3 1}", ""},
      {"i1=3 240.5 -1 {p2 1 p3 1}", "Are you sure you want such a late start time?!"},
      {"i1=3 0 600 {p2 600 p3 1}", ""},
      {"i1=3 0 600.5 {p2 601 p3 1}", "Are you sure you want such a long duration?!"},
      {"i1=3 0 -100000 {p2 1 p3 1}", ""},
      {"i1=3 0 -3 {p2 1 2 3 4 5 p3 1}", "Reached end of i-time or i-events -- event(s) not added."},
      {"i1=3 0 -3 {p2 1 x0 p3 1}", "Reached end of i-time or i-events, (repeat truncated)"},
      {"i1=3 0 -1 {p2 1 // p3 1}", "Reached end of i-time or i-events, (repeat truncated)"},
      {"i1=3 0 -1 {p2 1 p3 302}", "P3 Duration < 0! (Event turned into rest...)"},
      {"i1=4 0 -1 {p2 1 p3 1 p4 <1 p5 1}", "Previous loop terminated."},
      {"i-3=3 0 4 {p2 1 ; } not here\n p3 1}", "I-block skipped! (i-no < 0)"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.input);
    // A warning need not go with code 0: the skipped block returns kBlockSkipped, for one. The
    // check only rules out the self-reported errors.
    EXPECT_LT(p.code, 1000) << c.input;
    // A row with text needs that text somewhere on the screen; a row without any must not show the
    // word WARNING at all.
    if (*c.warning)
      EXPECT_NE(p.screen.find(c.warning), std::string::npos) << c.input << "\n" << p.screen;
    else
      EXPECT_EQ(p.screen.find("WARNING"), std::string::npos) << c.input << "\n" << p.screen;
  }
}

TEST(IBlockTest, SkippedBlockEndsAfterItsBrace) {
  TextRun fixture("i-3=3 0 4 {p2 1 ; } in a comment\n /* } */ p3 1} after\n");
  RunContext& run = fixture.run();
  ASSERT_EQ(fixture.readNextLine(), 0);
  EXPECT_EQ(parseIBlock(run.parser), kBlockSkipped);
  // The cursor stands right behind the closing brace, so whatever follows on the same line is
  // still there to be read. The line break shows up as a space at the end.
  EXPECT_EQ(std::string(run.cursor.line + run.cursor.pos), " after ");
  // A skipped block must not leave events behind, although its p2 statement has a value.
  EXPECT_EQ(run.events.last, nullptr);
  EXPECT_EQ(fixture.screen(), "\nWARNING: I-block skipped! (i-no < 0)");
}

// Leaves the block open on purpose: the parse ends with an error after the last statement, and the
// state it has built up to then can be looked at.
TEST(IBlockTest, HeaderAndStatementState) {
  TextRun fixture("i7 = 4 4 -2 {p2 1 p3 1 p4 (RE5) 1 re 2\n");
  RunContext& run = fixture.run();
  // Start and end tempo of the first segment are both 120, so the tempo is constant and beat 4
  // falls at 4 * 60 / 120 = 2 seconds.
  run.tempo.segments[0].Stempo = run.tempo.segments[0].Etempo = 120;
  fixture.readNextLine();
  EXPECT_EQ(parseIBlock(run.parser), 5);  // the block never closes
  const IBlockState& s = run.iblock;
  EXPECT_EQ(s.instrument, 7);
  EXPECT_EQ(s.startTime, 2.0f);
  EXPECT_EQ(s.startBeat, 4.0f);
  EXPECT_EQ(s.eventCount, 2u);
  // The lists of p-field settings begin with p2, so p4 is at index 2. (RE5) first sets 5 decimals;
  // the later "re" has no digit directly after it and goes back to 3, and the 2 behind the space
  // is read as a value.
  EXPECT_EQ(s.decimalPlaces[2], 3) << "a later re sets the decimals back to 3";
  EXPECT_EQ(s.outputFormat[2], 14);
}

// Each specifier changes the entry of its own p-field, and the others keep their defaults. With 7
// p-fields the lists have 6 entries, for p2 to p7.
TEST(IBlockTest, OutputSpecifiers) {
  TextRun fixture("i1=7 0 -1 {p2 1 p3 (re7) 1 p4 (bn6) 1 p5 (op) 1 p6 (re1) 1 re2 p7 (xx) 1}");
  RunContext& run = fixture.run();
  fixture.readNextLine();
  ASSERT_EQ(parseIBlock(run.parser), 0) << fixture.screen();
  const IBlockState& s = run.iblock;
  EXPECT_EQ(s.outputFormat, (std::vector<int32_t>{14, 14, 27, 11, 14, 23}));
  // p3 has 7 from re7. p6 has 2, because the re2 after its value replaces the 1 from (re1).
  EXPECT_EQ(s.decimalPlaces, (std::vector<int32_t>{3, 7, 3, 3, 2, 3}));
  // Only p4 differs from the default of 4, through the 6 in bn6.
  EXPECT_EQ(s.tableSizeIndex, (std::vector<int32_t>{4, 4, 6, 4, 4, 4}));
}

// A line of spaces counts as the end of the input just as no text does, and gives a code of its
// own instead of a syntax error in the header.
TEST(IBlockTest, NothingLeftIsNoBlock) {
  EXPECT_EQ(parse("").code, kEndOfInput);
  EXPECT_EQ(parse("   \n").code, kEndOfInput);
}

// Passing over the values left when the block is full ends at the next "p", which may begin a
// p-field statement, a command such as pf or a plain word. The test makes sure that reading goes
// on from there in each of these cases and still finds the closing brace.
TEST(IBlockTest, FullBlockStillReadsTheNextCommand) {
  // after the full block is passed over, text after a "p" that is no statement is read again
  Parsed p = parse("i1=4 0 -1 {p2 1 p3 1 p4 1 2 pf(2) 3 }");
  EXPECT_EQ(p.code, 0) << p.screen;
  // The 1 was stored before pf(2) was read, so the factor does not change it.
  EXPECT_EQ(p.dump, "0 0 1 0 | 1");
  // There is room for one event, and c takes it.
  Parsed q = parse("i1=4 0 -1 {p2 1 p3 1 p4 no c d pz pe }");
  EXPECT_EQ(q.code, 0) << q.screen;
  // d meets the full block; pz and pe are each read once as a note and warned about once
  const std::string line = "i1=4 0 -1 {p2 1 p3 1 p4 no c d pz pe }\n";
  const std::string warning = "\n\nWARNING: Line 1: Reached end of i-time or i-events -- event(s) not added.\n";
  // The carets stand at columns 29, 31 and 34, under d and under the "p" of pz and of pe.
  // Comparing the whole screen also proves that no word is warned about twice.
  EXPECT_EQ(q.screen, warning + line + std::string(29, ' ') + "^\n" + warning + line +
                          std::string(31, ' ') + "^\n" + warning + line + std::string(34, ' ') + "^\n");
}

// The suffix of "re" and "bn" lands in the current p-field's entry only, and nowhere before
// the first statement; "x" after "no" and "op" switches quarter tones either way.
TEST(IBlockTest, RecognisedWordsApplyTheirSuffixToTheCurrentPfield) {
  struct Case {
    const char* text;
    int32_t decimals;    // entry of p4 afterwards (-1: untouched)
    int32_t tableIndex;
    // The state after the word has been read; it is true beforehand.
    bool quarterTones;
  };
  // "re" and "bn" without a digit fall back to 3 and 4, the same defaults that OutputSpecifiers
  // shows. "ra" is recognised too but changes none of these settings.
  const Case cases[] = {
      {"re5", 5, -1, true}, {"re", 3, -1, true}, {"bn2", -1, 2, true}, {"bn", -1, 4, true},
      {"nox", -1, -1, true}, {"no", -1, -1, false}, {"op", -1, -1, false}, {"ra", -1, -1, true},
  };
  for (const Case& c : cases) {
    TextRun t(std::string(c.text) + "\n");
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    IBlockState& state = t->iblock;
    // Index 2 in the lists below belongs to p4, as they begin with p2.
    state.pfield = 4;
    // No suffix can give -1, so an entry that still holds it was not written to.
    state.decimalPlaces.assign(4, -1);
    state.tableSizeIndex.assign(4, -1);
    // Starts as true so that "no" and "op" without the x can be seen to turn it off.
    state.quarterTones = true;
    int code = -1;
    EXPECT_TRUE(recogniseAtCursor(t.run().parser, code)) << c.text;
    EXPECT_EQ(state.decimalPlaces[2], c.decimals) << c.text;
    EXPECT_EQ(state.tableSizeIndex[2], c.tableIndex) << c.text;
    EXPECT_EQ(state.quarterTones, c.quarterTones) << c.text;
    EXPECT_EQ(state.decimalPlaces[1], -1) << "another p-field changed: " << c.text;
  }
  // The statement state is left as the run sets it up, with no p-field chosen and no lists
  // assigned by the test.
  TextRun none("re5 re9\n");  // before any statement, and a suffix out of range
  ASSERT_EQ(source::readLine(none.run().reader), 0);
  int code = 0;
  EXPECT_TRUE(recogniseAtCursor(none.run().parser, code));
  // The word and its digit are used up, and the cursor stands on the space behind re5.
  EXPECT_EQ(none->cursor.pos, 3);
  // Steps over that space to re9, whose digit is too high, so the word as a whole is not
  // recognised.
  none->cursor.pos = 4;
  EXPECT_FALSE(recogniseAtCursor(none.run().parser, code));
}

}  // namespace
}  // namespace velk::iblock
