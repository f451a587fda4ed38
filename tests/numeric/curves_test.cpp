#include "numeric/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velk::numeric {
namespace {

TEST(Curves, StepsFromAToB) {
  struct Case {
    int type;
    int64_t n;
    std::vector<float> values;  // steps 0..n, the last one past the end
  };
  const Case cases[] = {
      {0, 5, {0, 2, 4, 6, 8, 8}},
      {1, 5, {0, 0.5f, 2, 4.5f, 8, 8}},
      {2, 5, {0, 4, 5.656854f, 6.928203f, 8, 8}},
      {4, 3, {0, 5.656854f, 8, 8}},
      {5, 3, {0, 2.343146f, 8, 8}},
      {9, 3, {0, 0, 0, 8}},  // an unknown curve stays at a, but past the end is b
      {0, 1, {0, 0}},        // one step is a
  };
  for (const Case& c : cases)
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_FLOAT_EQ(curveAtStep(static_cast<int64_t>(i), c.n, c.type, 0, 8, 2.0), c.values[i])
          << "type " << c.type << " n " << c.n << " step " << i;
  EXPECT_FLOAT_EQ(curveAtStep(2, 5, 3, 0, 8, 3.0), 1.0f);  // (1/2)^3 * 8
}

// Each shape over one period, a position past it and one before it (the whole part is dropped).
TEST(Curves, PeriodicShapes) {
  struct Case {
    int shape;
    double k;
    std::vector<double> values;  // at x = 0, .25, .5, .75, 1.25 and -.25
  };
  const Case cases[] = {
      {kShapeSine, 1, {.5, 1, .5, 0, 1, 0}},
      {kShapeCosine, 1, {1, .5, 0, .5, .5, .5}},
      {kShapeTriangle, 1, {0, .5, 1, .5, .5, .5}},
      {kShapeSquare, 1, {1, 1, 0, 0, 1, 0}},
      {kShapeSawUp, 1, {0, .25, .5, .75, .25, .75}},
      {kShapeSawDown, 1, {1, .75, .5, .25, .75, .25}},
      {kShapePower, 2, {0, .0625, .25, .5625, .0625, .5625}},
      {kShapePower, .5, {0, .5, std::sqrt(.5), std::sqrt(.75), .5, std::sqrt(.75)}},
      {99, 1, {0, 0, 0, 0, 0, 0}},
  };
  const double xs[] = {0, .25, .5, .75, 1.25, -.25};
  for (const Case& c : cases)
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(periodicShape(c.shape, xs[i], c.k), c.values[i], 1e-15) << "shape " << c.shape << " x " << xs[i];
  // a position a rounding step short of the next period starts it
  EXPECT_EQ(periodicShape(kShapeSawUp, -1e-17, 1), 0);
}

TEST(Curves, PositionAlongAChange) {
  struct Case {
    int type;
    float x, length;
    float expected;
  };
  const Case cases[] = {
      {4, 1, 2, 0.7071068f}, {4, 2, 2, 1}, {4, 3, 2, 1}, {4, 0, 2, 0}, {4, -1, 2, 0},
      {0, 1, 0, 1},          // a length of 0 gives b
      {1, 1, 4, 0.0625f},    {9, 1, 2, 1},  // an unknown curve gives b
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(curveAt(c.type, c.x, c.length, 0, 1, 2.0), c.expected) << c.type << " " << c.x << " " << c.length;
}

// A midpoint sum over 200,000 steps, far finer than anything the integral is checked to.
// It runs over v with u = u0 + (u1 - u0) v^3, so that the steep start of the root and of
// powers below 1 does not spoil it, and adds up in long double.
double fineSum(int type, double u0, double u1, double a, double b, double k) {
  constexpr int kSteps = 200000;
  double h = 1.0 / kSteps;
  long double sum = 0;
  for (int i = 0; i < kSteps; ++i) {
    double v = (i + 0.5) * h;
    double u = u0 + (u1 - u0) * v * v * v;
    double f = 0;
    switch (type) {
      case 0: f = u; break;
      case 1: f = u * u; break;
      case 2: f = std::sqrt(u); break;
      case 3: f = std::pow(u, k); break;
      case 4: f = std::sin(u * 1.5707963267948966); break;
      case 5: f = 2 * u - std::sin(u * 1.5707963267948966); break;
    }
    sum += 3 * (u1 - u0) * v * v * h / (a + (b - a) * f);
  }
  return static_cast<double>(sum);
}

TEST(Curves, ReciprocalIntegralMatchesAFineSum) {
  struct Case {
    int type;
    double a, b, k;
  };
  // Rising and falling changes of every type; speeding up more than twofold and slowing
  // down to a fifth, so that each closed form meets both of its branches.
  const Case cases[] = {
      {0, 50, 110, 1}, {0, 120, 30, 1},  {1, 50, 110, 1},  {1, 120, 30, 1},  {2, 50, 110, 1},
      {2, 120, 30, 1}, {3, 60, 180, 3},  {3, 60, 180, .3}, {3, 200, 40, 1.7}, {4, 50, 110, 1},
      {4, 120, 30, 1}, {4, 40, 400, 1},  {5, 50, 110, 1},  {5, 120, 30, 1},
  };
  const double stretches[][2] = {{0, 1}, {0, .5}, {.25, .75}, {.999, 1}, {.5, .5000001}};
  for (const Case& c : cases) {
    for (const auto& s : stretches) {
      double got = reciprocalCurveIntegral(c.type, s[0], s[1], c.a, c.b, c.k);
      double want = fineSum(c.type, s[0], s[1], c.a, c.b, c.k);
      EXPECT_NEAR(got, want, 1e-9 * want) << "type " << c.type << " a " << c.a << " b " << c.b
                                             << " over " << s[0] << ".." << s[1];
    }
  }
}

TEST(Curves, ReciprocalIntegralClosedFormsAndEdges) {
  // The line from 60 to 120: ln 2 / 60; the square from 50 to 110 (c = 60): the arctangent
  // form; the quadrature of powers near 1 and 2 meets the closed forms of the line and square.
  EXPECT_NEAR(reciprocalCurveIntegral(0, 0, 1, 60, 120, 1), std::log(2.0) / 60, 1e-15);
  EXPECT_NEAR(reciprocalCurveIntegral(1, 0, 1, 50, 110, 1),
              std::atan(std::sqrt(60.0 / 50)) / std::sqrt(50.0 * 60), 1e-15);
  EXPECT_NEAR(reciprocalCurveIntegral(3, 0, 1, 60, 120, 1.0000001),
              reciprocalCurveIntegral(0, 0, 1, 60, 120, 1), 1e-9);
  EXPECT_NEAR(reciprocalCurveIntegral(3, .2, .9, 50, 110, 2.0000001),
              reciprocalCurveIntegral(1, .2, .9, 50, 110, 1), 1e-9);
  // A steady tempo, an empty or backward stretch, and an unknown type (the end tempo).
  EXPECT_DOUBLE_EQ(reciprocalCurveIntegral(4, .2, .7, 80, 80, 1), .5 / 80);
  EXPECT_EQ(reciprocalCurveIntegral(1, .5, .5, 50, 110, 1), 0);
  EXPECT_EQ(reciprocalCurveIntegral(1, .7, .5, 50, 110, 1), 0);
  EXPECT_DOUBLE_EQ(reciprocalCurveIntegral(9, 0, 1, 50, 100, 1), 1.0 / 100);
}

}  // namespace
}  // namespace velk::numeric
