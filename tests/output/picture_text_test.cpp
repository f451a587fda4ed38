/*
 * Runs tables of inputs and expected results through the functions that make the picture's text:
 * note names, axis ticks with their labels, and XML escaping. axisTicks returns the tick positions
 * and hands back a number of decimals through its last argument, and tickLabel takes such a number
 * to write one value.
 */
#include "output/picture_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk::output {
namespace {

TEST(PictureText, NoteNames) {
  struct Case {
    int pitch;
    const char* name;
  };
  // Twelve pitches make an octave, counted down from c0 = 0 without a gap: -13 is -2 * 12 + 11,
  // hence b-2.
  const Case cases[] = {{48, "c4"}, {57, "a4"}, {61, "cs5"}, {0, "c0"}, {11, "b0"},
                        {-1, "b-1"}, {-12, "c-1"}, {-13, "b-2"}, {132, "c11"}};
  for (const Case& c : cases) EXPECT_EQ(noteName(c.pitch), c.name) << c.pitch;
}

TEST(PictureText, AxisTicks) {
  struct Case {
    double low, high;
    int most;
    std::vector<double> ticks;
    int decimals;
  };
  const Case cases[] = {
      {0, 21.2, 13, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, 0},
      {0, 1, 5, {0, 0.25, 0.5, 0.75, 1}, 2},
      {-0.3, 0.3, 4, {-0.2, 0, 0.2}, 1},
      {550, 6700, 5, {2000, 4000, 6000}, 0},
      {0, 250000.7, 13, {0, 25000, 50000, 75000, 100000, 125000, 150000, 175000, 200000, 225000, 250000}, 0},
      {1e-7, 3e-7, 3, {1e-7, 2e-7, 3e-7}, 7},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves it unset fails.
    int decimals = -1;
    std::vector<double> ticks = axisTicks(c.low, c.high, c.most, decimals);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
    // The tolerance scales with the range, because a fixed 1e-9 would be loose for ticks only 1e-7
    // apart.
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9 * (c.high - c.low)) << i;
    EXPECT_EQ(decimals, c.decimals) << c.low << ".." << c.high;
  }
}

TEST(PictureText, TicksStayFewWhereDoublesRunOutOfDigits) {
  int decimals = 0;
  // Doubles are 16 apart here, so 1e17 + 5 rounds back to 1e17 and repeated addition of the step
  // would not advance.
  std::vector<double> ticks = axisTicks(1e17, 1e17 + 16, 5, decimals);  // the step 5 is below their spacing
  EXPECT_LE(ticks.size(), 6u);
}

TEST(PictureText, TickLabels) {
  struct Case {
    double v;
    int decimals;
    const char* label;
  };
  // A value that rounds to zero loses its minus sign: -0.04 at one decimal is "0.0", while -0.25
  // at two keeps its sign.
  const Case cases[] = {{2.5, 1, "2.5"}, {-0.0, 0, "0"}, {-0.04, 1, "0.0"}, {-0.25, 2, "-0.25"},
                        {20000, 0, "20000"}, {2.5e7, 0, "2.5e+07"}, {-1e20, 0, "-1e+20"}};
  for (const Case& c : cases) EXPECT_EQ(tickLabel(c.v, c.decimals), c.label) << c.v;
}

TEST(PictureText, XmlEscapes) {
  struct Case {
    std::string text;
    const char* escaped;
  };
  // Each byte that cannot stand gives its own question mark, so the three bytes of a surrogate
  // become three.
  const Case cases[] = {
      {"tune.vk", "tune.vk"},
      {"a&b <c> \"d\" 'e'", "a&amp;b &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
      {"caf\xC3\xA9 \xE2\x99\xA9", "caf\xC3\xA9 \xE2\x99\xA9"},  // UTF-8 stays
      {"bad\xE9.vk", "bad?.vk"},                                 // a Latin-1 byte
      {"\xC3", "?"},                                             // cut short
      {"\xC0\xAF", "??"},                                        // overlong
      {"\xED\xA0\x80", "???"},                                   // a surrogate
      {"tab\there\x01\x7F", "tab?here??"},                       // control characters
  };
  for (const Case& c : cases) EXPECT_EQ(escapeXml(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace velk::output
