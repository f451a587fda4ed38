#include "output/midi_tempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tempo/beat_grid.h"
#include "tempo/tempo_map.h"

namespace velk::output {
namespace {

tempo::TempoMap mapOf(std::vector<tempo::TempoSegment> segments) {
  tempo::TempoMap map;
  map.segments = std::move(segments);
  return map;
}

// The seconds a sequencer plays `tick` at, reading the steps as set_tempo events.
double sequencerSeconds(const TempoTrack& track, uint64_t tick) {
  double seconds = 0;
  for (size_t i = 0; i < track.steps.size(); ++i) {
    uint64_t from = track.steps[i].tick;
    if (from >= tick) break;
    uint64_t to = i + 1 < track.steps.size() ? std::min(tick, track.steps[i + 1].tick) : tick;
    seconds += static_cast<double>(to - from) * track.steps[i].micros / 1e6 / kTicksPerBeat;
  }
  return seconds;
}

// Notes on a grid of sixteenths and triplets, at the seconds the tempo map gives their beats
// (as -T writes them), land on their beats' ticks, and a sequencer reading the steps plays
// each within a millisecond of those seconds. A track that starts later in the map (a
// section) counts both its ticks and its seconds from there.
TEST(MidiTempo, GridNotesLandOnTheirBeatsAndTimes) {
  const std::vector<tempo::TempoMap> maps = {
      mapOf({{0, 60, 0, 60, 1, 0}}),
      mapOf({{0, 112, 24, 112, 1, 0}, {24, 112, 32, 72, 4, 1}}),  // a ritardando after six bars
      mapOf({{0, 54, 16, 126, 2, 1}, {20, 126, 28, 40, 3, 2.5f}}),
      mapOf({{0, 4000, 8, 4000, 1, 0}, {8, 4000, 12, 20, 1, 0}}),  // very fast, then very slow
  };
  for (size_t m = 0; m < maps.size(); ++m) {
    const tempo::TempoMap& map = maps[m];
    for (int origin : {0, 66}) {  // in twelfths of a beat: the piece, and from beat 5.5
      double from = tempo::secondsAtBeat(map, origin / 12.0);
      TempoTrack track = makeTempoTrack(map, from, tempo::secondsAtBeat(map, 40) - from);
      ASSERT_FALSE(track.steps.empty());
      EXPECT_EQ(track.steps[0].tick, 0u);
      // The first tempo is the map's at the start (a curve's steps take its mean over them).
      float first = tempo::tempoAt(map, origin / 12.0f);
      float second = first;
      if (track.steps.size() > 1)
        second = tempo::tempoAt(map, static_cast<float>(origin / 12.0 + track.steps[1].tick / 480.0));
      double tempo = 60e6 / track.steps[0].micros;
      EXPECT_LE(tempo, std::max(first, second) * 1.000001) << "map " << m << " from " << origin;
      EXPECT_GE(tempo, std::min(first, second) * 0.999999) << "map " << m << " from " << origin;
      for (size_t i = 1; i < track.steps.size(); ++i) EXPECT_NE(track.steps[i].micros, track.steps[i - 1].micros);
      for (int k = origin; k <= 40 * 12; ++k) {
        double beat = k / 12.0;
        double seconds = static_cast<float>(tempo::secondsAtBeat(map, beat) - from);  // as the score holds it
        uint64_t tick = tickAtSeconds(track, seconds);
        EXPECT_NEAR(sequencerSeconds(track, tick), seconds, 0.001) << "map " << m << " beat " << beat;
        EXPECT_EQ(tick, static_cast<uint64_t>(k - origin) * 40) << "map " << m << " beat " << beat;
      }
    }
  }
}

TEST(MidiTempo, ConstantTempoIsOneStepAndTimesBeyondTheLimitAreHeld) {
  TempoTrack track = makeTempoTrack(mapOf({{0, 120, 0, 120, 1, 0}}), 0, 1000);
  ASSERT_EQ(track.steps.size(), 1u);
  EXPECT_EQ(track.steps[0].micros, 500000u);
  EXPECT_EQ(tickAtSeconds(track, 1.0), 960u);
  EXPECT_EQ(tickAtSeconds(track, -1.0), 0u);
  EXPECT_EQ(tickAtSeconds(track, NAN), 0u);
  EXPECT_EQ(tickAtSeconds(track, 1e30), kMaxTick);
  EXPECT_EQ(tickAtSeconds(track, INFINITY), kMaxTick);
}

}  // namespace
}  // namespace velk::output
