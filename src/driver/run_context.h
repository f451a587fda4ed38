#pragma once
// The run context: every record of one run of Velk, created at its start and released by
// cleanupRun, and the records of the stages composed from them. Only the run sees it: each
// stage below driver/ is handed its own record. It is passed explicitly, so a process can
// hold many runs.

#include "diagnostics/report.h"
#include "driver/run_settings.h"
#include "engine/block_run.h"
#include "engine/block_state.h"
#include "engine/event_list.h"
#include "globals/global_block.h"
#include "globals/settings.h"
#include "iblock/block_parser.h"
#include "numeric/random.h"
#include "output/midi_piece.h"
#include "output/picture_state.h"
#include "preprocess/conditionals.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "preprocess/preprocessor.h"
#include "source/cursor.h"
#include "tempo/tempo_map.h"

namespace velk {

struct RunContext {
  RunContext() {
    reporter.caret = &cursor;
    reporter.screen = &files.screen;
    reporter.standardOutput = &files.standardOutput;
    reader.reporter = &reporter;
    reader.expansions = &files.expansions;  // open only with -x
  }
  RunContext(const RunContext&) = delete;  // the reporter's caret points at the cursor
  RunContext& operator=(const RunContext&) = delete;

  RunSettings settings;                    // the command line
  RunFiles files;                          // the open streams
  preprocess::PieceTotals totals;          // run-wide durations
  SectionTally section;                    // --from, --to, --solo, --mute: what was chosen
  DriftTally drift;                        // without -T: the blocks that leave the beat grid
  source::LineReader reader;               // the line reader and the records it keeps
  source::SourceCursor& cursor = reader.cursor;             // the line being read
  globals::GlobalSettings globals;         // sample rate and random deviation
  numeric::RandomGenerator random;          // the generator rs seeds
  IBlockState iblock;              // the i-block being read
  engine::EventList events;                // the events of the current i-block
  output::MidiPiece piece;                 // -M: the notes of every i-block written so far
  tempo::TempoMap tempo;                   // the tempo curve
  preprocess::MacroTable macros;           // #define'd macros
  preprocess::ConstTable constants;        // #const'd constants
  preprocess::ConditionalState conditionals;  // #if nesting
  output::PictureState picture;            // -p: the written blocks, until the picture is drawn
  int blockNumber = 1;                     // number of the next i-block to be written
  // The screen, the log's copy, -s, the line map, the traces' stream and the caret, which is
  // the cursor.
  diagnostics::Reporter reporter;
  // The stages' records, which refer to those above.
  preprocess::Preprocessor preprocessor{reader, cursor, reporter, macros, constants, conditionals,
                                        totals, tempo, random, settings.beatGrid};
  globals::GlobalBlockRun globalBlock{reader, cursor, reporter, tempo, random, globals, preprocessor,
                                      files.output, settings.midiOutput, settings.verboseTempo};
  // What the engine works on while an i-block is made: references to the records above,
  // which is why it comes after them.
  engine::BlockRun engine{iblock, events, tempo, random, globals, reporter, cursor, blockNumber,
                          settings.beatGrid, settings.midiOutput};
  iblock::BlockParser parser{reader, cursor, reporter, iblock, events, tempo, random, globals, engine,
                            globalBlock, settings.beatGrid, settings.midiOutput, settings.verboseTempo};
};

}  // namespace velk
