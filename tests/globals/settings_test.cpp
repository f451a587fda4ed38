#include "globals/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numeric/random.h"
#include "source/cursor.h"
#include "support/text_run.h"

namespace velk::globals {
namespace {

using velk::testing::TextRun;

struct SettingCase {
  const char* input;  // the command name and what follows; parsing starts after the name
  int result;
  float value;        // the setting afterwards, when the scanner succeeded
  const char* rest;   // the line from pos on afterwards
  bool warned;        // WarningCode 26 was shown
};

void runTable(const std::function<int(RunContext&)>& parse,
              const std::function<double(RunContext&)>& setting, std::initializer_list<SettingCase> cases,
              int pfield = 4) {
  for (const SettingCase& c : cases) {
    TextRun t(c.input);
    t->iblock.pfield = pfield;
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    t->cursor.pos = 2;
    EXPECT_EQ(parse(t.run()), c.result) << c.input;
    if (c.result == 0 || c.result == 28 || c.result == 19) {
      EXPECT_FLOAT_EQ(setting(t.run()), c.value) << c.input;
    }
    EXPECT_EQ(t.rest(), c.rest) << c.input;
    EXPECT_EQ(t.screen().find("Yowza!") != std::string::npos, c.warned) << c.input;
  }
}

TEST(ParseRd, RangeAndWarning26) {
  runTable(parseRd, [](RunContext& r) { return r.globals.randomDeviation; }, {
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
  ASSERT_EQ(source::readLine(t.run().reader), 0);
  t->cursor.pos = 2;
  ASSERT_EQ(parseRd(t.run()), 0);
  EXPECT_EQ(t.screen(), "\n\nWARNING: Line 1: Yowza! Should RD be > 1 (100%)?\nrd(2) rs(1) \n     ^\n");

  TextRun quiet("rd(2)\n");
  quiet->reporter.silent = true;
  ASSERT_EQ(source::readLine(quiet.run().reader), 0);
  quiet->cursor.pos = 2;
  EXPECT_EQ(parseRd(quiet.run()), 0);
  EXPECT_EQ(quiet->globals.randomDeviation, 2.0f);
  EXPECT_EQ(quiet.screen(), "");
}

TEST(ParseDv, RangeAndWarning26) {
  runTable(parseDv, [](RunContext& r) { return r.iblock.pfDeviation; }, {
      {"dv(0.3)", 0, 0.3f, "", false},
      {"dv(50)", 0, 50, "", true},
      {"dv(101)", 28, 101, "", false},
      {"dv(-1)", 28, -1, "", false},
  });
}

TEST(ParseQu, GridStrengthOffset) {
  struct Case {
    const char* input;
    int result;
    float grid, strength, offset;  // the settings afterwards (unchanged on an error)
  };
  const Case cases[] = {
      {"qu(2)", 0, 2, 1, 0},
      {"qu(2 .5)", 0, 2, .5f, 0},
      {"qu( 1 1 .5 )", 0, 1, 1, .5f},
      {"qu(.5 0 -.25)", 0, .5f, 0, -.25f},
      {"qu(0)", 0, 0, 1, 0},
      {"qu\n(\n3\n.5\n)", 0, 3, .5f, 0},
      {"qu(-1)", kBadQuantizeGrid, 0, 1, 0},
      {"qu()", kBadQuantizeGrid, 0, 1, 0},
      {"qu(x)", kBadQuantizeGrid, 0, 1, 0},
      {"qu(1 1.5)", kBadQuantizeStrength, 0, 1, 0},
      {"qu(1 -.1)", kBadQuantizeStrength, 0, 1, 0},
      {"qu(1 x)", kBadQuantizeStrength, 0, 1, 0},
      {"qu(1 1 x)", 19, 0, 1, 0},
      {"qu(1 1 0 1)", 19, 0, 1, 0},
      {"qu(1", 19, 0, 1, 0},
      {"qu 1", 96, 0, 1, 0},
  };
  for (const Case& c : cases) {
    TextRun t(c.input);
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    t->cursor.pos = 2;
    EXPECT_EQ(parseQu(t.run()), c.result) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quGrid, c.grid) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quStrength, c.strength) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quOffset, c.offset) << c.input;
  }
}

TEST(ParseAc, ModesBoundsAndInit) {
  struct Case {
    const char* input;
    int result;
    int mode;
    float low, high;
    double sum;  // the settings afterwards (unchanged on an error)
  };
  const Case cases[] = {
      {"ac(on)", 0, kAccumulateOn, 0, 0, 0},
      {"ac( ON 2.5 )", 0, kAccumulateOn, 0, 0, 2.5},
      {"ac(li 0 10)", 0, kAccumulateLimit, 0, 10, 0},
      {"ac(mi -1 1 .5)", 0, kAccumulateMirror, -1, 1, .5},
      {"ac(wr 0 10 3)", 0, kAccumulateWrap, 0, 10, 3},
      {"ac(of)", 0, 0, 0, 0, 0},
      {"ac(ox)", kBadAccumulateMode, 0, 0, 0, 0},
      {"ac(onn)", kBadAccumulateMode, 0, 0, 0, 0},
      {"ac(1)", kBadAccumulateMode, 0, 0, 0, 0},
      {"ac()", kBadAccumulateMode, 0, 0, 0, 0},
      {"ac(li 0)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(wr 10 0)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(mi 1 1)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(on 0 10)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(of 1)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(li 0 x)", kBadAccumulateBounds, 0, 0, 0, 0},
      {"ac(wr 0 1 2 3)", 19, 0, 0, 0, 0},
      {"ac(on", 19, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TextRun t(c.input);
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    t->cursor.pos = 2;
    EXPECT_EQ(parseAc(t.run()), c.result) << c.input;
    EXPECT_EQ(t->iblock.acMode, c.mode) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.acLow, c.low) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.acHigh, c.high) << c.input;
    EXPECT_DOUBLE_EQ(t->iblock.acSum, c.sum) << c.input;
  }
}

TEST(ParsePf, FactorAndP2) {
  runTable(parsePf, [](RunContext& r) { return r.iblock.pfFactor; }, {
      {"pf(-2)", 0, -2, "", false},
      {"pf( 0.5)", 0, 0.5f, "", false},
      {"pf(x)", kBadFactor, 1, "x)", false},
      {"pf(2]", 19, 2, "]", false},
  });
  // In P2 it is refused before the "(" is looked at.
  runTable(parsePf, [](RunContext& r) { return r.iblock.pfFactor; }, {
      {"pfxyz", kFactorInP2, 1, "xyz", false},
  }, 2);
}

TEST(ParseSr, UnsignedWithoutBound) {
  struct Case {
    const char* input;
    int result;
    uint64_t value;
  };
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
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    t->cursor.pos = 2;
    EXPECT_EQ(parseSr(t.run()), c.result) << c.input;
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
    ASSERT_EQ(source::readLine(t.run().reader), 0);
    t->cursor.pos = 2;
    EXPECT_EQ(parseRs(t.run()), c.result) << c.input;
    numeric::RandomGenerator expected;
    if (c.result == 0) numeric::seedRandom(expected, c.seed);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(numeric::nextRandom(t->random), numeric::nextRandom(expected)) << c.input;
  }
}

}  // namespace
}  // namespace velk::globals
