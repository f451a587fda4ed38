// The layering of src/: each folder uses only the folders below it, and no chain of includes
// leads from a folder back to itself. This is the one place that states the order (the
// README's layout section repeats it for readers).

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velk {
namespace {

namespace fs = std::filesystem;

// The layers from the bottom up: a file may include the headers of its own folder and of the
// folders of lower layers, never a folder of its own layer or above. There is no exemption:
// the run's records are composed in driver/, the top, and each stage below takes its own.
//   platform/  is the only folder that includes system headers (<name.h>).
const std::map<std::string, int> kLayerOf = {
    {"platform", 1},    {"numeric", 1},  // system calls; pure numeric helpers
    {"diagnostics", 2},                  // the code list and the reporters
    {"source", 3},                       // line reader, skippers, scanners, command table
    {"tempo", 4},                        // the tempo map and its command
    {"preprocess", 5},                   // macros, constants (which read the tempo), conditionals
    {"globals", 6},                      // the g-block reader and the setting commands
    {"engine", 7},                       // events, generator records and their execution
    {"iblock", 8},                       // the i-block parser
    {"output", 9},                       // the writers
    {"driver", 10},                      // the run, which composes every stage; main, options
};
// The public header (include/velk.h), which the library's edge in driver/ implements. It
// includes no header of src/, so it lies below every folder.
const char* const kPublicHeader = "#include \"velk.h\"";
const char* const kPlatformFolder = "platform";

// The folder a path of the form "folder/file" names, or "" for a path without one.
std::string folderOf(const std::string& include) {
  size_t slash = include.find('/');
  return slash == std::string::npos ? std::string() : include.substr(0, slash);
}

// Whether `line` is an include of a header in quotes; `folder` is then the folder it names.
bool quotedIncludeOf(const std::string& line, std::string& folder) {
  if (line.rfind("#include \"", 0) != 0) return false;
  folder = folderOf(line.substr(10, line.find('"', 10) - 10));
  return true;
}

// Every include of the tree under `root` that breaks the order, as "file:line: reason".
std::vector<std::string> layeringFaults(const fs::path& root) {
  std::vector<std::string> faults;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string file = fs::relative(entry.path(), root).generic_string();
    std::string folder = folderOf(file);
    if (!kLayerOf.count(folder)) {
      faults.push_back(file + ": folder \"" + folder + "\" has no layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::string where = file + ":" + std::to_string(number) + ": ";
      if (line.rfind("#include <", 0) == 0) {
        std::string header = line.substr(10, line.find('>') - 10);
        bool systemHeader = header.size() > 2 && header.compare(header.size() - 2, 2, ".h") == 0;
        if (systemHeader && folder != kPlatformFolder)
          faults.push_back(where + "system header <" + header + "> outside platform/");
        continue;
      }
      std::string target;
      if (!quotedIncludeOf(line, target) || line == kPublicHeader || target == folder) continue;
      auto layer = kLayerOf.find(target);
      if (layer == kLayerOf.end())
        faults.push_back(where + "includes \"" + target + "/\", which has no layer");
      else if (layer->second >= kLayerOf.at(folder))
        faults.push_back(where + folder + "/ (layer " + std::to_string(kLayerOf.at(folder)) +
                         ") includes " + target + "/ (layer " + std::to_string(layer->second) + ")");
    }
  }
  return faults;
}

// Every cycle among the folders of the tree under `root`, each as "a/ -> b/ -> a/" from its
// first folder in name order, found once. A folder's includes of itself are no cycle.
std::vector<std::string> folderCycles(const fs::path& root) {
  std::map<std::string, std::set<std::string>> uses;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string folder = folderOf(fs::relative(entry.path(), root).generic_string());
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::string target;
      if (quotedIncludeOf(line, target) && !target.empty() && target != folder) uses[folder].insert(target);
    }
  }
  // A walk from each folder in turn, through folders after it in name order only, finds each
  // cycle once, from its first folder.
  std::vector<std::string> cycles;
  std::vector<std::string> path;
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    for (const std::string& next : uses[folder]) {
      if (next == path.front()) {
        std::string cycle;
        for (const std::string& f : path) cycle += f + "/ -> ";
        cycles.push_back(cycle + next + "/");
      } else if (next > path.front() && std::find(path.begin(), path.end(), next) == path.end()) {
        path.push_back(next);
        walk(next);
        path.pop_back();
      }
    }
  };
  std::vector<std::string> folders;
  for (const auto& [folder, targets] : uses) folders.push_back(folder);
  for (const std::string& folder : folders) {
    path = {folder};
    walk(folder);
  }
  return cycles;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(Layering, EveryIncludePointsDown) {
  std::vector<std::string> faults = layeringFaults(VELK_SOURCE_DIR);
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layering, NoCycleBetweenFolders) {
  std::vector<std::string> cycles = folderCycles(VELK_SOURCE_DIR);
  EXPECT_TRUE(cycles.empty()) << joined(cycles);
}

// The check itself, on a small tree holding one fault of each kind beside allowed includes.
TEST(Layering, TheCheckFindsEachKindOfFault) {
  fs::path root = fs::path(::testing::TempDir()) / "velk-layering-check";
  fs::remove_all(root);
  auto write = [&](const std::string& file, const std::string& text) {
    fs::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  };
  write("engine/a.cpp", "#include \"engine/b.h\"\n#include \"source/c.h\"\n#include \"driver/r.h\"\n"
                        "#include <vector>\n#include \"iblock/d.h\"\n");
  write("tempo/t.cpp", "#include \"preprocess/p.h\"\n#include <unistd.h>\n#include \"velk.h\"\n");
  write("preprocess/p.h", "#include \"tempo/t.h\"\n");
  write("platform/p.cpp", "#include <unistd.h>\n");
  write("numeric/n.h", "#include \"platform/q.h\"\n");
  write("driver/r.h", "#include \"output/w.h\"\n#include \"velk.h\"\n");
  write("run/r.h", "\n");
  write("extra/e.h", "\n");
  write("output/o.h", "#include \"misc/m.h\"\n");
  std::vector<std::string> faults = layeringFaults(root);
  std::vector<std::string> cycles = folderCycles(root);
  fs::remove_all(root);
  std::sort(faults.begin(), faults.end());
  EXPECT_EQ(joined(faults),
            "engine/a.cpp:3: engine/ (layer 7) includes driver/ (layer 10)\n"
            "engine/a.cpp:5: engine/ (layer 7) includes iblock/ (layer 8)\n"
            "extra/e.h: folder \"extra\" has no layer\n"
            "numeric/n.h:1: numeric/ (layer 1) includes platform/ (layer 1)\n"
            "output/o.h:1: includes \"misc/\", which has no layer\n"
            "run/r.h: folder \"run\" has no layer\n"
            "tempo/t.cpp:1: tempo/ (layer 4) includes preprocess/ (layer 5)\n"
            "tempo/t.cpp:2: system header <unistd.h> outside platform/\n");
  // engine/ -> driver/ -> output/ and tempo/ -> preprocess/ -> tempo/: one cycle.
  EXPECT_EQ(joined(cycles), "preprocess/ -> tempo/ -> preprocess/\n");
}

}  // namespace
}  // namespace velk
