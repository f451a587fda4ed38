#include "diagnostics/line_map.h"

#include <algorithm>

namespace velk::diagnostics {
namespace {

// Where combined line `line` came from: false when the map knows nothing of it (no run
// reaches it), else its file's index and its own number.
bool ownLine(const LineMap& map, int64_t line, int& file, int64_t& own) {
  auto after = std::upper_bound(map.runs.begin(), map.runs.end(), line,
                                [](int64_t l, const LineRun& run) { return l < run.firstCombined; });
  if (after == map.runs.begin()) return false;
  const LineRun& run = *(after - 1);
  file = run.file;
  own = run.firstOwn + (line - run.firstCombined);
  return true;
}

}  // namespace

std::string lineLabel(const LineMap& map, int64_t line) {
  std::string label = std::to_string(line);
  int file = 0;
  int64_t own = 0;
  if (!ownLine(map, line, file, own) || (file == 0 && own == line)) return label;
  return label + " (in \"" + map.files[static_cast<size_t>(file)] + "\", line " + std::to_string(own) + ")";
}

}  // namespace velk::diagnostics
