#pragma once
// What the engine works on while one i-block is made: references to the records of the run
// that the event list, the grid steps and the generators read and write, and nothing else.
// The run that owns those records builds one and hands it to the engine; it must outlive
// every use of it.

namespace velk {
struct IBlockState;
}

namespace velk::diagnostics {
struct Reporter;
}

namespace velk::globals {
struct GlobalSettings;
}

namespace velk::numeric {
struct RandomGenerator;
}

namespace velk::source {
struct SourceCursor;
}

namespace velk::tempo {
struct TempoMap;
}

namespace velk::engine {

struct EventList;

struct BlockRun {
  IBlockState& iblock;                      // the i-block being read
  EventList& events;                        // the events of the current i-block
  tempo::TempoMap& tempo;                   // the tempo curve (and the tempo now in force)
  numeric::RandomGenerator& random;         // the generator rs seeds
  const globals::GlobalSettings& globals;   // sample rate and random deviation
  diagnostics::Reporter& reporter;          // the screen, the log's copy, -s and the traces
  const source::SourceCursor& cursor;       // the line being read, for the messages' line
  const int& blockNumber;                   // number of the next i-block to be written
  const int& beatGrid;                      // -T given: beats through the tempo map's integral
  const int& midiOutput;                    // -m or -M given: the score's specifiers unused
};

}  // namespace velk::engine
