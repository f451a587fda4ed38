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
  std::vector<std::string> paths;  // each file as it was opened from the current folder
  std::vector<LineRun> runs;       // in order of firstCombined
};

// Adds a file to the map: `name` as the input or the include names it, `path` as it was
// opened. Returns its index.
int addFile(LineMap& map, const std::string& name, const std::string& path);

// The line's number as messages give it: "7" where that is the line's own number in the input,
// else "7 (in \"chords.inc\", line 5)", with the path as opened where it differs from the
// name: "3 (in \"b.inc\" at \"sub/b.inc\", line 3)". Quotes, backslashes and control
// characters of a name are escaped (\", \\, \xNN).
std::string lineLabel(const LineMap& map, int64_t line);

// Where combined line `line` came from, as a tool names it: the path as opened and the line's
// own number, "sub/b.inc:3". False when the map knows nothing of the line.
bool ownPlace(const LineMap& map, int64_t line, std::string& path, int64_t& own);

}  // namespace velk::diagnostics
