#include "iblock/value_syntax.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "diagnostics/report.h"
#include "iblock/block_parser.h"
#include "numeric/elementary.h"
#include "numeric/rounding.h"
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
bool parseDecibels(BlockParser& run, const char* line, int& pos, float& value) {
  float level = 0;
  int start = pos;
  if (!source::scanFloat(level, line, pos)) return false;
  if (level < 0 || level > kMaxDecibels) {
    diagnostics::setHint(run.reporter, 0, diagnostics::HintId::kHintDecibelRange,
                         {std::string(line + start, pos - start)});
    return false;
  }
  value = decibelAmplitude(static_cast<int>(level));
  return true;
}

// One rhythm term: [sign] n dots*, in beats. A zero denominator is refused here: it would
// give an endless length that no block could hold.
template <typename Real>
bool parseRhythmTerm(const char* line, int& pos, bool& rest, Real& length) {
  char c = line[pos];
  if (!source::isDigit(c) && c != '-' && c != '+') return false;
  int32_t n = 0;
  if (!source::scanInt16(n, line, pos) || n == 0) return false;
  rest = n < 0;
  Real added = Real(4) / static_cast<Real>(rest ? -n : n);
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
template <typename Real>
bool parseRhythm(const char* line, int& pos, Real& value) {
  Real total = 0;
  Real sign = 1;
  for (;;) {
    bool rest = false;
    Real length = 0;
    if (!parseRhythmTerm(line, pos, rest, length)) return false;
    if (rest) sign = -sign;
    total += sign * length;
    if (line[pos] != ',') break;
    ++pos;
  }
  value = total;
  return true;
}

// Whether `c`, right after a note name, would be read as the start of another note without a
// word: a small a..g, or any capital (capitals are note names too, and no accidental).
bool runsIntoNote(char c) { return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'Z'); }

// Warns that the note written from `start` to `pos` runs into the letter at `pos`, naming the
// text and the spelling most likely meant: "eb4" is e and b4, and a flat is written "ef4".
void warnNoteRunsOn(BlockParser& run, const char* line, int start, int pos) {
  diagnostics::warnAtCursor(run.reporter, kWarnNoteRunsOn);
  if (run.reporter.silent) return;
  int end = pos + 1;
  while (line[end] == 's' || line[end] == 'f' || line[end] == 'n' || line[end] == '+' || line[end] == '-') ++end;
  while (source::isDigit(line[end])) ++end;
  std::string note(line + start, pos - start);
  std::string next(line + pos, end - pos);
  std::string meant = note + " " + next;
  const char* how = "two notes are written apart:";
  // An accidental comes before the octave, so after one the letter can only be a new note.
  bool hasOctave = source::isDigit(line[pos - 1]);
  switch (hasOctave ? '\0' : line[pos]) {
    case 'b': case 'B': case 'F': meant = note + "f" + next.substr(1); how = "a flat is written"; break;
    case 'S': meant = note + "s" + next.substr(1); how = "a sharp is written"; break;
    case 'N': meant = note + "n" + next.substr(1); how = "a natural is written"; break;
    case 'X': meant = note + "x" + next.substr(1); how = "a repeat is written"; break;
    default: break;
  }
  diagnostics::printMessage(run.reporter, "\"%s%s\" reads as %s, then %s; %s \"%s\".\n",
                            {note, next, note, next, how, meant});
}

// no: letter accidental* [octave], or r for a rest.
bool parseNoteName(BlockParser& run, const char* line, int& pos, float& value) {
  static constexpr int kPitchClass[] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  IBlockState& state = run.iblock;
  char letter = source::toLower(line[pos]);
  if (letter == 'r') {
    ++pos;
    value = -1;
    return true;
  }
  if (letter < 'a' || letter > 'g') return false;
  int start = pos;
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
    int digits = pos;
    if (!source::scanInt16(octave, line, pos)) return false;
    if (octave > kMaxOctave) {
      diagnostics::setHint(run.reporter, 0, diagnostics::HintId::kHintOctaveRange,
                           {std::string(line + start, pos - start), std::string(line + digits, pos - digits)});
      return false;
    }
    state.octave = octave;
  }
  value = pitch + 12.0f * static_cast<float>(state.octave);
  if (run.midiOutput) value += kMidiShift;
  if (runsIntoNote(line[pos])) warnNoteRunsOn(run, line, start, pos);
  return true;
}

// op: [sign] octave "." pitch-class digits; 8.00 is 48.
bool parseOctavePoint(BlockParser& run, const char* line, int& pos, float& value) {
  int32_t octave = 0;
  if (!source::scanInt16(octave, line, pos)) return false;
  bool negative = octave < 0;
  if (negative) octave = -octave;
  if (line[pos] != '.') return false;
  float fraction = 0;
  if (!source::scanFloat(fraction, line, pos)) return false;
  value = 100.0f * fraction + 12.0f * static_cast<float>(octave) - 48.0f;
  if (run.midiOutput)
    value += kMidiShift;
  else if (negative)
    value = -value;
  return true;
}

}  // namespace

namespace {

// ".8.5": a number read up to a second decimal point, where the next number begins. Warns,
// with the hint of what the two numbers are; rhythms are left out, their dots being dots.
void checkSecondPoint(BlockParser& run, int start) {
  const source::SourceCursor& cursor = run.cursor;
  const char* line = cursor.line;
  int pos = cursor.pos;
  if (line[pos] != '.' || !source::isDigit(line[pos + 1])) return;
  std::string first(line + start, pos - start);
  if (first.find('.') == std::string::npos) return;
  int end = pos + 1;
  while (source::isDigit(line[end])) ++end;
  std::string second(line + pos, end - pos);
  if (!run.reporter.silent)
    diagnostics::setHint(run.reporter, kWarnTwoDecimalPoints, diagnostics::HintId::kHintTwoDecimalPoints,
                         {first + second, first, second}, true);
  diagnostics::warnAtCursor(run.reporter, kWarnTwoDecimalPoints);
}

bool parseModeValue(BlockParser& run, float& value) {
  source::SourceCursor& cursor = run.cursor;
  const char* line = cursor.line;
  int& pos = cursor.pos;
  if (source::toLower(line[pos]) == 'z') {
    ++pos;
    value = static_cast<float>(run.iblock.lastValue);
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
      return parseDecibels(run, line, pos, value);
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

}  // namespace

bool parseValue(BlockParser& run, float& value) {
  int start = run.cursor.pos;
  if (!parseModeValue(run, value)) return false;
  // Only a "." right after the number can begin a second one.
  if (run.iblock.inputMode != source::kRh && run.cursor.line[run.cursor.pos] == '.') checkSecondPoint(run, start);
  return true;
}

bool parseExactValue(BlockParser& run, double& value) {
  IBlockState& state = run.iblock;
  bool exact = run.beatGrid && state.pfield == 2;
  source::SourceCursor& cursor = run.cursor;
  if (exact && source::toLower(cursor.line[cursor.pos]) == 'z') {
    ++cursor.pos;
    value = state.lastValue;
    return true;
  }
  if (exact && state.inputMode == source::kRe) {
    int start = cursor.pos;
    if (!source::scanDouble(value, cursor.line, cursor.pos)) return false;
    checkSecondPoint(run, start);
    return true;
  }
  if (exact && state.inputMode == source::kRh) return parseRhythm(cursor.line, cursor.pos, value);
  float single = 0;
  if (!parseValue(run, single)) return false;
  value = single;
  return true;
}

bool canStartValue(const BlockParser& run, char c) {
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
