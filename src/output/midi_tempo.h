#pragma once
// The tempo track of -M: the run's tempo map as set_tempo steps at 480 ticks per beat, and the
// ticks a time in seconds falls on when a sequencer reads those steps. A constant stretch of
// the map is one step; a curve is cut into steps of kCurveStepTicks, each at the tempo that
// makes the step last as long as the curve does over it, so the steps' seconds stay on the
// map's own (the integral of 60 / tempo, as -T counts beats).

#include <cstddef>
#include <cstdint>

#include <vector>

#include "platform/stream.h"

namespace velk::tempo {
struct TempoMap;
}

namespace velk::output {

inline constexpr uint64_t kTicksPerBeat = 480;
// A curve's steps: a sixteenth of a beat, short enough that the curve bends by far less than
// a tick within one.
inline constexpr uint64_t kCurveStepTicks = 30;
// The largest tick any time is written at (about 2.3 billion beats): a later time is held
// there, so that a track stays a bounded number of bytes whatever its times.
inline constexpr uint64_t kMaxTick = uint64_t(1) << 40;

// One tempo of the track, from its tick until the next step's.
struct TempoStep {
  uint64_t tick;        // where it begins
  uint32_t micros;      // microseconds per beat, 1..0xFFFFFF as set_tempo holds it
  double seconds;       // the time of `tick` as a sequencer reckons it from the steps before
};

struct TempoTrack {
  std::vector<TempoStep> steps;  // by tick, the first at 0; consecutive tempos differ
};

// The steps of `map` from the beat it reaches at `fromSeconds` (tick 0, the start of a
// section; 0 for the whole piece) to the beat it reaches `endSeconds` later, the end tempo
// thereafter; the steps' seconds count from `fromSeconds`. Tempos outside what set_tempo holds (below about 3.6 beats a minute) are
// held at its limit: the times of notes stay right, their beats then drift.
TempoTrack makeTempoTrack(const tempo::TempoMap& map, double fromSeconds, double endSeconds);

// The tick a sequencer reading the track plays at `seconds`, to the nearest; 0 for times
// before 0 or not a number, kMaxTick at most.
uint64_t tickAtSeconds(const TempoTrack& track, double seconds);

// The conductor track of -M: the time signature `beats`/`unit` and the track's tempos at
// tick 0 and on, ending at `endTick`.
void writeTempoConductor(platform::Stream& out, const TempoTrack& track, int beats, int unit, uint64_t endTick);

}  // namespace velk::output
