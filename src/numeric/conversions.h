#pragma once
// The value conversions of the output specifiers: pitch numbers to
// octave.pitch-class, octave point decimal, Hz and analysis bins, amplitudes to and from
// decibels, and semitones to frequency ratios. Pitch numbers are semitones with 0 at
// 16.35159783 Hz, 48 written as 8.00 and 57 at 440 Hz. All are pure functions.

#include <array>
#include <cstdint>

namespace velk::numeric {

// The analysis table sizes that "bn" output divides the sample rate by, index 0..6
// (source::kMaxTableIndex).
inline constexpr std::array<int32_t, 7> TransformSizes = {256, 512, 1024, 2048, 4096, 8192, 16384};

// The table pitchToBin takes for an index outside the table: the default of "bn"
// (source::kDefaultTableIndex).
inline constexpr int kFallbackTableIndex = 4;

// Pitch number as octave.pitch-class: 48 -> 8.00, 61 -> 9.01, -1 -> 3.99.
float pitchToPch(float v);

// Pitch number as octave point decimal: 54 -> 8.5.
float pitchToOct(float v);

// Pitch number as a frequency in Hz: 57 -> 440.
float pitchToHz(float v);

// The analysis bin of pitch v for a table of TransformSizes[tableIndex] points at
// `sampleRate`: 57 with index 4 at 44100 -> 41. An index outside 0..6 counts as 4.
int32_t pitchToBin(int tableIndex, float v, uint64_t sampleRate);

// Amplitude n in decibels (20 log10 n): 32767 -> 90.3. Amplitudes below 1 give 0 dB, the
// level of the smallest amplitude, so the score never holds an undefined number.
float amplitudeToDb(int32_t n);

// Decibels n (0..96) as an amplitude, truncated: 96 -> 63095. Results beyond the 32-bit
// range give its largest value.
int32_t dbToAmplitude(int32_t n);

// Frequency ratio of v semitones: 12 -> 2.
float semitonesToRatio(float v);

}  // namespace velk::numeric
