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
#include "platform/stream.h"
#include "source/command_table.h"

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
  uint64_t sampleRate = 0;  // the sample rate its "bn" fields were written at
  uint64_t noteCount = 0;  // its notes in the scratch stream
  std::vector<FieldFormat> formats;  // entry p-2: how the score writes p-field p
  std::vector<bool> decibelInput;    // entry p-2: p-field p read "db" values
  size_t colour = 0;       // the index of its instrument in PictureState::instruments
  PlotRange p4;            // its p4 values as spooled, which shade its notes against each other
  bool dense = false;      // drawn as density rather than note by note (set when drawn)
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

// How a block writes a p-field as a number: by its output specifier, or under -m p4 as the
// velocity byte and the other fields as they are.
struct NumberWriting {
  enum Midi { kNoMidi, kVelocityByte, kAsItIs };
  FieldFormat format{0, 0, 0};  // the specifier, without -m
  Midi midi = kNoMidi;
  uint64_t sampleRate = 0;      // for "bn"
  bool decibelInput = false;    // the values were read in decibels ("db"): amplitudes

  bool operator==(const NumberWriting& o) const {
    return format.code == o.format.code && format.tableIndex == o.format.tableIndex && midi == o.midi &&
           sampleRate == o.sampleRate && decibelInput == o.decibelInput;
  }
  // Whether the written numbers are decibels, or amplitudes read as decibels.
  bool decibels() const { return midi == kNoMidi && (format.code == source::kDb || decibelInput); }
  // Whether they are amplitudes read as decibels, which a strip of decibels shows at their level.
  bool amplitudesReadAsDecibels() const { return decibelInput && format.code != source::kDb; }
};

// The values, before they are written, of the blocks that write a field one way. Every way of
// writing keeps the order of the values, so the written values range between the ends written.
struct NumberRange {
  NumberWriting writing;
  PlotRange values;
};

// Per p-field k (4..N, entry k-4): the ranges of its values in the picture.
struct FieldRanges {
  PlotRange pitch;                   // pitch numbers, within the roll's window, of the blocks that write a pitch
  unsigned pitchCodes = 0;           // the pitch specifiers they use: bit 1 "op", 2 "od", 4 "hz"
  std::vector<NumberRange> numbers;  // one per way the blocks that write a number write it
};

// How p4 shades a note: its values by the way they are read.
enum LoudnessKind { kVelocity, kDecibels, kAmplitude, kLoudnessKinds };

struct PictureState {
  platform::Stream spool;                    // start, duration and p4..pN of every note, block by block
  std::vector<float> spoolBuffer;   // notes on their way to the stream
  bool spoolFailed = false;         // a write to the stream failed
  bool drawn = false;               // the picture has been drawn (it is drawn once)
  std::vector<PictureBlock> blocks;  // every written block, in order
  std::vector<int32_t> instruments;  // their instruments by first appearance: one colour each
  uint64_t noteCount = 0;           // notes of all blocks
  PlotRange time;                   // starts and ends of the notes, in seconds
  PlotRange pitch;                  // pitches of the roll within its window
  std::vector<FieldRanges> fields;  // entry k-4 for p-field k
  std::vector<TempoMark> tempo;     // the tempo changes seen so far
};

}  // namespace velk::output
