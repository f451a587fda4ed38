#pragma once
// The tempo curve of the whole piece: tempo segments in the order they were defined, and the
// conversion of beats to seconds.

#include <vector>

namespace velk::diagnostics {
struct Reporter;
}

namespace velk::tempo {

// One tempo change, from Stempo at beat Stime to Etempo at beat Etime along curve Type.
struct TempoSegment {
  float Stime;   // beat where the change begins
  float Stempo;  // tempo at Stime, beats per minute
  float Etime;   // beat where the change ends
  float Etempo;  // tempo at Etime and after it
  float Type;    // curve shape, a whole number 0..5
  float Vcurve;  // exponent of curve type 3
};

struct TempoMap {
  // Starts as a constant 60 beats per minute everywhere.
  std::vector<TempoSegment> segments{{0.0f, 60.0f, 0.0f, 60.0f, 1.0f, 0.0f}};
  float currentTempo = 60.0f;  // the tempo found by the latest conversion
  bool traced = false;         // -t: each conversion is traced through the reporter
};

// The segment that governs beat t: segment 0 before every later start, otherwise the last
// segment (in definition order) whose Stime is not greater than t.
const TempoSegment& findTempoSegment(const TempoMap& map, float t);

// The tempo in beats per minute at beat t.
float tempoAt(const TempoMap& map, float t);

// The length in seconds of x beats at the tempo in force at `beat` (the i-block's current
// beat); stores that tempo as currentTempo and, when the map is traced, traces the conversion.
float secondsForBeats(TempoMap& map, diagnostics::Reporter& reporter, float beat, float x);

// -T: the length in seconds of |x| beats from beat `from`, the integral of 60 / tempo over
// them, with the sign of x; stores the tempo at `from` as currentTempo and, with -t, traces
// the conversion as secondsForBeats does.
double gridSecondsForBeats(TempoMap& map, diagnostics::Reporter& reporter, double from, double x);

// Lists the tempo map through the message printer (the -t listing before each i-block).
void dumpTempoMap(const TempoMap& map, diagnostics::Reporter& reporter);

}  // namespace velk::tempo
