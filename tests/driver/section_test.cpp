/*
 * Checks how the bounds and layer choices of a section are read from text and then applied.
 * Reading fills a SectionSettings: from and to hold a number with its unit, solo and mute hold
 * instruments and block numbers. The later questions, whether a layer is chosen and where a bound
 * falls in seconds, use only what was read.
 */
#include "driver/section.h"

#include <gtest/gtest.h>

#include <string>

namespace velk::driver {
namespace {

TEST(SectionBound, ReadsBeatsAndSeconds) {
  struct Case {
    const char* text;
    bool read;
    double value;
    int seconds;
  } cases[] = {
      {"32", true, 32, 0},    {"12.5", true, 12.5, 0}, {"12.5s", true, 12.5, 1}, {"0", true, 0, 0},
      {".5s", true, 0.5, 1},  {"", false, 0, 0},       {"s", false, 0, 0},       {"-1", false, 0, 0},
      {"+1", false, 0, 0},    {"1e3", false, 0, 0},    {"inf", false, 0, 0},     {"1.2.3", false, 0, 0},
      {"12 s", false, 0, 0},  {"12ss", false, 0, 0},   {".", false, 0, 0},
  };
  for (const Case& c : cases) {
    SectionBound bound;
    EXPECT_EQ(readSectionBound(bound, c.text), c.read) << c.text;
    // A rejected text must leave the bound as if it had never been given.
    EXPECT_EQ(bound.given, c.read ? 1 : 0) << c.text;
    if (c.read) {
      EXPECT_EQ(bound.value, c.value) << c.text;
      EXPECT_EQ(bound.seconds, c.seconds) << c.text;
    }
  }
}

TEST(SectionLayers, ReadsListsAndChoosesLayers) {
  SectionSettings s;
  // A bare number names an instrument, one after # a block.
  ASSERT_TRUE(readLayerList(s.solo, "1,10"));
  ASSERT_TRUE(readLayerList(s.solo, "#3"));  // a second --solo adds to the first
  ASSERT_TRUE(readLayerList(s.mute, "#2"));
  // block, instrument: chosen
  EXPECT_TRUE(layerChosen(s, 1, 1));
  EXPECT_TRUE(layerChosen(s, 4, 10));
  EXPECT_TRUE(layerChosen(s, 3, 7));   // by its block number
  EXPECT_FALSE(layerChosen(s, 5, 7));  // neither listed
  EXPECT_FALSE(layerChosen(s, 2, 1));  // listed, but muted by block
  // One bad item rejects the whole list: "1," must not leave instrument 1 behind.
  for (const char* bad : {"", ",", "1,", "#", "##1", "a", "1.5", "-1", "32768", "1 2"}) {
    LayerList list;
    EXPECT_FALSE(readLayerList(list, bad)) << bad;
    EXPECT_EQ(list.given, 0) << bad;
    EXPECT_TRUE(list.instruments.empty() && list.blocks.empty()) << bad;  // nothing of it kept
  }
}

TEST(SectionBounds, OrderAndSecondsOnTheMap) {
  SectionSettings s;
  EXPECT_TRUE(boundsInOrder(s));
  ASSERT_TRUE(readSectionBound(s.from, "8"));
  ASSERT_TRUE(readSectionBound(s.to, "8"));
  // Equal bounds enclose nothing, so the end must lie strictly after the start.
  EXPECT_FALSE(boundsInOrder(s));
  ASSERT_TRUE(readSectionBound(s.to, "5s"));
  EXPECT_TRUE(boundsInOrder(s));  // beats against seconds wait for the tempo map
  tempo::TempoMap map;
  map.segments[0] = {0, 120, 0, 120, 1, 0};  // te(120)
  // 8 beats at 120 a minute last 8 * 60 / 120 = 4 seconds.
  EXPECT_DOUBLE_EQ(boundSeconds(s.from, map), 4.0);
  EXPECT_DOUBLE_EQ(boundSeconds(s.to, map), 5.0);
  EXPECT_EQ(describeBound(s.from), "beat 8");
  EXPECT_EQ(describeBound(s.to), "5 secs");
}

}  // namespace
}  // namespace velk::driver
