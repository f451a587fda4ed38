#pragma once
// The one record of the i-block being read, shared by the i-block parsers, the event engine,
// the tempo conversion and the writers.

#include <cstdint>
#include <vector>

#include "source/command_table.h"

namespace velk::engine {
struct Event;
}

namespace velk {

inline constexpr int kMaxPfields = 128;

// The ways of "ac" to keep its running sum.
enum AccumulateMode : int32_t {
  kAccumulateOn = 1,      // on: no bounds
  kAccumulateLimit = 2,   // li: held within [low, high]
  kAccumulateMirror = 3,  // mi: folded back from a bound
  kAccumulateWrap = 4,    // wr: wrapped round to the other bound
};

struct IBlockState {
  int32_t instrument = 0;     // the block's instrument number
  int64_t headerLine = 0;     // the combined line of the block's header, for hints
  int64_t strayHeaderLine = 0;  // the first line passed over that reads as a header, or 0
  int32_t pfieldCount = 0;    // N, the p-fields of every event, 3..128
  float startBeat = 0;        // the start as written in the header, in beats
  float startTime = 0;        // the start: header beats until P2 begins, then seconds
  float blockLength = 0;      // > 0 a number of beats; < 0 minus a number of events
  uint64_t eventCount = 0;    // events of the block (see the header and the P2 statement)
  float currentBeat = 0;      // beat position of the next P2 event
  // The one beat grid (-T) keeps the block's position in double precision (and the event
  // list its clock), so that nothing drifts over a long block; currentBeat then follows
  // gridBeat.
  double gridBeat = 0;        // -T: beat position of the next P2 event, less gridCarry
  double gridCarry = 0;       // -T: what the additions to gridBeat could not hold
  uint64_t filledCount = 0;   // values the current statement has produced
  int32_t pfield = 0;         // number of the p-field statement being read
  bool seenPfields[kMaxPfields + 1] = {};  // statements the block has had, by p-field number
  bool clampWarned[kMaxPfields + 1] = {};  // p-fields whose values were held to the integer range
  bool decibelInput[kMaxPfields + 1] = {};  // statements that read "db" values, by p-field number
  std::vector<int32_t> outputFormat;    // entry p-2: the p-field's output specifier code
  std::vector<int32_t> decimalPlaces;   // entry p-2: decimals of "re" output
  std::vector<int32_t> tableSizeIndex;  // entry p-2: table index of "bn" output
  int32_t inputMode = source::kRe;  // the statement's current input mode (a command code)
  bool loopOpen = false;      // a "<" loop is open in the current statement
  int32_t fusePending = 0;    // fuse marks waiting for the next value
  bool hasData = false;       // the current statement has stored a value
  float pfFactor = 1.0f;      // multiplier set by "pf"
  float pfDeviation = 0.0f;   // random deviation set by "dv"
  float quGrid = 0.0f;        // "qu": the grid values are pulled to, 0 when off
  float quStrength = 1.0f;    // "qu": how far, 0..1
  float quOffset = 0.0f;      // "qu": where the grid starts
  int32_t acMode = 0;         // "ac": 0 off, then AccumulateMode
  float acLow = 0.0f;         // "ac": the bounds of li, mi and wr
  float acHigh = 0.0f;
  double acSum = 0;           // "ac": the running sum, the value written
  double lastValue = 0;       // the last value read or generated in any statement
  engine::Event* currentEvent = nullptr;  // event that received the statement's last value
  int32_t octave = 4;         // octave of note names without a digit
  bool quarterTones = false;  // note and octave-point values keep quarter tones
};

}  // namespace velk
