/*
 * Compares formatted text, character for character, with what snprintf gives for the same value,
 * width and number of decimals. Each helper pair turns one value into two strings, one from the
 * formatter and one from the C library, and the tests feed them ties, powers of ten, extremes and
 * wide sweeps of floats. The library is the only oracle, so no expected text is written by hand,
 * and padding, sign, rounding and returned length are checked at once.
 */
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

// snprintf returns the length the text needs, so the buffer must hold the longest case: the
// largest double at 7 decimals takes 309 + 1 + 7 = 317 characters and a terminator.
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

// A failed ASSERT leaves only this helper, so the caller still goes on to its next value.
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

// The number of digits changes at each power of ten: the floats at it and on either side
// of it, and the values that round up to it.
TEST(NumberFormat, PowersOfTenAndTheirNeighboursMatchPrintf) {
  for (int e = -7; e <= 10; ++e) {
    float power = static_cast<float>(std::pow(10.0, e));
    // 10 * 0.99999 = 9.9999 keeps one digit before the point at four decimals but becomes 10.000
    // at three.
    for (float v : {power, std::nextafter(power, 0.0f), std::nextafter(power, 1e30f), -power,
                    power * 0.99999f, power - 0.0005f})
      expectSameForEveryLayout(v);
  }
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
    // Layout comes from the same bits as the value, so the pattern alone determines a case.
    int precision = static_cast<int>(pattern % 8);
    int width = static_cast<int>((pattern >> 3) % 14);
    ASSERT_EQ(viaFormatter(v, width, precision), viaPrintf(v, width, precision)) << v;
  }
  // Random bit patterns spread over all exponents, so few fall in this range; here 99999.999 just
  // fills width 9 and a minus sign overflows it.
  std::uniform_real_distribution<double> musical(-100000.0, 100000.0);
  for (int i = 0; i < 20000; ++i) {
    double v = static_cast<float>(musical(generator));
    ASSERT_EQ(viaFormatter(v, 9, 3), viaPrintf(v, 9, 3)) << v;
  }
}

std::string fast(float v, int width, int decimals) {
  char text[kMaxFormattedLength];
  return std::string(text, static_cast<size_t>(formatFixed(text, v, width, decimals)));
}

std::string library(float v, int width, int decimals) {
  // Enough for a float: sign, 39 digits, point and 9 decimals make 50 characters.
  char text[128];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(v));
  return text;
}

float fromBits(uint32_t bits) {
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Values where rounding or sign handling goes wrong first: exact ties at every number of
// decimals, values just beside them, zeros, the smallest and largest floats.
std::vector<float> awkwardValues() {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, 1.5f, 2.5f, -2.5f, 0.125f, 0.375f, 1.0625f,
                               0.0005f, -0.0004f, 9.9995f, 99.9999999f, 123456789.0f,
                               8589934592.0f, 3.0e38f, -3.0e38f,
                               std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                               std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  for (int k = 0; k < 2000; ++k) {
    // An odd number over 2^n has n decimals ending in 5, so it ties at n - 1: k = 3 gives 7 / 16 =
    // 0.4375, which goes to 0.438 at three.
    float tie = std::ldexp(static_cast<float>(2 * k + 1), -(k % 12) - 1);  // odd / 2^n
    values.push_back(tie);
    values.push_back(-tie);
    values.push_back(std::nextafter(tie, 0.0f));
    values.push_back(std::nextafter(tie, 1e30f));
  }
  return values;
}

TEST(FormatFixed, EqualsTheLibraryOnAwkwardValues) {
  for (float v : awkwardValues())
    for (int decimals = 0; decimals <= 9; ++decimals)
      for (int width : {0, 3, decimals + 3, decimals + 6, 13})
        ASSERT_EQ(fast(v, width, decimals), library(v, width, decimals)) << v << " " << width << " " << decimals;
}

TEST(FormatFixed, EqualsTheLibraryOnSpreadOfBitPatterns) {
  // A fixed stride through all 2^32 patterns touches every exponent and many mantissas.
  for (uint64_t bits = 12345; bits < (uint64_t{1} << 32); bits += 40009) {
    float v = fromBits(static_cast<uint32_t>(bits));
    for (int decimals : {0, 1, 3, 5, 7})
      ASSERT_EQ(fast(v, decimals + 6, decimals), library(v, decimals + 6, decimals)) << bits << " " << decimals;
  }
}

TEST(NumberFormat, IntegersMatchPrintf) {
  // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from simply
  // negating it.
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
