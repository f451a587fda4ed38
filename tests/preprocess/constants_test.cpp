/*
 * Follows constants from their definition, by #const lines or command-line options, to the text
 * that replaces a ~ reference in an input line. Values are printed by formatConstantValue and
 * bracketed equations computed by evaluateConstEquation, which are tested alone first and then
 * through whole lines. The tests share the run of the fixture, so reset() separates cases that
 * must not see each other's constants or screen text.
 */
#include "preprocess/constants.h"

#include <cmath>
#include <limits>

#include "numeric/random.h"
#include "support/text_run.h"

namespace velk::preprocess {
namespace {

using ConstantTest = velk::testing::TextRunTest;

TEST(FormatConstantValue, ThreeDecimalsRoundedHalfUp) {
  const struct {
    double value;
    // The sign comes from the value being below zero, not from its sign bit: -0.0001 keeps a minus
    // although its digits are all 0, while -0.0 has none. Rounding carries into the whole part, so
    // 2.9996 becomes 3.000.
    const char* text;
  } cases[] = {{2.5, "2.500"},       {-0.25, "-0.250"}, {0, "0.000"},   {2.9996, "3.000"},
               {-0.0001, "-0.000"}, {0.0005, "0.001"}, {-0.0, "0.000"}, {1234.56789, "1234.568"},
               {1e17, "100000000000000000.000"},
               {9.2e18, "9200000000000000000.000"}};
  for (const auto& c : cases) {
    std::string text;
    EXPECT_TRUE(formatConstantValue(c.value, text)) << c.value;
    EXPECT_EQ(text, c.text) << c.value;
  }
  for (double v : {9.3e18, -1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    std::string text = "untouched";
    // The largest value that can be written lies between 9.2e18 and 9.3e18. A refused value leaves
    // the caller's string alone.
    EXPECT_FALSE(formatConstantValue(v, text)) << v;
    EXPECT_EQ(text, "untouched");
  }
}

class EquationTest : public ConstantTest {
 protected:
  // Adds "a" on each call, so callers reset() first. Silent mode does not hide error messages,
  // which BadEquations relies on.
  int evaluate(const char* text, double& value) {
    addConstant(run().constants, "a", 2.5);
    run().reporter.silent = true;
    int pos = 0;
    return evaluateConstEquation(run().preprocessor, text, pos, value);
  }
};

TEST_F(EquationTest, TermsAreCombinedStrictlyLeftToRight) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"[a * 2 + 1]", 6},     {"[1 + 2 * 3]", 9},    {"[10 % 4]", 2},      {"[7]", 7},
      {"[3 - -2]", 5},        {"[3 * +2]", 6},       {"[0 - 7 % 3]", -1},  {"[7.5 % -2]", 1.5},
      {"[5 % 0]", 0},         {"[ 1/4 ]", 0.25},     {"[.5+.25]", 0.75},   {"[1 2 +]", 3},
      {"[100000000000000000000 % 3]", 0},  // beyond float precision: ends, and never hangs
  };
  for (const auto& c : cases) {
    reset();
    double value = -99;
    EXPECT_EQ(evaluate(c.text, value), 0) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
  reset();
  double value = 0;
  EXPECT_EQ(evaluate("[1 / 0]", value), 0);
  EXPECT_TRUE(std::isinf(value));
  // More than 30 terms are computed like any other equation.
  std::string many = "[1";
  for (int k = 0; k < 39; ++k) many += " + 1";
  reset();
  EXPECT_EQ(evaluate((many + "]").c_str(), value), 0);
  EXPECT_EQ(value, 40);
}

TEST_F(EquationTest, BadEquations) {
  const struct {
    const char* text;
    int code;
  } cases[] = {{"[1 2]", 108}, {"[1 +]", 108},   {"[]", 108},     {"[-2]", 108},
               {"[1 * * 2]", 108}, {"[1 +", 105}, {"[@5]", 106},   {"[1 & 2]", 107},
               {"[1 + -x]", 500}, {"[b + 1]", 1000}};
  for (const auto& c : cases) {
    reset();
    double value = 0;
    EXPECT_EQ(evaluate(c.text, value), c.code) << c.text;
  }
  EXPECT_EQ(screen(), "\n\nERROR: Line 0: There is no constant \"b\" in your input file!\n");
}

TEST_F(ConstantTest, RandomTermsDrawFromTheSharedGenerator) {
  numeric::RandomGenerator expected;
  numeric::seedRandom(expected, 7);
  numeric::seedRandom(run().random, 7);
  run().cursor.lineNumber = 3;
  for (int k = 0; k < 3; ++k) {
    double value = -1;
    int pos = 0;
    ASSERT_EQ(evaluateConstEquation(run().preprocessor, "[?]", pos, value), 0);
    // Must repeat the float division exactly, as the values are compared for equality. The
    // remainder is at most 32766, which keeps the result below 1. A second draw per '?' would put
    // the two generators out of step.
    double want = static_cast<float>(numeric::nextRandom(expected) % 32767) / 32767.0f;
    EXPECT_EQ(value, want);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 1);
  }
  std::string text = screen();
  EXPECT_EQ(text.rfind("\n\tLine 3: '?' evaluated at = ", 0), 0u) << text;
  reset();
  run().reporter.silent = true;
  double value = 0;
  int pos = 0;
  EXPECT_EQ(evaluateConstEquation(run().preprocessor, "[?]", pos, value), 0);
  EXPECT_EQ(screen(), "");
}

TEST_F(ConstantTest, DefinitionsAndTheirErrors) {
  EXPECT_EQ(readGlobals("#const a 2.5\n#const b ~a\n#const c ~[a * 2]\n#const  d -1.\n"), -1);
  // The table is listed newest first. c is 2.5 * 2 = 5.
  EXPECT_EQ(dumpConstTable(run().constants), "d = -1.000\nc = 5.000\nb = 2.500\na = 2.500\n");
  const struct {
    const char* text;
    int code;
  } cases[] = {{"#constx 1\n", 101}, {"#const 1a 2\n", 109}, {"#const c $m\n", 103},
               {"#const c x\n", 500}, {"#const a 1\n#const a 1\n", 100}, {"#const c ~z\n", 1000}};
  for (const auto& c : cases) {
    reset();
    run().reporter.silent = true;
    EXPECT_EQ(readGlobals(c.text), c.code) << c.text;
  }
}

TEST_F(ConstantTest, CommandLineDefinitions) {
  EXPECT_EQ(defineConstantOption(run().preprocessor, "seed=7"), 0);
  EXPECT_EQ(defineConstantOption(run().preprocessor, "Tempo_2=-.5"), 0);
  EXPECT_EQ(dumpConstTable(run().constants), "Tempo_2 = -0.500\nseed = 7.000\n");
  // A #const of a name given with -D is a second definition, as between two #const lines.
  run().reporter.silent = true;
  EXPECT_EQ(readGlobals("#const other 1\n#const seed 3\n"), 100);
  const struct {
    const char* text;
    int code;
  } cases[] = {{"seed", 104},   {"=7", 104},   {"seed=", 104}, {"seed=x", 104}, {"seed=7x", 104},
               {"seed=7 ", 104}, {"1a=2", 104}, {"a-b=2", 104}, {"seed=1e3", 104}, {"seed=9", 100}};
  // The run still holds seed, so the well-formed "seed=9" is a duplicate. "seed=x" gives 104 all
  // the same: the form is checked before the name is looked up.
  for (const auto& c : cases) EXPECT_EQ(defineConstantOption(run().preprocessor, c.text), c.code) << c.text;
  EXPECT_EQ(defineConstantOption(run().preprocessor, std::string(kMaxConstNameLength + 1, 'n') + "=1"), 104);
  EXPECT_EQ(defineConstantOption(run().preprocessor, std::string(kMaxConstNameLength, 'n') + "=1"), 0);
}

class ReferenceTest : public ConstantTest {
 protected:
  int expand(std::string_view text) {
    feed(text);
    return source::readLine(run().reader);
  }
};

TEST_F(ReferenceTest, ReferencesBecomeTheirValueText) {
  addConstant(run().constants, "a", 2.5);
  EXPECT_EQ(expand("x ~a y"), 0);
  EXPECT_EQ(line(), "x 2.500 y");
  EXPECT_EQ(screen(), "\n\tExpanding const \"a\" (   2.50) into line 1...");

  reset();
  run().reporter.silent = true;
  addConstant(run().constants, "a", 2.5);
  EXPECT_EQ(expand("~[a*2]~a_b ~a;~a"), 1000);  // "a_b" is one name
  // References inside a block comment or after a semicolon stay as written.
  EXPECT_EQ(expand("(~[a*2])~a /*~a*/ ~a;~a"), 0);
  EXPECT_EQ(line(), "(5.000)2.500 /*~a*/ 2.500;~a");
  EXPECT_EQ(screen(), "\n\nERROR: Line 1: There is no constant \"a_b\" in your input file!\n");
}

TEST_F(ReferenceTest, TimeVariablesReadTheRunTotalsAndTheTempo) {
  EXPECT_EQ(expand("~@1 ~@3"), 0);
  EXPECT_EQ(line(), "0.000 0.000");
  reset();
  run().totals.lastBlockSeconds = 4;
  run().totals.cumulativeSeconds = 10;
  run().tempo.currentTempo = 120;
  // Beats are seconds * tempo / 60: at 120, 4 seconds give 8 and 10 give 20. Inside brackets @3
  // needs no ~ of its own.
  EXPECT_EQ(expand("~@1 ~@2 ~@3 ~@4 ~[@3 * 2]"), 0);
  EXPECT_EQ(line(), "4.000 10.000 8.000 20.000 16.000");
  EXPECT_EQ(screen(),
            "\n\tExpanding const \"@1 (Last IB Time)\" (   4.00) into line 1..."
            "\n\tExpanding const \"@2 (Cumulative Time)\" (  10.00) into line 1..."
            "\n\tExpanding const \"@3 (Last IB Time [BEATS])\" (   8.00) into line 1..."
            "\n\tExpanding const \"@4 (Cumulative Time [BEATS])\" (  20.00) into line 1..."
            "\n\tExpanding const \"equation\" (  16.00) into line 1...");
  EXPECT_EQ(expand("~@5"), 106);
  // With -T the beats are those of the grid, which the driver works out at each block's end.
  run().settings.beatGrid = 1;
  run().totals.lastBlockBeats = 3.25;
  run().totals.cumulativeBeats = 12.5;
  // Neither total equals the 8 and 20 that the tempo would give, so the result shows which source
  // was read.
  EXPECT_EQ(expand("~@3 ~@4"), 0);
  EXPECT_EQ(line(), "3.250 12.500");
}

TEST_F(ReferenceTest, ValuesThatCannotBeWrittenOrDoNotFitAreErrors) {
  run().reporter.silent = true;
  addConstant(run().constants, "huge", 1e19);
  EXPECT_EQ(expand("~huge"), 1000);
  EXPECT_EQ(screen(),
            "\n\nERROR: Line 1: The value of const \"huge\" is too large to be written out.\n");
  reset();
  run().reporter.silent = true;
  addConstant(run().constants, "k", 1);
  // "~k" is replaced by the five characters of "1.000": 4090 + 5 just reaches the limit of 4095,
  // and one more x exceeds it.
  EXPECT_EQ(expand(std::string(4090, 'x') + "~k"), 0);
  EXPECT_EQ(expand(std::string(4091, 'x') + "~k"), 1000);
  EXPECT_EQ(screen(),
            "\n\nERROR: Line 1: Expanding const \"k\" makes the line exceed the maximum number\n"
            "of characters allowed (4095).\n");
}

}  // namespace
}  // namespace velk::preprocess
