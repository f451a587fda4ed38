#pragma once
// What the i-block parser reads and changes: the reader of the block's lines, the block and
// its events, and the records of the stages it hands statements to (the engine, which makes
// the events, and the g-block commands allowed inside a block).

#include "diagnostics/report.h"
#include "engine/block_run.h"
#include "engine/block_state.h"
#include "engine/event_list.h"
#include "globals/global_block.h"
#include "globals/settings.h"
#include "numeric/random.h"
#include "source/cursor.h"
#include "tempo/tempo_map.h"

namespace velk::iblock {

struct BlockParser {
  source::LineReader& reader;              // the reader of the block's lines
  source::SourceCursor& cursor;            // its line being read
  diagnostics::Reporter& reporter;         // where messages and traces go
  IBlockState& iblock;                     // the i-block being read
  engine::EventList& events;               // its events
  tempo::TempoMap& tempo;                  // the tempo curve
  numeric::RandomGenerator& random;        // the generator rs seeds
  globals::GlobalSettings& globals;        // sample rate and random deviation
  engine::BlockRun& engine;                // the engine's records, for the generators and values
  globals::GlobalBlockRun& globalBlock;    // the g-block commands a block body may hold
  const int& beatGrid;                     // -T: beats become seconds through the tempo map
  const int& midiOutput;                   // -m or -M: a MIDI file, whose keys are shifted
  const int& verboseTempo;                 // -t: the tempo map's trace
};

}  // namespace velk::iblock
