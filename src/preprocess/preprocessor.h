#pragma once
// The records the preprocessor works on: its macro and constant tables and the #if nesting,
// the reader whose lines it rewrites, and the figures of the piece that constants can read.

#include <cstdint>

#include "diagnostics/report.h"
#include "numeric/random.h"
#include "preprocess/conditionals.h"
#include "preprocess/constants.h"
#include "preprocess/macros.h"
#include "source/cursor.h"
#include "tempo/tempo_map.h"

namespace velk::preprocess {

// The durations of the piece written so far, which "~@1" to "~@4" read; the run sets them
// after each written i-block.
struct PieceTotals {
  double lastBlockSeconds = 0;   // total duration of the most recently written i-block
  double cumulativeSeconds = 0;  // latest end of any written i-block's events
  // -T: the same on the beat grid, the beats of the tempo curve that those seconds span.
  double lastBlockBeats = 0;     // -T: from the last block's first start to its end
  double cumulativeBeats = 0;    // -T: from beat 0 to cumulativeSeconds
  uint64_t eventCount = 0;       // the events the summaries counted, over every block
};

// What every step of the preprocessor takes, first: the records it reads and changes.
struct Preprocessor {
  source::LineReader& reader;        // the reader whose lines the hooks rewrite
  source::SourceCursor& cursor;      // its line being read
  diagnostics::Reporter& reporter;   // where messages go
  MacroTable& macros;                // #define'd macros
  ConstTable& constants;             // #const'd constants
  ConditionalState& conditionals;    // #if nesting
  const PieceTotals& totals;         // "~@1" to "~@4"
  const tempo::TempoMap& tempo;      // the tempo in force, for "~@3" and "~@4" without -T
  numeric::RandomGenerator& random;  // the run's one generator, for "?" terms
  const int& beatGrid;               // -T: "~@3" and "~@4" are beats of the tempo curve
};

}  // namespace velk::preprocess
