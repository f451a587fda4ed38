/*
 * Checks the commands that store a setting for later values, dv, qu, ac and pf, each called
 * directly with the cursor just behind its name. A row gives the text, the expected code and the
 * settings found in the IBlockState afterwards. What a failed command leaves behind differs: qu
 * and ac store nothing unless the whole command is correct, while dv and pf may already have
 * stored their number when they return an error.
 */
#include "iblock/statement_settings.h"

#include <gtest/gtest.h>

#include "engine/block_state.h"
#include "source/cursor.h"
#include "support/setting_table.h"
#include "support/text_run.h"

namespace velk::iblock {
namespace {

using velk::testing::runTable;
using velk::testing::startAfterName;
using velk::testing::TextRun;

// Values from 0 to 100 are the accepted range, with 101 and -1 just outside it. The number is
// stored before it is checked, so pfDeviation holds 101 even though the code is 28.
TEST(ParseDv, RangeAndWarning26) {
  runTable([](RunContext& r) { return parseDv(r.reader, r.iblock); },
           [](RunContext& r) { return r.iblock.pfDeviation; }, {
      {"dv(0.3)", 0, 0.3f, "", false},
      {"dv(50)", 0, 50, "", true},
      {"dv(101)", 28, 101, "", false},
      {"dv(-1)", 28, -1, "", false},
  });
}

// Only the grid is required; strength falls back to 1 and offset to 0. Strength has to lie within
// 0 to 1, a grid of 0 is accepted, and the offset may be negative.
TEST(ParseQu, GridStrengthOffset) {
  struct Case {
    const char* input;
    int result;
    float grid, strength, offset;  // the settings afterwards (unchanged on an error)
  };
  // In qu(1 1 x) two good values come before the error, and still the settings stay at 0, 1 and 0.
  // The row with line breaks shows that the command may run over several lines.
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
    // The parser expects its name to have been read already and begins by looking for the "(".
    startAfterName(t);
    EXPECT_EQ(parseQu(t.run().reader, t->iblock), c.result) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quGrid, c.grid) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quStrength, c.strength) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.quOffset, c.offset) << c.input;
  }
}

// The mode is a word of exactly two letters in either case. li, mi and wr need a low and a high
// bound, with low below high, and may have a starting sum after them. on takes the sum alone, and
// of takes no number.
TEST(ParseAc, ModesBoundsAndInit) {
  struct Case {
    const char* input;
    int result;
    int mode;
    float low, high;
    double sum;  // the settings afterwards (unchanged on an error)
  };
  // The numbers are counted by mode: ac(on 0 10) has one too many for on and gives
  // kBadAccumulateBounds, while a fourth number after wr gives 19 because the ")" is expected
  // there. Mode 0 is both the result of ac(of) and the untouched state.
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
    startAfterName(t);
    EXPECT_EQ(parseAc(t.run().reader, t->iblock), c.result) << c.input;
    EXPECT_EQ(t->iblock.acMode, c.mode) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.acLow, c.low) << c.input;
    EXPECT_FLOAT_EQ(t->iblock.acHigh, c.high) << c.input;
    EXPECT_DOUBLE_EQ(t->iblock.acSum, c.sum) << c.input;
  }
}

// pf(x) keeps the factor at 1 and stops on the x. In pf(2] the 2 is already stored when the
// missing ")" is noticed.
TEST(ParsePf, FactorAndP2) {
  runTable([](RunContext& r) { return parsePf(r.reader, r.iblock); },
           [](RunContext& r) { return r.iblock.pfFactor; }, {
      {"pf(-2)", 0, -2, "", false},
      {"pf( 0.5)", 0, 0.5f, "", false},
      {"pf(x)", kBadFactor, 1, "x)", false},
      {"pf(2]", 19, 2, "]", false},
  });
  // In P2 it is refused before the "(" is looked at.
  runTable([](RunContext& r) { return parsePf(r.reader, r.iblock); },
           [](RunContext& r) { return r.iblock.pfFactor; }, {
      {"pfxyz", kFactorInP2, 1, "xyz", false},
  }, 2);
}

}  // namespace
}  // namespace velk::iblock
