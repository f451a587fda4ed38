/*
 * Looks up the tempo at a beat and turns beats into seconds in two ways: at the one tempo in force
 * where they start, or as the integral over the map. Both go through tempoAt, leave its result in
 * currentTempo and use the same trace.
 */
#include "tempo/tempo_map.h"

#include <string>

#include "diagnostics/report.h"
#include "numeric/curves.h"
#include "tempo/beat_grid.h"

namespace velk::tempo {

// The map must hold at least one segment, and the returned reference lasts only until the segment
// vector grows.
const TempoSegment& findTempoSegment(const TempoMap& map, float t) {
  const std::vector<TempoSegment>& segments = map.segments;
  // The scan stops at the first later start beyond t: with starts 0, 20, 10, beat 15 stays in
  // segment 0 and beat 20 reaches the third. secondsBetweenBeats walks the map by the same rule.
  size_t index = 0;
  if (t < segments[0].Stime) return segments[0];
  while (index + 1 < segments.size() && !(segments[index + 1].Stime > t)) ++index;
  return segments[index];
}

float tempoAt(const TempoMap& map, float t) {
  const TempoSegment& s = findTempoSegment(map, t);
  float x = t - s.Stime;
  float length = s.Etime - s.Stime;
  return numeric::curveAt(static_cast<int>(s.Type), x, length, s.Stempo, s.Etempo,
                         static_cast<double>(s.Vcurve));
}

namespace {

// -t: one conversion of `beats` from `beat` at `tempo` into `seconds`.
void traceConversion(const TempoMap& map, diagnostics::Reporter& reporter, double beat, double tempo, double beats,
                     double seconds) {
  if (map.traced)
    diagnostics::printMessage(reporter, "\n  > Beat %f Tempo = %f Val = %f (bts) %f (secs)",
                              {beat, tempo, beats, seconds});
}

}  // namespace

float secondsForBeats(TempoMap& map, diagnostics::Reporter& reporter, float beat, float x) {
  float tempo = tempoAt(map, beat);
  map.currentTempo = tempo;
  // Tempo changes inside the stretch don't count: 4 beats from a beat at tempo 120 give 0.5 * 4 =
  // 2 seconds.
  float seconds = static_cast<float>(60.0 / tempo) * x;
  traceConversion(map, reporter, beat, tempo, x, seconds);
  return seconds;
}

double gridSecondsForBeats(TempoMap& map, diagnostics::Reporter& reporter, double from, double x) {
  float tempo = tempoAt(map, static_cast<float>(from));
  map.currentTempo = tempo;
  // The tempo found above doesn't enter this result, so the traced tempo need not account for the
  // traced seconds.
  double seconds = signedSecondsFrom(map, from, x);
  traceConversion(map, reporter, from, tempo, x, seconds);
  return seconds;
}

void dumpTempoMap(const TempoMap& map, diagnostics::Reporter& reporter) {
  static constexpr char kLetters[] = "FELUSX";
  const std::vector<TempoSegment>& segments = map.segments;
  diagnostics::printMessage(reporter, "\n  Stored Tempos (There are %d defs):", {segments.size()});
  for (size_t i = 0; i < segments.size(); ++i) {
    const TempoSegment& s = segments[i];
    int type = static_cast<int>(s.Type);
    char letter = (type >= 0 && type <= 5) ? kLetters[type] : '?';
    diagnostics::printMessage(reporter, "\n\t%d: Stime %f, Etime %f, Stempo %f, Etempo %f, Type %c",
                              {i + 1, s.Stime, s.Etime, s.Stempo, s.Etempo, letter});
    if (s.Type == 3.0f) diagnostics::printMessage(reporter, ", Vcurve = %f", {s.Vcurve});
  }
  diagnostics::printMessage(reporter, "\n");
}

}  // namespace velk::tempo
