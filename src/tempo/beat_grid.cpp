#include "tempo/beat_grid.h"

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/curves.h"

namespace velk::tempo {
namespace {

constexpr double kEndless = std::numeric_limits<double>::infinity();

// Seconds over [lo, hi] (lo < hi) under segment s: its start tempo before Stime, its curve
// up to Etime, its end tempo after that, as tempoAt reads it.
double secondsUnder(const TempoSegment& s, double lo, double hi) {
  double start = s.Stime, end = s.Etime;
  double a = s.Stempo, b = s.Etempo;
  double seconds = 0;
  if (lo < start) seconds += 60 * (std::fmin(hi, start) - lo) / a;
  double length = end - start;
  double from = std::fmax(lo, start), to = std::fmin(hi, end);
  if (length > 0 && to > from)
    seconds += 60 * length *
               numeric::reciprocalCurveIntegral(static_cast<int>(s.Type), (from - start) / length,
                                               (to - start) / length, a, b, s.Vcurve);
  double after = std::fmax(lo, std::fmax(start, end));
  if (hi > after) seconds += 60 * (hi - after) / b;
  return seconds;
}

}  // namespace

// Segment 0 governs every beat before the first later segment's start, segment i from its
// start on, until a later one begins; a segment that begins before one defined ahead of it
// governs only from that one's start on (the order of lookup in findTempoSegment).
double secondsBetweenBeats(const TempoMap& map, double b0, double b1) {
  if (!(b1 > b0)) return 0;
  const std::vector<TempoSegment>& segments = map.segments;
  double seconds = 0;
  double lo = -kEndless;
  for (size_t i = 0; i < segments.size() && lo < b1; ++i) {
    double hi = kEndless;
    if (i + 1 < segments.size()) hi = std::fmax(lo, static_cast<double>(segments[i + 1].Stime));
    double from = std::fmax(lo, b0), to = std::fmin(hi, b1);
    if (to > from) seconds += secondsUnder(segments[i], from, to);
    lo = hi;
  }
  return seconds;
}

double signedSecondsFrom(const TempoMap& map, double from, double beats) {
  double seconds = secondsBetweenBeats(map, from, from + std::fabs(beats));
  return beats < 0 ? -seconds : seconds;
}

double secondsAtBeat(const TempoMap& map, double b) { return secondsBetweenBeats(map, 0, b); }

double beatAtSeconds(const TempoMap& map, double seconds) {
  if (!(seconds > 0)) return 0;
  // A bracket [lo, hi] with the times at its ends around `seconds`, grown by doubling (tempos
  // are at most 4000, so a few dozen steps reach any finite time), then halved until it can
  // shrink no more. Each step integrates only the stretch it adds.
  constexpr int kMaxSteps = 2100;  // enough to double past any double and then halve
  double lo = 0, loSeconds = 0;
  double hi = 1, hiSeconds = secondsBetweenBeats(map, 0, 1);
  for (int step = 0; hiSeconds < seconds && step < kMaxSteps; ++step) {
    lo = hi;
    loSeconds = hiSeconds;
    hi *= 2;
    hiSeconds = loSeconds + secondsBetweenBeats(map, lo, hi);
  }
  for (int step = 0; step < kMaxSteps; ++step) {
    double mid = lo + (hi - lo) / 2;
    if (!(mid > lo && mid < hi)) break;
    double midSeconds = loSeconds + secondsBetweenBeats(map, lo, mid);
    if (midSeconds < seconds) {
      lo = mid;
      loSeconds = midSeconds;
    } else {
      hi = mid;
      hiSeconds = midSeconds;
    }
  }
  return seconds - loSeconds <= hiSeconds - seconds ? lo : hi;
}

}  // namespace velk::tempo
