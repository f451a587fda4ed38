#pragma once
// What the picture (-p) keeps of a run until its end: a note's place in the picture depends
// on every block (the time axis, the pitch range and each p-field's value axis), so every
// written note goes into a scratch stream, and only the ranges and one record per block stay
// in memory. writePicture draws them all at the end of the run.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "output/field_format.h"
#include "run/run_settings.h"

namespace velk::output {

// The smallest and largest of the finite values added; empty while none was.
struct PlotRange {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void add(double v) {
    if (!std::isfinite(v)) return;
    if (v < low) low = v;
    if (v > high) high = v;
  }
  bool empty() const { return low > high; }
};

// One written i-block.
struct PictureBlock {
  int32_t number = 0;      // its number in the summaries ("block #n")
  int32_t instrument = 0;  // its instrument
  int32_t pfieldCount = 0;  // N of its notes
  bool midi = false;       // -m: p4 and p5 hold the velocity and the key of the MIDI file
  uint64_t noteCount = 0;  // its notes in the scratch stream
  std::vector<FieldFormat> formats;  // entry p-2: how the score writes p-field p
};

// One change of the tempo map (a te command), placed on the time axis by the first written
// block whose notes reach it: the block's notes tell how its beats became seconds.
struct TempoMark {
  float beat = 0;         // where the change begins
  float endBeat = 0;      // where it ends; the beat itself for a single tempo
  float fromTempo = 0;    // beats per minute at the beginning
  float toTempo = 0;      // and at the end
  double seconds = NAN;     // the beginning on the time axis, not a number until placed
  double endSeconds = NAN;  // the end, likewise
};

// Per p-field k (4..N, entry k-4): the ranges of its values in the picture.
struct FieldRanges {
  PlotRange written;         // values of the blocks that write the field as a number
  PlotRange pitch;           // pitch numbers, within the roll's window, of those that write a pitch
  unsigned pitchCodes = 0;   // the pitch specifiers they use: bit 1 "op", 2 "od", 4 "hz"
  bool writtenAsNumber = false;  // a block wrote it neither as a pitch nor "xx"
};

// How p4 shades a note: its values by the way they are read.
enum LoudnessKind { kVelocity, kDecibels, kAmplitude, kLoudnessKinds };

struct PictureState {
  OwnedStream spool;                // start, duration and p4..pN of every note, block by block
  std::vector<float> spoolBuffer;   // notes on their way to the stream
  bool spoolFailed = false;         // a write to the stream failed
  std::vector<PictureBlock> blocks;  // every written block, in order
  uint64_t noteCount = 0;           // notes of all blocks
  PlotRange time;                   // starts and ends of the notes, in seconds
  PlotRange pitch;                  // pitches of the roll within its window
  PlotRange loudness[kLoudnessKinds];  // p4 as written, by the way it shades the notes
  std::vector<FieldRanges> fields;  // entry k-4 for p-field k
  bool unpitched = false;           // a block had no pitch to draw (fewer than 5 p-fields)
  std::vector<TempoMark> tempo;     // the tempo changes seen so far
};

}  // namespace velk::output
