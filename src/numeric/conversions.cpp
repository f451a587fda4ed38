#include "numeric/conversions.h"

#include <cmath>

#include "numeric/elementary.h"
#include "numeric/rounding.h"

namespace velk::numeric {
namespace {

constexpr double kLowestHz = 16.35159783;      // pitch number 0
constexpr double kNepersPerDecibel = 0.11512925;  // ln(10) / 20
constexpr double kSemitoneRatio = 1.059463094359;

struct OctaveAndClass {
  int32_t octave;     // the octave above pitch 0, truncated toward zero
  float pitchClass;  // the semitones above the octave; keeps the sign of the pitch
};

// Splits a pitch number the way all pitch outputs do: the class keeps the sign of v, so
// -1 is octave 0, class -1.
OctaveAndClass splitPitch(float v) {
  int32_t octave = saturateInt32(std::trunc(v)) / 12;
  float quotient = std::trunc(v / 12.0f);
  float pitchClass = v - 12.0f * quotient;
  // The class leaves (-12, 12] only through the rounding of huge pitch numbers, where
  // stepping by 12 could no longer move it; the remainder brings it back at once.
  if (std::fabs(pitchClass) > 24.0f) pitchClass = std::fmod(pitchClass, 12.0f);
  while (pitchClass > 12.0f) pitchClass -= 12.0f;
  while (pitchClass < -12.0f) pitchClass += 12.0f;
  return {octave, pitchClass};
}

}  // namespace

float pitchToPch(float v) {
  OctaveAndClass split = splitPitch(v);
  return static_cast<float>(split.octave + 4) + split.pitchClass / 100.0f;
}

float pitchToOct(float v) {
  OctaveAndClass split = splitPitch(v);
  return static_cast<float>(split.octave + 4) + split.pitchClass / 12.0f;
}

float pitchToHz(float v) {
  OctaveAndClass split = splitPitch(v);
  float exponent = static_cast<float>(split.octave) + split.pitchClass / 12.0f;
  return static_cast<float>(power(2.0, static_cast<double>(exponent)) * kLowestHz);
}

int32_t pitchToBin(int tableIndex, float v, uint64_t sampleRate) {
  if (tableIndex < 0 || tableIndex >= static_cast<int>(TransformSizes.size())) tableIndex = kFallbackTableIndex;
  float binWidth = static_cast<float>(sampleRate) / static_cast<float>(TransformSizes[tableIndex]);
  return nearestInteger(pitchToHz(v) / binWidth);
}

float amplitudeToDb(int32_t n) {
  // The logarithm has no value at 0 or below; such amplitudes are quieter than 1 and are
  // written at the floor of the integer amplitude scale.
  if (n < 1) return 0.0f;
  return static_cast<float>(logarithm(static_cast<double>(n)) / kNepersPerDecibel);
}

int32_t dbToAmplitude(int32_t n) {
  return saturateInt32(std::trunc(exponential(n * kNepersPerDecibel)));
}

float semitonesToRatio(float v) {
  return static_cast<float>(power(kSemitoneRatio, static_cast<double>(v)));
}

}  // namespace velk::numeric
