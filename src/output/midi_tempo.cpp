#include "output/midi_tempo.h"

#include <algorithm>
#include <cmath>

#include "output/midi_track.h"
#include "tempo/beat_grid.h"
#include "tempo/tempo_map.h"

namespace velk::output {
namespace {

constexpr double kMicrosPerSecond = 1e6;
constexpr uint32_t kMaxMicros = 0xFFFFFF;

double beatsOf(uint64_t ticks) { return static_cast<double>(ticks) / kTicksPerBeat; }

// Whether the map keeps one tempo from beat a to beat b: the seconds between them are those
// of the tempo at a.
bool constantBetween(const tempo::TempoMap& map, double a, double b) {
  double seconds = tempo::secondsBetweenBeats(map, a, b);
  double atStart = 60.0 * (b - a) / tempo::tempoAt(map, static_cast<float>(a));
  double mid = a + (b - a) / 2;
  return std::fabs(seconds - atStart) <= 1e-9 * seconds &&
         tempo::tempoAt(map, static_cast<float>(mid)) == tempo::tempoAt(map, static_cast<float>(a));
}

// Builds the steps one stretch after another. Each step's tempo is rounded so that the
// sequencer's time at its end comes as near the map's as whole microseconds allow, so the
// rounding never adds up along the track.
struct StepMaker {
  const tempo::TempoMap& map;
  TempoTrack& track;
  double origin = 0;        // the map's beat at tick 0
  uint64_t tick = 0;        // the end of the steps so far
  double mapSeconds = 0;    // the map's time at `tick`
  double trackSeconds = 0;  // the steps' time at `tick`

  // The map's beat at a tick of the track.
  double beatOf(uint64_t at) const { return origin + beatsOf(at); }

  void step(uint64_t to) {
    double seconds = mapSeconds + tempo::secondsBetweenBeats(map, beatOf(tick), beatOf(to));
    double beats = beatsOf(to - tick);
    double micros = std::round((seconds - trackSeconds) * kMicrosPerSecond / beats);
    uint32_t tempo = static_cast<uint32_t>(std::clamp(micros, 1.0, static_cast<double>(kMaxMicros)));
    if (track.steps.empty() || track.steps.back().micros != tempo) track.steps.push_back({tick, tempo, trackSeconds});
    trackSeconds += tempo * beats / kMicrosPerSecond;
    mapSeconds = seconds;
    tick = to;
  }

  // A stretch of one tempo: steps short enough that rounding the tempo to whole
  // microseconds drifts by well under a tick within each (half a microsecond a beat).
  void constant(uint64_t to) {
    double micros = 60.0 * kMicrosPerSecond / tempo::tempoAt(map, static_cast<float>(beatOf(tick)));
    uint64_t length = std::max<uint64_t>(kTicksPerBeat, static_cast<uint64_t>(micros / 1000) * kTicksPerBeat);
    // A stretch of billions of beats takes a few thousand steps, not millions.
    length = std::max<uint64_t>(length, (to - tick) / 4096);
    while (tick < to) step(std::min(to, tick + length));
  }

  // A curve: steps of kCurveStepTicks, halved where the curve bends so sharply that its
  // time at a step's middle lies a twentieth of a tick or more off the step's straight line.
  void curve(uint64_t to) {
    while (tick < to) {
      uint64_t length = std::min(to - tick, kCurveStepTicks);
      while (length > 1) {
        double whole = tempo::secondsBetweenBeats(map, beatOf(tick), beatOf(tick + length));
        double half = tempo::secondsBetweenBeats(map, beatOf(tick), beatOf(tick) + beatsOf(length) / 2);
        if (std::fabs(half - whole / 2) < 0.05 * whole / static_cast<double>(length)) break;
        length /= 2;
      }
      step(tick + length);
    }
  }
};

uint64_t tickOfBeat(double beat) {
  if (!(beat > 0)) return 0;
  return std::min(kMaxTick, static_cast<uint64_t>(std::llround(std::min(beat * kTicksPerBeat, 1e18))));
}

}  // namespace

TempoTrack makeTempoTrack(const tempo::TempoMap& map, double fromSeconds, double endSeconds) {
  TempoTrack track;
  const double origin = fromSeconds > 0 ? tempo::beatAtSeconds(map, fromSeconds) : 0;
  uint64_t end = tickOfBeat(tempo::beatAtSeconds(map, std::max(fromSeconds, 0.0) + endSeconds) - origin);
  // The stretches between the ends of the map's segments, the last up to the track's end.
  std::vector<uint64_t> marks{end};
  for (const tempo::TempoSegment& s : map.segments) {
    for (float beat : {s.Stime, s.Etime}) {
      uint64_t tick = tickOfBeat(beat - origin);
      if (tick > 0 && tick < end) marks.push_back(tick);
    }
  }
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  StepMaker maker{map, track, origin};
  for (uint64_t mark : marks) {
    if (mark == 0) continue;
    if (constantBetween(map, maker.beatOf(maker.tick), maker.beatOf(mark))) maker.constant(mark);
    else maker.curve(mark);
  }
  // After the end (and for a piece that ends at 0) the tempo the map holds there.
  double micros = 60.0 * kMicrosPerSecond / tempo::tempoAt(map, static_cast<float>(maker.beatOf(maker.tick)));
  uint32_t last = static_cast<uint32_t>(std::clamp(std::round(micros), 1.0, static_cast<double>(kMaxMicros)));
  if (track.steps.empty() || track.steps.back().micros != last)
    track.steps.push_back({maker.tick, last, maker.trackSeconds});
  return track;
}

uint64_t tickAtSeconds(const TempoTrack& track, double seconds) {
  if (!(seconds > 0) || track.steps.empty()) return 0;
  auto after = std::upper_bound(track.steps.begin(), track.steps.end(), seconds,
                                [](double s, const TempoStep& step) { return s < step.seconds; });
  const TempoStep& step = *(after - 1);
  double ticks = (seconds - step.seconds) * kMicrosPerSecond * kTicksPerBeat / step.micros;
  if (!(ticks < static_cast<double>(kMaxTick))) return kMaxTick;
  return std::min(kMaxTick, step.tick + static_cast<uint64_t>(std::llround(ticks)));
}

void writeTempoConductor(platform::Stream& out, const TempoTrack& track, int beats, int unit, uint64_t endTick) {
  int unitPower = 0;
  while ((1 << unitPower) < unit) ++unitPower;
  // MIDI clocks (24 a quarter) per metronome click, a click on each unit of the meter.
  unsigned char clocks = static_cast<unsigned char>(std::max(1, 96 / unit));
  uint64_t length = 8 + 3;  // the time signature, and the end of track after its delta
  uint64_t previous = 0;
  for (const TempoStep& s : track.steps) {
    length += deltaSize(s.tick - previous) + 6;
    previous = s.tick;
  }
  uint64_t end = std::max(endTick, previous);
  length += deltaSize(end - previous);
  writeTrackStart(out, length);
  writeBytes(out, {0x00, 0xFF, 0x58, 0x04, static_cast<unsigned char>(beats),
                   static_cast<unsigned char>(unitPower), clocks, 0x08});
  previous = 0;
  for (const TempoStep& s : track.steps) {
    writeDelta(out, s.tick - previous);
    previous = s.tick;
    writeBytes(out, {0xFF, 0x51, 0x03, static_cast<unsigned char>(s.micros >> 16),
                     static_cast<unsigned char>(s.micros >> 8), static_cast<unsigned char>(s.micros)});
  }
  writeTrackEnd(out, end - previous);
}

}  // namespace velk::output
