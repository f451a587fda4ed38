#pragma once
// What a note of a picture shows, read from its values as its block writes them: its pitch
// on the roll, the level that shades it and its value in the strip of each p-field. The
// picture writer takes the ranges of these when a block is written and draws by them at the
// end, so both read a note through the same functions.

#include <cstdint>

#include "output/picture_state.h"

namespace velk::output {

// Where a value lies: inside its axis, or off it and drawn at an edge (not a number counts as
// above), or not drawn at all.
enum class Place { None, Inside, Above, Below };

struct PlacedValue {
  Place place = Place::None;
  double value = 0;  // meaningful when Inside
};

// Whether the output specifier `code` writes a pitch: "op", "od" or "hz".
bool isPitchFormat(int code);

// The bit of a pitch specifier in FieldRanges::pitchCodes.
unsigned pitchCodeBit(int code);

// A pitch number's place in the roll's window (kLowestPitch..kHighestPitch).
PlacedValue inWindow(double pitch);

// Whether the block has a p5 that the roll shows: written, or under -m the key.
bool showsPitch(const PictureBlock& block);

// The pitch the roll draws for a note with values p4..pN, as a pitch number (48 is c4).
// Under -m it is the key the MIDI file holds less 12 (key 60 is c4); a key the file had to
// clamp to 0..127 is off the roll. Place::None for a block without a p5 to show.
PlacedValue rollPitch(const PictureBlock& block, const float* values);

// How the block writes p-field k (4..N) when it writes it as a number.
NumberWriting numberWriting(const PictureBlock& block, int k);

// The number a field written `w` holds for the value v.
double writeNumber(const NumberWriting& w, float v);

// How values written `w` in p4 shade notes: the MIDI velocity, the decibels of a "db" p4, or
// p4 as an amplitude.
LoudnessKind loudnessKind(const NumberWriting& w);

// How the block's p4 shades its notes; kLoudnessKinds when the block has no p4 to show (none,
// "xx" or a pitch).
LoudnessKind loudnessKind(const PictureBlock& block);

// The level of a written p4: an amplitude in decibels (minus infinity for 0 and below, the
// faintest), the other kinds as they are.
double loudnessLevel(LoudnessKind kind, double written);

// Whether p-field k (4..N, not 5) of the block has a value the picture shows in a strip.
bool hasStripValue(const PictureBlock& block, int k);

// Whether the block writes p-field k as a pitch (never under -m, which writes no p6..pN).
bool writesPitch(const PictureBlock& block, int k);

// How the strip of p-field k reads the values of a block that has one there (hasStripValue),
// worked out once for all of the block's notes.
// A strip of decibels (`decibelStrip`) shows amplitudes read as decibels at their level.
struct StripReading {
  int index = 0;            // the value's entry in p4..pN
  bool asItIs = false;      // the value itself: a pitch number in a strip of pitches
  NumberWriting writing;    // else how the block writes it
  bool toDecibels = false;  // and shown at the level in dB of the amplitude written
};
StripReading stripReading(const PictureBlock& block, int k, bool pitchStrip, bool decibelStrip = false);

// 20 log10 of an amplitude, the level in dB that "db" reads; minus infinity for 0 and below.
double amplitudeLevel(double amplitude);

// The number a note with values p4..pN shows in the strip read `r`: the pitch number in a
// strip of pitches, else the value as the file holds it (under -m p4 is the velocity byte,
// other fields as they are), in a strip of decibels as its level.
double stripNumber(const StripReading& r, const float* values);

}  // namespace velk::output
