#include "source/scanners.h"

#include <gtest/gtest.h>

#include <string>

namespace velk::source {
namespace {

// One scan: the text, the result, the value stored (when 1) and where pos ends.
template <typename T>
struct ScanCase {
  const char* text;
  int result;
  T value;
  int endPos;
};

template <typename T, typename Scanner>
void runTable(Scanner scan, std::initializer_list<ScanCase<T>> cases) {
  for (const ScanCase<T>& c : cases) {
    T target = T(-77);
    int pos = 0;
    EXPECT_EQ(scan(target, c.text, pos), c.result) << '"' << c.text << '"';
    if (c.result) {
      EXPECT_EQ(target, c.value) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(target, T(-77)) << "failure stored a value: " << c.text;
    }
    EXPECT_EQ(pos, c.endPos) << '"' << c.text << '"';
  }
}

TEST(ScanInt16, RangeSignAndPosition) {
  runTable<int32_t>(scanInt16, {
      {"12)", 1, 12, 2},
      {"  \t-32768 ", 1, -32768, 9},
      {"32767", 1, 32767, 5},
      {"+5x", 1, 5, 2},
      {"-0", 1, 0, 2},
      {"007", 1, 7, 3},
      {"32768", 0, 0, 0},          // out of range: pos back on the first digit
      {"-32769", 0, 0, 1},
      {" 99999999999999999999999", 0, 0, 1},  // wraps in 64 bits but is still refused
      {"18446744073709551617", 0, 0, 0},      // 2^64 + 1 would wrap to 1
      {"+", 0, 0, 1},              // no digit after the sign: pos after it
      {"-x", 0, 0, 1},
      {"x", 0, 0, 0},
      {"", 0, 0, 0},
      {"\n5", 1, 5, 2},
  });
}

TEST(ScanUInt16, RangeSignAndPosition) {
  runTable<uint32_t>(scanUInt16, {
      {"65535", 1, 65535, 5},
      {"+7)", 1, 7, 2},
      {" 0 ", 1, 0, 2},
      {"65536", 0, 0, 0},
      {"  65536", 0, 0, 2},
      {"18446744073709551616", 0, 0, 0},  // 2^64 wraps to 0 but is refused
      {"-1", 0, 0, 0},                    // "-" is not a sign here: pos stays on it
      {"+", 0, 0, 1},
      {"", 0, 0, 0},
  });
}

TEST(ScanULong, RangeAndTrailingSpace) {
  auto scan = [](uint64_t& target, const char* line, int& pos) { return scanULong(target, line, pos); };
  runTable<uint64_t>(scan, {
      {"44100 )", 1, 44100, 6},
      {"+0\t\t)", 1, 0, 4},
      {"18446744073709551615", 1, UINT64_MAX, 20},
      {"018446744073709551615 ", 1, UINT64_MAX, 22},  // leading zeros are no overflow
      {"18446744073709551616", 0, 0, 0},   // 2^64 would wrap to 0: pos back on the digit
      {" +18446744073709551617", 0, 0, 2},
      {"99999999999999999999", 0, 0, 0},
      {"-1", 0, 0, 0},
      {"x", 0, 0, 0},
  });
  // Only a number past the range says so.
  for (const char* text : {"18446744073709551616", "184467440737095516150", "x"}) {
    uint64_t target = 0;
    int pos = 0;
    bool tooLarge = false;
    EXPECT_FALSE(scanULong(target, text, pos, &tooLarge));
    EXPECT_EQ(tooLarge, text[0] != 'x') << text;
  }
}

TEST(ScanFloat, Forms) {
  runTable<float>(scanFloat, {
      {"5.", 1, 5.0f, 2},
      {".25", 1, 0.25f, 3},
      {"-.5", 1, -0.5f, 3},
      {"+2.5 ", 1, 2.5f, 4},
      {"1.5e2", 1, 1.5f, 3},    // no exponent syntax
      {"1e3", 1, 1.0f, 1},
      {".", 1, 0.0f, 1},        // a lone "." is 0
      {"-.", 1, -0.0f, 2},
      {"  100)", 1, 100.0f, 5},
      {"0.1", 1, 0.1f, 3},
      {"-", 0, 0, 1},
      {"+x", 0, 0, 1},
      {"e", 0, 0, 0},
      {"", 0, 0, 0},
  });
}

TEST(ScanDouble, Forms) {
  runTable<double>(scanDouble, {
      {"3.14159", 1, 3.14159, 7},
      {"-.5", 1, -0.5, 3},
      {"1.5e2", 1, 1.5, 3},
      {"123456789.125", 1, 123456789.125, 13},
      {"", 0, 0, 0},
  });
}

TEST(ScanFloat, SinglePrecisionRunningMantissa) {
  // The integer and fraction digits are one single-precision mantissa, divided afterwards:
  // 16777217 is not representable in a float, so its last digit is lost.
  float f = 0;
  int pos = 0;
  ASSERT_EQ(scanFloat(f, "16777217", pos), 1);
  EXPECT_EQ(f, 16777216.0f);
  pos = 0;
  double d = 0;
  ASSERT_EQ(scanDouble(d, "16777217", pos), 1);
  EXPECT_EQ(d, 16777217.0);
}

TEST(ScanReal, LongFractionsStayFinite) {
  // Enough fraction digits to carry the running mantissa past the type's largest value.
  std::string floatText = "1." + std::string(45, '0') + "1)";
  float f = 0;
  int pos = 0;
  ASSERT_EQ(scanFloat(f, floatText.c_str(), pos), 1);
  EXPECT_FLOAT_EQ(f, 1.0f);  // the running mantissa rounds; it must not become infinite
  EXPECT_EQ(floatText[pos], ')');
  std::string doubleText = "2.5" + std::string(400, '0');
  double d = 0;
  pos = 0;
  ASSERT_EQ(scanDouble(d, doubleText.c_str(), pos), 1);
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_EQ(pos, static_cast<int>(doubleText.size()));
}

}  // namespace
}  // namespace velk::source
