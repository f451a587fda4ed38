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

// `name` in double quotes, its quotes, backslashes and control characters escaped, so that
// the label reads back as one name whatever the name holds.
std::string quoted(const std::string& name) {
  std::string text = "\"";
  for (unsigned char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

}  // namespace

int addFile(LineMap& map, const std::string& name, const std::string& path) {
  map.files.push_back(name);
  map.paths.push_back(path);
  return static_cast<int>(map.files.size()) - 1;
}

std::string lineLabel(const LineMap& map, int64_t line) {
  std::string label = std::to_string(line);
  int file = 0;
  int64_t own = 0;
  if (!ownLine(map, line, file, own) || (file == 0 && own == line)) return label;
  const std::string& name = map.files[static_cast<size_t>(file)];
  std::string where = quoted(name);
  size_t index = static_cast<size_t>(file);
  if (index < map.paths.size() && map.paths[index] != name) where += " at " + quoted(map.paths[index]);
  return label + " (in " + where + ", line " + std::to_string(own) + ")";
}

bool ownPlace(const LineMap& map, int64_t line, std::string& path, int64_t& own) {
  int file = 0;
  if (!ownLine(map, line, file, own)) return false;
  size_t index = static_cast<size_t>(file);
  path = index < map.paths.size() ? map.paths[index] : map.files[index];
  return true;
}

}  // namespace velk::diagnostics
