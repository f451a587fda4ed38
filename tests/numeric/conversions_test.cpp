#include "numeric/conversions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace velk::numeric {
namespace {

std::string printed(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// Each conversion as the score shows it, in its specifier's format.
TEST(PitchConversions, WrittenForms) {
  struct Case {
    float (*convert)(float);
    const char* format;
    float v;
    const char* expected;
  };
  const Case cases[] = {
      {pitchToPch, "%6.3f", 48.0f, " 8.000"},  {pitchToPch, "%6.3f", 61.0f, " 9.010"},
      {pitchToPch, "%6.3f", 48.5f, " 8.005"},  {pitchToPch, "%6.3f", -1.0f, " 3.990"},
      {pitchToPch, "%6.3f", -13.0f, " 2.990"}, {pitchToPch, "%6.3f", 0.0f, " 4.000"},
      {pitchToOct, "%4.2f", 54.0f, "8.50"},    {pitchToOct, "%4.2f", 48.0f, "8.00"},
      {pitchToOct, "%4.2f", -6.0f, "3.50"},    {pitchToHz, "%11.5f", 57.0f, "  440.00000"},
      {pitchToHz, "%11.5f", 0.0f, "   16.35160"}, {pitchToHz, "%11.5f", 69.0f, "  880.00000"},
      {semitonesToRatio, "%8.6f", 12.0f, "2.000000"}, {semitonesToRatio, "%8.6f", 0.0f, "1.000000"},
      {semitonesToRatio, "%8.6f", -12.0f, "0.500000"}, {semitonesToRatio, "%8.6f", 7.0f, "1.498307"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.format, c.convert(c.v)), c.expected) << c.format << " " << c.v;
}

TEST(PitchConversions, HugeOrUndefinedPitchesStillConvert) {
  // The split must end for every float, including those whose class rounding leaves far
  // outside an octave.
  for (float v : {3.0e38f, -3.0e38f, 1.0e20f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    pitchToPch(v);
    pitchToOct(v);
    pitchToHz(v);
    pitchToBin(4, v, 44100);
  }
}

TEST(PitchToBin, DividesByTheBinWidth) {
  struct Case {
    int index;
    float v;
    uint64_t rate;
    int32_t expected;
  };
  const Case cases[] = {
      {4, 57.0f, 44100, 41},  // 440 / (44100 / 4096) = 40.87
      {0, 57.0f, 44100, 3},   // 440 / 172.27 = 2.55
      {6, 57.0f, 44100, 163}, // 440 / 2.69 = 163.49
      {4, 57.0f, 48000, 38},  // 440 / 11.72 = 37.55
      {9, 57.0f, 44100, 41},  // an index outside the table reads as the default 4
      {-1, 57.0f, 44100, 41},
  };
  for (const Case& c : cases) EXPECT_EQ(pitchToBin(c.index, c.v, c.rate), c.expected) << c.index << " " << c.rate;
}

TEST(Decibels, BothDirections) {
  EXPECT_EQ(printed("%4.1f", amplitudeToDb(1)), " 0.0");
  EXPECT_EQ(printed("%4.1f", amplitudeToDb(100)), "40.0");
  EXPECT_EQ(printed("%4.1f", amplitudeToDb(32767)), "90.3");
  // No logarithm exists at 0 or below: the floor of the scale is written instead.
  EXPECT_EQ(printed("%4.1f", amplitudeToDb(0)), " 0.0");
  EXPECT_EQ(printed("%4.1f", amplitudeToDb(-5)), " 0.0");
  EXPECT_EQ(dbToAmplitude(96), 63095);
  EXPECT_EQ(dbToAmplitude(0), 1);
  EXPECT_EQ(dbToAmplitude(60), 999);  // e^6.907755 = 999.9997, truncated
  EXPECT_EQ(dbToAmplitude(1000), std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace velk::numeric
