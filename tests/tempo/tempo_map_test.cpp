/*
 * Checks that a tempo map yields the right tempo at a beat, within, between and outside segments,
 * and that beat lengths convert to seconds at that tempo.
 */
#include "tempo/tempo_map.h"

#include <gtest/gtest.h>

#include <string>

#include "support/text_run.h"

namespace velk::tempo {
namespace {

TEST(TempoMap, WithoutChangesEveryBeatIsSixtyPerMinute) {
  testing::TextRun run;
  EXPECT_FLOAT_EQ(secondsForBeats(run->tempo, run->reporter, 123, 2), 2);
  EXPECT_FLOAT_EQ(run->tempo.currentTempo, 60);
}

TEST(TempoMap, CurvesAndSegmentLookup) {
  TempoMap map;
  map.segments[0] = {0, 60, 10, 120, 0, 0};
  EXPECT_FLOAT_EQ(tempoAt(map, 5), 90);
  // Type 1 bends the ramp: halfway through, only a quarter of the rise is reached, 60 + 60 * 0.25
  // = 75.
  map.segments[0].Type = 1;
  EXPECT_FLOAT_EQ(tempoAt(map, 5), 75);
  EXPECT_FLOAT_EQ(tempoAt(map, 50), 120);  // beyond the end the end tempo holds
  map.segments.push_back({20, 100, 30, 200, 0, 0});
  EXPECT_FLOAT_EQ(tempoAt(map, 15), 120);  // before segment 1 begins, segment 0 governs
  EXPECT_FLOAT_EQ(tempoAt(map, 25), 150);
  EXPECT_FLOAT_EQ(tempoAt(map, 31), 200);
  TempoMap zeroLength;
  // Start and end share beat 4, so there is no span to interpolate over.
  zeroLength.segments[0] = {4, 60, 4, 90, 0, 0};
  EXPECT_FLOAT_EQ(tempoAt(zeroLength, 4), 90);
  EXPECT_FLOAT_EQ(tempoAt(zeroLength, 1), 60);  // before its start: the start tempo
}

TEST(TempoMap, ConversionUsesTheTempoWhereTheLengthBeginsAndTracesWithT) {
  testing::TextRun run;
  run->tempo.traced = true;
  run->tempo.segments[0] = {0, 60, 10, 120, 0, 0};
  // The tempo at beat 5 covers the whole length, 60 / 90 * 1, though the ramp keeps rising.
  EXPECT_FLOAT_EQ(secondsForBeats(run->tempo, run->reporter, 5, 1), 0.6666667f);
  EXPECT_FLOAT_EQ(run->tempo.currentTempo, 90);
  EXPECT_EQ(run.screen(), "\n  > Beat    5.00 Tempo =   90.00 Val =    1.00 (bts)    0.67 (secs)");
}

}  // namespace
}  // namespace velk::tempo
