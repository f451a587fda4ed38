#pragma once
// What the MIDI writers read besides the events: the block being written (-m, -M) and, for
// the piece (-M), the programs, the meter and the section's start. driver/ fills them from
// the run.

#include <cstdint>
#include <vector>

namespace velk::output {

// --program N=P: instrument N plays General MIDI program P.
struct ProgramChoice {
  int32_t instrument;  // the i-block's instrument number
  int program;         // 1..128
};

// The program --program gives `instrument`, 1..128, or 0 without one (the latest given wins).
inline int programOf(const std::vector<ProgramChoice>& programs, int32_t instrument) {
  int program = 0;
  for (const ProgramChoice& c : programs)
    if (c.instrument == instrument) program = c.program;
  return program;
}

// The block whose events are written.
struct MidiBlockSettings {
  int32_t number = 0;      // as the summaries count blocks ("block #n")
  int32_t instrument = 0;  // its instrument, which names its track
  int pfieldCount = 0;     // N of its events
  int program = 0;         // the program of its instrument (programOf), 0 for none
};

// What the piece's file takes of the run once every block is in.
struct MidiPieceSettings {
  std::vector<ProgramChoice> programs;  // --program, in the order given
  int meterBeats = 4;                   // --meter N/D: N
  int meterUnit = 4;                    // and D
  double fromSeconds = 0;               // the section's start, where the file's time begins
};

}  // namespace velk::output
