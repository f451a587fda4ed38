#include "output/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velk::output {
namespace {

std::string fast(float v, int width, int decimals) {
  char text[kMaxFormattedLength];
  return std::string(text, static_cast<size_t>(formatFixed(text, v, width, decimals)));
}

std::string library(float v, int width, int decimals) {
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

TEST(FormatInteger, EqualsTheLibrary) {
  for (int32_t v : {0, 1, -1, 9, 10, -10, 12345, 99999, 100000, -99999, std::numeric_limits<int32_t>::max(),
                    std::numeric_limits<int32_t>::min()})
    for (int width : {0, 1, 5, 11, 12}) {
      char text[kMaxFormattedLength];
      char expected[64];
      std::snprintf(expected, sizeof expected, "%*d", width, v);
      EXPECT_EQ(std::string(text, static_cast<size_t>(formatInteger(text, v, width))), expected) << v << " " << width;
    }
}

}  // namespace
}  // namespace velk::output
