#include "tempo/beat_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace velk::tempo {
namespace {

// The time at beat b straight from the definition: a midpoint sum of 60 / tempoAt in steps
// of 1/4096 beat, each step added in long double.
double fineSeconds(const TempoMap& map, double b) {
  constexpr double kStep = 1.0 / 4096;
  long double sum = 0;
  for (double x = 0; x < b; x += kStep) {
    double step = std::fmin(kStep, b - x);
    sum += step * 60.0 / tempoAt(map, static_cast<float>(x + step / 2));
  }
  return static_cast<double>(sum);
}

TempoMap mapOf(std::vector<TempoSegment> segments) {
  TempoMap map;
  map.segments = std::move(segments);
  return map;
}

TEST(BeatGrid, TimeIsTheIntegralOfTheMap) {
  const std::vector<TempoMap> maps = {
      mapOf({{0, 50, 16, 110, 1, 1}}),  // the trial's te(0 16 50 110 e)
      // Every curve type one after another, with gaps at the end tempo in between.
      mapOf({{0, 60, 4, 90, 0, 1},
             {5, 90, 9, 140, 2, 1},
             {9, 140, 13, 70, 3, 2.5f},
             {14, 70, 18, 200, 4, 1},
             {18, 200, 22, 45, 5, 1},
             {22, 45, 26, 80, 3, .4f}}),
      // A change defined after one that starts later governs only from that one's start; a
      // change of no length jumps at once.
      mapOf({{0, 60, 6, 120, 0, 1}, {10, 80, 14, 40, 1, 1}, {8, 200, 12, 30, 0, 1}, {16, 90, 16, 150, 0, 1}}),
  };
  for (size_t m = 0; m < maps.size(); ++m) {
    for (double b : {0.5, 3.0, 7.25, 8.0, 11.0, 15.5, 21.0, 30.0}) {
      EXPECT_NEAR(secondsAtBeat(maps[m], b), fineSeconds(maps[m], b), 1e-6 * b) << "map " << m << " beat " << b;
    }
  }
  // The trial: beat 8 at about 8.78 s.
  EXPECT_NEAR(secondsAtBeat(maps[0], 8), 8.78, 0.005);
}

TEST(BeatGrid, StretchesAddUpAndTheInverseFindsTheBeat) {
  TempoMap map = mapOf({{0, 50, 16, 110, 1, 1}, {20, 110, 28, 60, 4, 1}});
  // Sixteenths and quarters reach beat 8 at the same second as one stretch does.
  double sixteenths = 0, quarters = 0;
  for (int i = 0; i < 32; ++i) sixteenths += secondsBetweenBeats(map, i * .25, (i + 1) * .25);
  for (int i = 0; i < 8; ++i) quarters += secondsBetweenBeats(map, i, i + 1);
  EXPECT_NEAR(sixteenths, secondsAtBeat(map, 8), 1e-12);
  EXPECT_NEAR(quarters, secondsAtBeat(map, 8), 1e-12);
  for (double b : {0.001, 1.0, 8.0, 17.5, 24.0, 100.0, 5000.0})
    EXPECT_NEAR(beatAtSeconds(map, secondsAtBeat(map, b)), b, 1e-9 * b) << b;
  EXPECT_EQ(beatAtSeconds(map, 0), 0);
  EXPECT_EQ(beatAtSeconds(map, -3), 0);
  EXPECT_EQ(beatAtSeconds(map, std::nan("")), 0);
  EXPECT_EQ(secondsBetweenBeats(map, 5, 5), 0);
  EXPECT_EQ(secondsBetweenBeats(map, 6, 5), 0);
  // The default map is 60 beats a minute everywhere.
  EXPECT_DOUBLE_EQ(secondsAtBeat(TempoMap{}, 1234.5), 1234.5);
}

}  // namespace
}  // namespace velk::tempo
