#include "output/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velk::output {
namespace {

std::string viaPrintf(double v, int width, int precision) {
  char buffer[kMaxFormattedLength];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, precision, v);
  return std::string(buffer, n);
}

std::string viaFormatter(double v, int width, int precision) {
  char buffer[kMaxFormattedLength];
  int n = formatFixed(buffer, v, width, precision);
  return std::string(buffer, n);
}

void expectSameForEveryLayout(double v) {
  for (int precision = 0; precision <= 7; ++precision)
    for (int width : {0, 3, 5, 8, 11, 13})
      ASSERT_EQ(viaFormatter(v, width, precision), viaPrintf(v, width, precision))
          << "value " << v << " width " << width << " precision " << precision;
}

TEST(NumberFormat, SpecialValuesMatchPrintf) {
  const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.0625, 1.0005, 2.675,
                           1e300, -1e300, 1e-300, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           -std::numeric_limits<double>::quiet_NaN(), 440.0, 16.35159783,
                           static_cast<double>(3.4028235e38f)};
  for (double v : values) expectSameForEveryLayout(v);
}

TEST(NumberFormat, HalfwayCasesOfEveryPrecisionMatchPrintf) {
  // Values exactly halfway between two results at some precision: k + 0.5 / 10^p in binary.
  for (int k = -40; k <= 40; ++k)
    for (double half : {0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625, 0.0078125})
      expectSameForEveryLayout(k + half);
}

TEST(NumberFormat, RandomFloatsMatchPrintf) {
  std::mt19937 generator(12345);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    uint32_t pattern = bits(generator);
    float f;
    static_assert(sizeof f == sizeof pattern);
    std::memcpy(&f, &pattern, sizeof f);
    double v = f;
    int precision = static_cast<int>(pattern % 8);
    int width = static_cast<int>((pattern >> 3) % 14);
    ASSERT_EQ(viaFormatter(v, width, precision), viaPrintf(v, width, precision)) << v;
  }
  std::uniform_real_distribution<double> musical(-100000.0, 100000.0);
  for (int i = 0; i < 20000; ++i) {
    double v = static_cast<float>(musical(generator));
    ASSERT_EQ(viaFormatter(v, 9, 3), viaPrintf(v, 9, 3)) << v;
  }
}

TEST(NumberFormat, IntegersMatchPrintf) {
  for (int64_t v : {INT64_C(0), INT64_C(-1), INT64_C(42), INT64_C(-99999), INT64_C(2147483647),
                    INT64_C(-2147483648), INT64_MAX, INT64_MIN}) {
    for (int width : {0, 5, 12}) {
      char expected[64];
      int n = std::snprintf(expected, sizeof expected, "%*lld", width, static_cast<long long>(v));
      char actual[kMaxFormattedLength];
      int m = formatInteger(actual, v, width);
      EXPECT_EQ(std::string(actual, m), std::string(expected, n));
    }
  }
}

}  // namespace
}  // namespace velk::output
