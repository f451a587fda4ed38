#pragma once
// The map from the lines of the combined text (the input with its include files, as the line
// reader counts them) to the file each came from and its line there, kept by the include pass
// as a short table of runs rather than one entry per line.

#include <cstdint>
#include <string>
#include <vector>

namespace velk::diagnostics {

// Combined lines from `firstCombined` on are lines `firstOwn`, `firstOwn` + 1 ... of file
// `file`, up to the next run.
struct LineRun {
  int64_t firstCombined;  // the combined number of the run's first line
  int file;               // index into LineMap::files
  int64_t firstOwn;       // that line's number in its own file
};

struct LineMap {
  std::vector<std::string> files;  // each file as it was named: the input first, then includes
  std::vector<LineRun> runs;       // in order of firstCombined
};

// The line's number as messages give it: "7" where that is the line's own number in the input,
// else "7 (in \"chords.inc\", line 5)".
std::string lineLabel(const LineMap& map, int64_t line);

}  // namespace velk::diagnostics
