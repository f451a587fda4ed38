/*
 * Runs the parsers of three settings commands on short texts and checks the returned code together
 * with the state left behind. The parsers start after the command's name, so startAfterName has to
 * run first. What a failure leaves behind differs: rd and sr may already have stored their number,
 * while rs touches the generator only when the whole command was accepted.
 */
#include "globals/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numeric/random.h"
#include "source/cursor.h"
#include "support/setting_table.h"
#include "support/text_run.h"

namespace velk::globals {
namespace {

using velk::testing::runTable;
using velk::testing::startAfterName;
using velk::testing::TextRun;

TEST(ParseRd, RangeAndWarning26) {
  // A row holds the input, the result, the stored value, the rest of the line and whether a
  // warning is due. The number is stored before it is judged: "rd(100.5)" fails with 28 and still
  // leaves 100.5.
  runTable([](RunContext& r) { return parseRd(r.reader, r.globals); },
           [](RunContext& r) { return r.globals.randomDeviation; }, {
      {"rd(1)", 0, 1, "", false},
      {"rd(0)", 0, 0, "", false},
      {"rd(.25) x", 0, 0.25f, " x", false},
      {"rd(1.5)", 0, 1.5f, "", true},
      {"rd(100)", 0, 100, "", true},        // 100 itself is accepted
      {"rd(100.5)", 28, 100.5f, "", false},
      {"rd(-0.1)", 28, -0.1f, "", false},
      {"rd(x)", 28, 0, "x)", false},
      {"rd ( 0.5 )", 0, 0.5f, "", false},
      {"rd\n(\n0.5\n)\n", 0, 0.5f, " ", false},  // parts on separate lines
      {"rd(0.5;)", 19, 0.5f, ";)", false},
      {"rd(0.5", 19, 0.5f, "", false},      // end of input before ")"
      {"rd;(1)", 96, 0, ";(1)", false},
      {"rd", 96, 0, "", false},
  });
}

TEST(ParseRd, WarningFormAndSilence) {
  TextRun t("rd(2) rs(1)\n");
  startAfterName(t);
  ASSERT_EQ(parseRd(t.run().reader, t->globals), 0);
  // Five spaces put the caret at index 5, just past the ")" of "rd(2)".
  EXPECT_EQ(t.screen(), "\n\nWARNING: Line 1: Yowza! Should RD be > 1 (100%)?\nrd(2) rs(1) \n     ^\n");

  TextRun quiet("rd(2)\n");
  quiet->reporter.silent = true;
  startAfterName(quiet);
  EXPECT_EQ(parseRd(quiet.run().reader, quiet->globals), 0);
  EXPECT_EQ(quiet->globals.randomDeviation, 2.0f);
  EXPECT_EQ(quiet.screen(), "");
}

TEST(ParseSr, UnsignedWithoutBound) {
  struct Case {
    const char* input;
    int result;
    uint64_t value;
  };
  // 44100 in the refused rows is the default, left alone because no number was read. "sr(48000"
  // fails later, at the missing ")", and so keeps its 48000.
  const Case cases[] = {
      {"sr(0)", 0, 0},
      {"sr(+96000 )", 0, 96000},
      {"sr(18446744073709551615)", 0, UINT64_MAX},
      {"sr(-5)", 65, 44100},
      {"sr()", 65, 44100},
      {"sr(48000", 19, 48000},
  };
  for (const Case& c : cases) {
    TextRun t(c.input);
    startAfterName(t);
    EXPECT_EQ(parseSr(t.run().reader, t->globals), c.result) << c.input;
    EXPECT_EQ(t->globals.sampleRate, c.value) << c.input;
  }
}

TEST(ParseRs, SeedsTheGenerator) {
  struct Case {
    const char* input;
    int result;
    uint32_t seed;  // the generator then matches one seeded with this
  };
  const Case cases[] = {
      {"rs(65535)", 0, 65535},
      {"rs(+7)", 0, 7},
      {"rs (\n 0 )", 0, 0},
      {"RS(12)", 0, 12},
      {"rs(65536)", 29, 0},
      {"rs(-1)", 29, 0},
      {"rs()", 29, 0},
      {"rs(3 4)", 19, 0},  // the seed is only set once the command is complete
      // A constant's text (rs(~seed)) has a point and three zeros; a fraction is no seed.
      {"rs(7.000)", 0, 7},
      {"rs(7.)", 0, 7},
      {"rs(7.001)", 19, 0},
      {"rs(7.5)", 19, 0},
  };
  for (const Case& c : cases) {
    TextRun t(c.input);
    startAfterName(t);
    EXPECT_EQ(parseRs(t.run().reader, t->random), c.result) << c.input;
    // For a refused command this stays in its default state, so the draws below also prove that
    // the failure did not reseed the run's generator.
    numeric::RandomGenerator expected;
    if (c.result == 0) numeric::seedRandom(expected, c.seed);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(numeric::nextRandom(t->random), numeric::nextRandom(expected)) << c.input;
  }
}

}  // namespace
}  // namespace velk::globals
