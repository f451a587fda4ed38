#include "iblock/value_syntax.h"

#include <cmath>
#include <cstdint>

#include "numeric/elementary.h"
#include "numeric/rounding.h"
#include "run/run_context.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::iblock {
namespace {

constexpr float kMaxDecibels = 96;
constexpr int kMaxOctave = 9;
constexpr float kMidiShift = 12;  // MIDI note numbers put c4 at 60 instead of 48

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The whole part of e^(n * 0.11512925): 0 dB is 1, 60 dB is 999, 96 dB is 63095.
float decibelAmplitude(int n) {
  return static_cast<float>(static_cast<int64_t>(numeric::exponential(n * 0.11512925)));
}

// db: 0..96, cut to whole decibels, as an amplitude.
bool parseDecibels(const char* line, int& pos, float& value) {
  float level = 0;
  if (!source::scanFloat(level, line, pos) || level < 0 || level > kMaxDecibels) return false;
  value = decibelAmplitude(static_cast<int>(level));
  return true;
}

// One rhythm term: [sign] n dots*, in beats. A zero denominator is refused here: it would
// give an endless length that no block could hold.
bool parseRhythmTerm(const char* line, int& pos, bool& rest, float& length) {
  char c = line[pos];
  if (!source::isDigit(c) && c != '-' && c != '+') return false;
  int32_t n = 0;
  if (!source::scanInt16(n, line, pos) || n == 0) return false;
  rest = n < 0;
  float added = 4.0f / static_cast<float>(rest ? -n : n);
  length = added;
  while (line[pos] == '.') {
    ++pos;
    added /= 2;
    length += added;
  }
  return true;
}

// rh: term ("," term)*. Each term's sign negates it and every term tied after it, so the
// sum is built with a running sign instead of recursion over the ties.
bool parseRhythm(const char* line, int& pos, float& value) {
  float total = 0;
  float sign = 1;
  for (;;) {
    bool rest = false;
    float length = 0;
    if (!parseRhythmTerm(line, pos, rest, length)) return false;
    if (rest) sign = -sign;
    total += sign * length;
    if (line[pos] != ',') break;
    ++pos;
  }
  value = total;
  return true;
}

// no: letter accidental* [octave], or r for a rest.
bool parseNoteName(RunContext& run, const char* line, int& pos, float& value) {
  static constexpr int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  IBlockState& state = run.iblock;
  char letter = source::toLower(line[pos]);
  if (letter == 'r') {
    ++pos;
    value = -1;
    return true;
  }
  if (letter < 'a' || letter > 'g') return false;
  ++pos;
  float pitch = static_cast<float>(kPitchClass[letter - 'a']);
  for (;; ++pos) {
    char c = line[pos];
    if (c == 's') {
      pitch += 1;
    } else if (c == 'f') {
      pitch -= 1;
    } else if (c == 'n') {
    } else if (c == '+' || c == '-') {
      if (!state.quarterTones) return false;
      pitch += c == '+' ? 0.5f : -0.5f;
    } else {
      break;
    }
  }
  if (source::isDigit(line[pos])) {
    int32_t octave = 0;
    if (!source::scanInt16(octave, line, pos) || octave > kMaxOctave) return false;
    state.octave = octave;
  }
  value = pitch + 12.0f * static_cast<float>(state.octave);
  if (run.settings.midiOutput) value += kMidiShift;
  return true;
}

// op: [sign] octave "." pitch-class digits; 8.00 is 48.
bool parseOctavePoint(RunContext& run, const char* line, int& pos, float& value) {
  int32_t octave = 0;
  if (!source::scanInt16(octave, line, pos)) return false;
  bool negative = octave < 0;
  if (negative) octave = -octave;
  if (line[pos] != '.') return false;
  float fraction = 0;
  if (!source::scanFloat(fraction, line, pos)) return false;
  value = 100.0f * fraction + 12.0f * static_cast<float>(octave) - 48.0f;
  if (run.settings.midiOutput)
    value += kMidiShift;
  else if (negative)
    value = -value;
  return true;
}

}  // namespace

bool parseValue(RunContext& run, float& value) {
  source::SourceCursor& cursor = run.cursor;
  const char* line = cursor.line;
  int& pos = cursor.pos;
  if (source::toLower(line[pos]) == 'z') {
    ++pos;
    value = run.iblock.lastValue;
    return true;
  }
  switch (run.iblock.inputMode) {
    case source::kRe:
      return source::scanFloat(value, line, pos) != 0;
    case source::kIn:
      if (!source::scanFloat(value, line, pos)) return false;
      value = numeric::nearestWhole(value);
      return true;
    case source::kDb:
      return parseDecibels(line, pos, value);
    case source::kRh:
      return parseRhythm(line, pos, value);
    case source::kNo:
      return parseNoteName(run, line, pos, value);
    case source::kOp:
      return parseOctavePoint(run, line, pos, value);
    default:
      return false;
  }
}

bool canStartValue(const RunContext& run, char c) {
  c = source::toLower(c);
  bool number = source::isDigit(c) || c == '+' || c == '-';
  switch (run.iblock.inputMode) {
    case source::kRe:
    case source::kRh:
    case source::kDb:
      return number || c == '.' || c == 'z';
    case source::kIn:
      return number;
    case source::kNo:
      return isLetter(c) || source::isDigit(c);
    case source::kOp:
      return number || c == 'z';
    default:
      return false;
  }
}

}  // namespace velk::iblock
