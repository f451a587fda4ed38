#include "numeric/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velk::numeric {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A fingerprint of the exact bits of many results.
struct Fingerprint {
  uint64_t hash = 1469598103934665603ull;
  void add(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  }
};

// The point of these functions: every system computes the same bits. The fingerprints were
// taken with g++ and glibc, clang and libc++, and mingw-w64 under Wine, all alike; a compiler
// that fuses a multiply and an add, or a change of any step, shows here.
TEST(Elementary, SameBitsOnEverySystem) {
  Fingerprint exp, log, log10, pow, sin, cos;
  for (int i = 0; i < 100000; ++i) {
    double t = (i + 0.5) / 100000.0;
    exp.add(exponential(-40 + 80 * t));
    log.add(logarithm(std::ldexp(0.5 + t, i % 200 - 100)));
    log10.add(decimalLogarithm(std::ldexp(0.5 + t, i % 200 - 100)));
    cos.add(cosine(-3.14159 + 6.28318 * t));
    pow.add(power(t, 0.1 + 10 * t));
    pow.add(power(1.059463094359, -100 + 200 * t));
    pow.add(power(2.0, -30 + 60 * t));
    sin.add(sine(t * 1.5707963267948966));
  }
  EXPECT_EQ(exp.hash, 0x5ea04f87467a2326ull);
  EXPECT_EQ(log.hash, 0x36e51df414dd5a8aull);
  EXPECT_EQ(pow.hash, 0x663668a5c06c0537ull);
  EXPECT_EQ(sin.hash, 0x6d81a95300330b63ull);
  EXPECT_EQ(log10.hash, 0x55913f6659dae651ull);
  EXPECT_EQ(cos.hash, 0x5e157ebc524dd0e7ull);
}

// The functions of the tempo curves' integrals, the same way (taken with the same three).
TEST(Elementary, CurveFunctionsSameBitsOnEverySystem) {
  Fingerprint curves;
  for (int i = 0; i < 100000; ++i) {
    double t = (i + 0.5) / 100000.0;
    curves.add(logarithmOfOnePlus(-0.9 + 20 * t));
    curves.add(arcTangent(-30 + 60 * t));
    curves.add(hyperbolicArcTangent(-0.99 + 1.98 * t));
    curves.add(tangent(t * 0.7853981633974483));
  }
  EXPECT_EQ(curves.hash, 0x2f554126d43f1373ull);
}

// Near the library's own values over the ranges the curves use, small arguments included
// (where ln(1 + x) and atanh x must keep their digits).
TEST(Elementary, CurveFunctionsWithinAFewUlps) {
  auto ulps = [](double actual, double expected) {
    if (actual == expected) return 0.0;
    return std::fabs(actual - expected) / std::fabs(std::nextafter(expected, kInfinity) - expected);
  };
  double worst[4] = {};
  for (int i = 0; i < 200000; ++i) {
    double t = (i + 0.5) / 200000.0;
    double small = std::ldexp(t, i % 60 - 50) * (i % 2 ? 1 : -1);
    double wide = -50 + 100 * t;
    worst[0] = std::fmax(worst[0], ulps(logarithmOfOnePlus(small), std::log1p(small)));
    worst[0] = std::fmax(worst[0], ulps(logarithmOfOnePlus(wide + 51), std::log1p(wide + 51)));
    worst[1] = std::fmax(worst[1], ulps(arcTangent(wide), std::atan(wide)));
    worst[1] = std::fmax(worst[1], ulps(arcTangent(small), std::atan(small)));
    worst[2] = std::fmax(worst[2], ulps(hyperbolicArcTangent(small), std::atanh(small)));
    worst[2] = std::fmax(worst[2], ulps(hyperbolicArcTangent(-0.999 + 1.998 * t), std::atanh(-0.999 + 1.998 * t)));
    worst[3] = std::fmax(worst[3], ulps(tangent(t * 0.7853981633974483), std::tan(t * 0.7853981633974483)));
  }
  const char* names[4] = {"ln(1 + x)", "atan", "atanh", "tan"};
  for (int k = 0; k < 4; ++k) EXPECT_LE(worst[k], 4) << names[k];
  EXPECT_EQ(logarithmOfOnePlus(0), 0);
  EXPECT_EQ(logarithmOfOnePlus(-1), -kInfinity);
  EXPECT_TRUE(std::isnan(logarithmOfOnePlus(-2)));
  EXPECT_EQ(arcTangent(kInfinity), 0x1.921fb54442d18p+0);
  EXPECT_EQ(arcTangent(-0.0), 0);
  EXPECT_TRUE(std::isnan(arcTangent(std::nan(""))));
  EXPECT_EQ(hyperbolicArcTangent(1), kInfinity);
  EXPECT_TRUE(std::isnan(hyperbolicArcTangent(1.5)));
}

// Values whose correctly rounded result is known, some where a C library is one ulp off
// (glibc's pow for 10^23, 10^210 and u^5 below, its log10 for 1.36564).
TEST(Elementary, CorrectlyRoundedValues) {
  struct Case {
    double actual;
    double expected;
  };
  const Case cases[] = {
      {exponential(0), 1},
      {exponential(1), 0x1.5bf0a8b145769p+1},
      {logarithm(1), 0},
      {logarithm(2), 0x1.62e42fefa39efp-1},
      {logarithm(10), 0x1.26bb1bbb55516p+1},
      {sine(0), 0},
      {sine(0.5235987755982988), 0x1.fffffffffffffp-2},  // the double nearest pi/6
      {sine(1.5707963267948966), 1},
      {cosine(0), 1},
      {cosine(1), 0x1.14a280fb5068cp-1},
      {cosine(3.141592653589793), -1},
      {decimalLogarithm(1000), 3},
      {decimalLogarithm(2), 0x1.34413509f79ffp-2},
      {decimalLogarithm(0x1.5d9ae78fb9343p+0), 0x1.152bfa8c8b37cp-3},
      {power(10, 0), 1},
      {power(10, 22), 1e22},
      {power(10, 23), 1e23},
      {power(10, 210), 1e210},
      {power(10, 308), 1e308},
      {power(10, -5), 1e-5},
      {power(0x1.87965cp-2, 5), 0x1.0bf974e83ad62p-7},
      {power(2, 0.5), std::sqrt(2.0)},
      {power(-2, 3), -8},
      {power(0.5, 2), 0.25},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
}

TEST(Elementary, EdgesOfTheDomains) {
  EXPECT_EQ(exponential(710), kInfinity);
  EXPECT_EQ(exponential(-746), 0);
  EXPECT_GT(exponential(-745), 0);  // the smallest subnormal, not yet 0
  EXPECT_TRUE(std::isnan(exponential(std::nan(""))));
  EXPECT_EQ(logarithm(0), -kInfinity);
  EXPECT_EQ(logarithm(kInfinity), kInfinity);
  EXPECT_TRUE(std::isnan(logarithm(-1)));
  EXPECT_NEAR(logarithm(0x1p-1074), -744.44007192138126, 1e-12);  // a subnormal
  EXPECT_EQ(power(5, 0), 1);
  EXPECT_EQ(power(1, std::nan("")), 1);
  EXPECT_TRUE(std::isnan(power(-8, 1.0 / 3)));
  EXPECT_EQ(power(0, 2.5), 0);
  EXPECT_EQ(power(0, -1), kInfinity);
  EXPECT_EQ(power(10, 400), kInfinity);
  EXPECT_EQ(power(10, -400), 0);
  EXPECT_TRUE(std::isnan(sine(kInfinity)));
  EXPECT_EQ(sine(-1.5707963267948966), -1);
}

// Where a result is truncated to a whole number, one bit decides: the amplitudes of 0..96 dB,
// as every score with "db" has written them.
TEST(Elementary, DecibelAmplitudesKeepTheirWholeParts) {
  const int64_t amplitudes[97] = {
      1,     1,     1,     1,     1,     1,     1,     2,     2,     2,     3,     3,
      3,     4,     5,     5,     6,     7,     7,     8,     9,     11,    12,    14,
      15,    17,    19,    22,    25,    28,    31,    35,    39,    44,    50,    56,
      63,    70,    79,    89,    99,    112,   125,   141,   158,   177,   199,   223,
      251,   281,   316,   354,   398,   446,   501,   562,   630,   707,   794,   891,
      999,   1122,  1258,  1412,  1584,  1778,  1995,  2238,  2511,  2818,  3162,  3548,
      3981,  4466,  5011,  5623,  6309,  7079,  7943,  8912,  9999,  11220, 12589, 14125,
      15848, 17782, 19952, 22387, 25118, 28183, 31622, 35481, 39810, 44668, 50118, 56234,
      63095};
  for (int n = 0; n <= 96; ++n)
    EXPECT_EQ(static_cast<int64_t>(exponential(n * 0.11512925)), amplitudes[n]) << n << " dB";
}

}  // namespace
}  // namespace velk::numeric
