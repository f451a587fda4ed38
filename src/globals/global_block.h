#pragma once
// Reading one g-block: global commands, comments and white space up to the "i" of the next
// i-block.

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "globals/settings.h"
#include "numeric/random.h"
#include "platform/stream.h"
#include "preprocess/preprocessor.h"
#include "source/cursor.h"
#include "tempo/tempo_map.h"

namespace velk::globals {

// What the g-block's commands read and change.
struct GlobalBlockRun {
  source::LineReader& reader;              // the reader of the g-block's lines
  source::SourceCursor& cursor;            // its line being read
  diagnostics::Reporter& reporter;         // where messages go
  tempo::TempoMap& tempo;                  // te: the tempo curve
  numeric::RandomGenerator& random;        // rs: the generator it seeds
  GlobalSettings& globals;                 // sr and rd
  preprocess::Preprocessor& preprocessor;  // #define, #undef, #const and the #if lines
  platform::Stream& output;                // ">": the score the line passes through to
  const int& midiOutput;                   // -m or -M: no score, so ">" passes nothing
  const int& verboseTempo;                 // -t: the tempo map is listed before each i-block
};

// Reads a fresh line and then commands until the "i" that opens an i-block (0, the cursor on
// the "i"), the end of the input (kEndOfInput), or an ErrorCode.
ErrorCode readGlobalBlock(GlobalBlockRun& run);

// Carries out the g-block command `code`, the cursor just after its name. 0 or an ErrorCode.
ErrorCode runGlobalCommand(GlobalBlockRun& run, int code);

}  // namespace velk::globals
