#pragma once
// The one beat grid of -T: beats and seconds related through the integral of 60 / tempo over
// the whole tempo map (every segment along its curve, the end tempo after the last), so that
// a beat sounds at one second whichever block or layer reaches it, and by whatever steps.

#include "tempo/tempo_map.h"

namespace velk::tempo {

// Seconds from beat b0 to beat b1, integrated over that stretch alone; 0 when b1 <= b0.
double secondsBetweenBeats(const TempoMap& map, double b0, double b1);

// Seconds of |beats| from beat `from`, secondsBetweenBeats(from, from + |beats|), with the
// sign of `beats`.
double signedSecondsFrom(const TempoMap& map, double from, double beats);

// Seconds from beat 0 to beat b; 0 for b <= 0.
double secondsAtBeat(const TempoMap& map, double b);

// The beat that sounds `seconds` after beat 0, the inverse of secondsAtBeat; 0 for seconds
// <= 0 (or not a number).
double beatAtSeconds(const TempoMap& map, double seconds);

}  // namespace velk::tempo
