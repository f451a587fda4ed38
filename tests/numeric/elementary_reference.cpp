// Every function of numeric/elementary against MPFR (Debian's libmpfr-dev) at 160 bits, on
// at least 100,000 points each: the ranges Velk uses, the whole range of doubles, the edges
// (overflow, underflow, 1 for the logarithms, multiples of pi/2) and subnormal arguments and
// results. The error is counted in units in the last place of the exact value (the ulp of the
// smallest subnormal below the normal range), and the worst one of each function is printed.
// Built only where MPFR is, as its own program, so that the unit tests need no MPFR.

#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/elementary.h"

namespace velk::numeric {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr int kPoints = 100000;

// One MPFR number, freed with its scope.
struct Big {
  mpfr_t v;
  Big() { mpfr_init2(v, 160); }
  ~Big() { mpfr_clear(v); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
};

// |computed - exact| in ulps of the exact value; 0 where both are the same infinity, NaN or 0.
double ulpError(double computed, const mpfr_t exact) {
  if (mpfr_nan_p(exact)) return std::isnan(computed) ? 0 : kInfinity;
  if (std::isnan(computed)) return kInfinity;
  double nearest = mpfr_get_d(exact, MPFR_RNDN);
  if (std::isinf(nearest) || std::isinf(computed)) return computed == nearest ? 0 : kInfinity;
  if (mpfr_zero_p(exact)) return computed == 0 ? 0 : kInfinity;
  Big difference;
  mpfr_set_d(difference.v, computed, MPFR_RNDN);
  mpfr_sub(difference.v, difference.v, exact, MPFR_RNDN);
  // exact = m 2^e with m in [1/2, 1): its ulp is 2^(e - 53), and 2^-1074 below the normals.
  long ulp = std::max(static_cast<long>(mpfr_get_exp(exact)) - 53, -1074L);
  mpfr_mul_2si(difference.v, difference.v, -ulp, MPFR_RNDN);
  return std::fabs(mpfr_get_d(difference.v, MPFR_RNDN));
}

// The points: a fixed seed, and no distribution of the C++ library, whose sequences differ
// from one library to the next, so every build checks the same ones.
struct Points {
  std::mt19937_64 random{20261230};
  double unit() { return static_cast<double>(random() >> 11) * 0x1p-53; }
  double uniform(double low, double high) { return low + (high - low) * unit(); }
  // |x| with a uniform exponent in [low, high) and random significand bits.
  double logUniform(int low, int high) {
    double m = 1 + std::ldexp(static_cast<double>(random() >> 12), -52);
    int e = low + static_cast<int>(random() % static_cast<uint64_t>(high - low));
    return std::ldexp(m, e);  // below 2^-1022 this rounds to a subnormal
  }
  double sign() { return random() & 1 ? -1 : 1; }
};

struct Worst {
  double error = 0;
  double x = 0, y = 0;
  void note(double e, double atX, double atY = 0) {
    if (e > error) {
      error = e;
      x = atX;
      y = atY;
    }
  }
};

using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// `velk` against `mpfr` on every point, the worst error printed and returned.
Worst checkUnary(const char* name, double (*velk)(double), MpfrUnary mpfr,
                 const std::vector<double>& points) {
  Worst worst;
  Big x, exact;
  for (double point : points) {
    mpfr_set_d(x.v, point, MPFR_RNDN);
    mpfr(exact.v, x.v, MPFR_RNDN);
    worst.note(ulpError(velk(point), exact.v), point);
  }
  std::printf("%-22s %zu points, worst %.3f ulp at %a\n", name, points.size(), worst.error, worst.x);
  return worst;
}

// The edges every function is asked about, with some of each range.
std::vector<double> edges() {
  return {0.0, -0.0, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, 1, -1,
          std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), 0.5, 2, kInfinity, -kInfinity,
          std::numeric_limits<double>::quiet_NaN()};
}

TEST(ElementaryReference, Exponential) {
  Points p;
  std::vector<double> points = edges();
  for (double x : {709.782712893383973096, 709.78271289338411, -745.13321910194110842,
                   -745.1332191019412, -708.3964185322641, -708.39641853226422, -744.44007192138121})
    points.push_back(x);
  for (int i = 0; i < kPoints; ++i) {
    switch (i % 5) {
      case 0: points.push_back(p.uniform(-745.2, 709.8)); break;
      case 1: points.push_back(p.uniform(-1, 1)); break;
      case 2: points.push_back(p.sign() * p.logUniform(-1074, -20)); break;
      case 3: points.push_back(p.uniform(-745.2, -708.3)); break;  // subnormal results
      default: points.push_back(p.uniform(700, 709.8)); break;
    }
  }
  EXPECT_LE(checkUnary("exponential", exponential, mpfr_exp, points).error, 1.0);
}

// Positive arguments over the whole range of doubles, subnormals included, and near 1.
std::vector<double> logarithmPoints(Points& p) {
  std::vector<double> points = edges();
  for (int i = 0; i < kPoints; ++i) {
    switch (i % 4) {
      case 0:
      case 1: points.push_back(p.logUniform(-1074, 1024)); break;
      case 2: points.push_back(1 + p.sign() * p.logUniform(-53, -1)); break;
      default: points.push_back(p.uniform(0.5, 2)); break;
    }
  }
  return points;
}

TEST(ElementaryReference, Logarithms) {
  Points p;
  std::vector<double> points = logarithmPoints(p);
  EXPECT_LE(checkUnary("logarithm", logarithm, mpfr_log, points).error, 1.0);
  for (int k = -323; k <= 308; ++k) points.push_back(std::pow(10.0, k));
  EXPECT_LE(checkUnary("decimalLogarithm", decimalLogarithm, mpfr_log10, points).error, 1.0);
}

TEST(ElementaryReference, LogarithmOfOnePlus) {
  Points p;
  std::vector<double> points = edges();
  for (int i = 0; i < kPoints; ++i) {
    switch (i % 4) {
      case 0: points.push_back(p.sign() * p.logUniform(-1074, -1)); break;
      case 1: points.push_back(p.logUniform(-1, 1024)); break;
      case 2: points.push_back(-1 + p.logUniform(-53, -1)); break;
      default: points.push_back(p.uniform(-0.9, 20)); break;  // the tempo curves' range
    }
  }
  EXPECT_LE(checkUnary("logarithmOfOnePlus", logarithmOfOnePlus, mpfr_log1p, points).error, 3.0);
}

// Velk's arguments lie in [-pi, pi]; the contract reaches 2^20, where the reduction by a
// multiple of pi/2 costs a little more.
TEST(ElementaryReference, SineAndCosine) {
  Points p;
  std::vector<double> points = {0.0, -0.0, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN, 1, -1, kHalfPi, kPi,
                                -kPi, std::numeric_limits<double>::quiet_NaN()};
  for (int i = 0; i < kPoints; ++i) {
    switch (i % 4) {
      case 0:
      case 1: points.push_back(p.uniform(-kPi, kPi)); break;
      case 2: points.push_back(p.sign() * p.logUniform(-1074, -1)); break;
      default:  // near a multiple of pi/2, where one of them is near 0
        points.push_back(std::floor(p.uniform(-2, 3)) * kHalfPi + p.sign() * p.logUniform(-40, -4));
        break;
    }
  }
  EXPECT_LE(checkUnary("sine", sine, mpfr_sin, points).error, 1.0);
  EXPECT_LE(checkUnary("cosine", cosine, mpfr_cos, points).error, 1.0);
  std::vector<double> wide = {0x1p20, -0x1p20};
  for (int i = 0; i < kPoints; ++i) {
    wide.push_back(i % 2 ? p.uniform(-0x1p20, 0x1p20)
                         : std::floor(p.uniform(-0x1p19, 0x1p19)) * kHalfPi + p.sign() * p.logUniform(-30, -4));
  }
  EXPECT_LE(checkUnary("sine up to 2^20", sine, mpfr_sin, wide).error, 2.0);
  EXPECT_LE(checkUnary("cosine up to 2^20", cosine, mpfr_cos, wide).error, 2.0);
}

TEST(ElementaryReference, CurveFunctions) {
  Points p;
  std::vector<double> tangents, atans, atanhs;
  for (int i = 0; i < kPoints; ++i) {
    tangents.push_back(i % 2 ? p.uniform(-kHalfPi, kHalfPi) : p.sign() * p.logUniform(-1074, 0));
    atans.push_back(i % 2 ? p.uniform(-50, 50) : p.sign() * p.logUniform(-1074, 1024));
    switch (i % 3) {
      case 0: atanhs.push_back(p.uniform(-1, 1)); break;
      case 1: atanhs.push_back(p.sign() * (1 - p.logUniform(-53, -1))); break;
      default: atanhs.push_back(p.sign() * p.logUniform(-1074, -1)); break;
    }
  }
  for (double x : {0.0, -0.0, 1.0, -1.0, DBL_TRUE_MIN, kInfinity, -kInfinity}) {
    atans.push_back(x);
    atanhs.push_back(x);
  }
  EXPECT_LE(checkUnary("tangent", tangent, mpfr_tan, tangents).error, 3.0);
  EXPECT_LE(checkUnary("arcTangent", arcTangent, mpfr_atan, atans).error, 3.0);
  EXPECT_LE(checkUnary("hyperbolicArcTangent", hyperbolicArcTangent, mpfr_atanh, atanhs).error, 3.0);
}

// x^y where the result is a double: y ln x in the range of the exponential, both signs of x
// where y is whole, whole y of every size, the powers of 2 and 10 down to the subnormals, and
// the point that an earlier logarithm inside missed by 45 ulps.
TEST(ElementaryReference, Power) {
  Points p;
  std::vector<std::pair<double, double>> points = {
      {0x1.653894ac1930ap+0, 0x1.cfee502684a8ep+9}, {10, -310}, {2, -1074}, {2, -1075}, {10, -323},
      {10, -324}, {10, 308}, {10, 309}, {2, 1023}, {2, 1024}, {-2, -1073}, {0.5, 1074}, {1e-300, 1.07},
      {DBL_TRUE_MIN, 0.5}, {DBL_TRUE_MIN, 1}, {DBL_TRUE_MIN, -0.25}, {DBL_MAX, 0.999}, {0, 3}, {0, -3},
      {-0.0, 3}, {kInfinity, 2}, {kInfinity, -2}, {-8, 1.0 / 3}, {1, kInfinity}, {0.5, kInfinity}};
  for (int i = 0; i < kPoints; ++i) {
    double x, y;
    switch (i % 6) {
      case 0:  // any x, any y that keeps the result in range (subnormal results included)
        x = p.logUniform(-1074, 1024);
        y = p.uniform(-744, 709) / std::log(x);
        break;
      case 1:  // near 1, with a large y
        x = 1 + p.sign() * p.logUniform(-40, -1);
        y = p.uniform(-744, 709) / std::log(x);
        break;
      case 2:  // whole y, both signs of x
        x = p.sign() * p.uniform(0.5, 20);
        y = std::floor(p.uniform(-700, 700) / std::log(std::fabs(x)));
        break;
      case 3:  // Velk's own: 2^(exponent) for the octaves, the semitone ratio, curves
        x = i % 4 ? 2.0 : 1.0594630943592953;
        y = p.uniform(-1074, 1023) / (i % 4 ? 1 : 17.31234049066756);
        break;
      case 4:  // 10^n, as the number scanner divides by, and t^k on [0, 1]
        x = i % 4 ? 10.0 : p.uniform(0, 1);
        y = i % 4 ? std::floor(p.uniform(-323, 309)) : p.uniform(-20, 20);
        break;
      default:  // results in the subnormal range
        x = p.logUniform(-1074, 1024);
        y = p.uniform(-744.4, -708.4) / std::log(x);
        break;
    }
    points.push_back({x, y});
  }
  Worst worst;
  Big x, y, exact;
  for (auto [px, py] : points) {
    mpfr_set_d(x.v, px, MPFR_RNDN);
    mpfr_set_d(y.v, py, MPFR_RNDN);
    mpfr_pow(exact.v, x.v, y.v, MPFR_RNDN);
    worst.note(ulpError(power(px, py), exact.v), px, py);
  }
  std::printf("%-22s %zu points, worst %.3f ulp at (%a, %a)\n", "power", points.size(), worst.error,
              worst.x, worst.y);
  EXPECT_LE(worst.error, 1.0);
}

}  // namespace
}  // namespace velk::numeric
