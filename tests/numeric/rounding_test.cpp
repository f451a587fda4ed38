/*
 * Pins down how five rounding and folding functions treat ties, signs, zero divisors and
 * out-of-range input. Each test runs a table of inputs through one function and prints the inputs
 * of a failing case. The tests share no state, so a new case is just a new row.
 */
#include "numeric/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk::numeric {
namespace {

// Differs from std::round, which takes -2.5 to -3, away from zero.
TEST(NearestWhole, HalvesGoTowardPlusInfinity) {
  const float cases[][2] = {{2.5f, 3}, {-2.5f, -2}, {2.49f, 2}, {-2.51f, -3}, {0.5f, 1}, {-0.5f, 0}, {4, 4}};
  for (const auto& c : cases) EXPECT_EQ(nearestWhole(c[0]), c[1]) << c[0];
}

// The remainder keeps the sign of x and ignores the sign of m; a huge quotient still ends.
TEST(FloatRemainder, KeepsTheSignOfX) {
  // A zero divisor must give 0, where std::fmod would give NaN.
  const float cases[][3] = {{7, 3, 1},   {-7, 3, -1}, {7, -3, 1}, {6, 3, 0},     {7.5f, 2, 1.5f},
                            {5, 0, 0},   {0, 4, 0},   {2, 5, 2},  {-2.5f, 1, -0.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(floatRemainder(c[0], c[1]), c[2]) << c[0] << " % " << c[1];
  // The quotient, about 3.3e29, fits no 64-bit integer. Only the size of the result is checked,
  // and a NaN would fail too.
  float r = floatRemainder(1e30f, 3);
  EXPECT_LT(std::fabs(r), 3.0f);
}

TEST(NearestInteger, HalvesGoUpAndTheRangeSaturates) {
  struct Case {
    float v;
    int32_t expected;
  };
  // Casting NaN or an out-of-range float to int32_t is undefined in C++, so these results need
  // explicit handling.
  const Case cases[] = {
      {2.5f, 3},     {-2.5f, -2},  {2.4999f, 2}, {-2.5001f, -3}, {0.0f, 0},
      {-0.4f, 0},    {7.0f, 7},    {-7.0f, -7},  {1e10f, std::numeric_limits<int32_t>::max()},
      {-1e10f, std::numeric_limits<int32_t>::min()},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestInteger(c.v), c.expected) << c.v;
}

TEST(QuantizeToGrid, StrengthAndOffset) {
  struct Case {
    double v, grid, strength, offset, expected;
  };
  // Strength is the share of the way moved to the nearest grid point: 1.2 on grid 2 is 0.8 below
  // 2, so strength .5 gives 1.6. Offset .5 on grid 1 puts the points at -.5, .5, 1.5, so -.3 goes
  // to -.5.
  const Case cases[] = {
      {1.2, 2, .5, 0, 1.6}, {3.4, 2, .5, 0, 3.7}, {4.4, 2, .5, 0, 4.2},
      {1.2, 2, 1, 0, 2}, {1.2, 2, 0, 0, 1.2},
      {1.2, 1, 1, .5, 1.5}, {-.3, 1, 1, .5, -.5}, {7, 1, 1, .5, 7.5},
      {-1.2, 2, 1, 0, -2}, {-.9, 2, 1, 0, 0},
      {1, 2, 1, 0, 2}, {-1, 2, 1, 0, 0},   // a tie goes up
      {3.3, 0, 1, .5, 3.3},                // no grid: the value itself
      {60.6, 1, .25, 0, 60.7},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(quantizeToGrid(c.v, c.grid, c.strength, c.offset), c.expected, 1e-12)
        << c.v << " " << c.grid << " " << c.strength << " " << c.offset;
}

TEST(FoldIntoRange, MirrorAndWrap) {
  struct Case {
    double s, low, high;
    bool wrap;
    double expected;
  };
  // Mirroring over 0..10 repeats every 20: -13 reflects to 13, then to 7. Wrapping repeats every
  // 10, yet 10 itself stays 10 because the high end belongs to the range.
  const Case cases[] = {
      {5, 0, 10, false, 5}, {10, 0, 10, false, 10}, {11, 0, 10, false, 9}, {-3, 0, 10, false, 3},
      {23, 0, 10, false, 3}, {-13, 0, 10, false, 7}, {31, 0, 10, false, 9},
      {10, 0, 10, true, 10}, {11, 0, 10, true, 1}, {-3, 0, 10, true, 7}, {25, 0, 10, true, 5},
      {1.5, -1, 1, true, -.5}, {1.5, -1, 1, false, .5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(foldIntoRange(c.s, c.low, c.high, c.wrap), c.expected, 1e-12) << c.s << (c.wrap ? " wrap" : " mirror");
}

}  // namespace
}  // namespace velk::numeric
