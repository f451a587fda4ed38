// Runs one end-to-end case on the real velk binary and compares everything it produced.
//
// A case is a folder:
//   cmd          the arguments of velk, separated by white space (one line)
//   @stdin       what velk reads on its standard input (not copied; /dev/null without it)
//   anything     input files, copied into a fresh working folder (sub-folders too)
//   expected/    @status (the exit status), @stdout, @stderr (a missing file means empty),
//                and every file velk must leave in the working folder, byte for byte. An input
//                file without an expected copy must be left as it was, and the folder may hold
//                nothing else: no run may destroy a file it reads or leave a file behind.
//
// The build stamp of the banner ("Velk (version, date, time)") is compared as
// "Velk (@BUILD@)". Velk runs with TMPDIR pointing at a folder of its own, which must be
// empty again afterwards: the temporary file is always removed.
//
// With VELK_E2E_UPDATE=1 the runner writes what velk produced into expected/ instead of
// comparing; review the change before committing it.
//
// `velk_e2e --api CASE_FOLDER` runs the same case through the library (include/velk.h)
// instead: every file of the case is given to the run in memory under its name in the case
// folder, and the run must give the same status, screen and files, byte for byte, and write
// no input. The cases listed in kDiskOnly need what only a disk has.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "velk.h"

namespace fs = std::filesystem;

namespace {

// The cases that run only on the command line, each for what it needs of a real disk.
const std::set<std::string> kDiskOnly = {
    "hard_dev_full",          // a device that is always full (/dev/full)
    "hard_dev_full_midi",     // the same, for a MIDI file
    "hard_log_dev_full",      // the same, for the log
    "hard_picture_dev_full",  // the same, for the picture
    "safe_device_include",    // an include file that is a device (/dev/zero)
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string normaliseBanner(const std::string& text) {
  static const std::regex stamp("\nVelk \\([^)\n]*\\)\n");
  return std::regex_replace(text, stamp, "\nVelk (@BUILD@)\n");
}

std::string visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n\n";
    else if (c == '\t') out += "\\t";
    else if (c < 32 || c > 126) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    } else out += static_cast<char>(c);
  }
  return out;
}

bool compare(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return true;
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::cerr << "MISMATCH in " << what << " at byte " << at << "\n--- expected ---\n"
            << visible(expected) << "\n--- actual ---\n" << visible(actual) << "\n----------------\n";
  return false;
}

std::vector<std::string> readArguments(const fs::path& file) {
  std::istringstream words(readFile(file));
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) arguments.push_back(word);
  return arguments;
}

int runVelk(const std::string& binary, const std::vector<std::string>& arguments,
            const fs::path& work, const fs::path& tmp, const fs::path& in, const fs::path& out,
            const fs::path& err) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    setenv("TMPDIR", tmp.c_str(), 1);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    if (!freopen(in.c_str(), "r", stdin)) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// The case run through the library: 0 when it gives what expected/ holds, 1 when not, 77
// for a case that runs only on the disk.
int runThroughLibrary(const fs::path& caseDir) {
  if (kDiskOnly.count(caseDir.filename().string())) {
    std::cout << "runs on the disk only: skipped\n";
    return 77;
  }
  fs::path expectedDir = caseDir / "expected";
  velk_run* run = velk_new();
  std::set<std::string> inputs;
  for (const auto& entry : fs::recursive_directory_iterator(caseDir)) {
    std::string name = fs::relative(entry.path(), caseDir).generic_string();
    if (!entry.is_regular_file() || name == "cmd" || name.rfind("expected/", 0) == 0) continue;
    std::string bytes = readFile(entry.path());
    // What the command line reads on its standard input is the run's file "<stdin>".
    if (name == "@stdin") {
      velk_add_file(run, "<stdin>", bytes.data(), bytes.size());
      continue;
    }
    velk_add_file(run, name.c_str(), bytes.data(), bytes.size());
    inputs.insert(name);
  }
  std::vector<std::string> arguments = readArguments(caseDir / "cmd");
  std::vector<const char*> argv = {"velk"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  int status = velk_main(run, static_cast<int>(argv.size()), argv.data());
  auto fileOf = [&](const std::string& name, bool& exists) {
    size_t size = 0;
    const char* bytes = velk_file(run, name.c_str(), &size);
    exists = bytes != nullptr;
    return bytes ? std::string(bytes, size) : std::string();
  };
  auto expectedText = [&](const char* name) {
    return fs::exists(expectedDir / name) ? readFile(expectedDir / name) : std::string();
  };
  bool ok = true, exists = false;
  std::string expectedStatus = expectedText("@status");
  ok &= compare("exit status", expectedStatus.empty() ? "0\n" : expectedStatus, std::to_string(status) + "\n");
  ok &= compare("standard output", expectedText("@stdout"), normaliseBanner(fileOf("<stdout>", exists)));
  ok &= compare("standard error", expectedText("@stderr"), normaliseBanner(fileOf("<stderr>", exists)));
  std::set<std::string> expectedFiles;
  if (fs::exists(expectedDir)) {
    for (const auto& entry : fs::directory_iterator(expectedDir)) {
      std::string name = entry.path().filename().string();
      if (name[0] == '@') continue;
      expectedFiles.insert(name);
      std::string actual = fileOf(name, exists);
      if (!exists) {
        std::cerr << "MISSING output file " << name << "\n";
        ok = false;
        continue;
      }
      ok &= compare("file " + name, readFile(entry.path()), normaliseBanner(actual));
    }
  }
  // An input the case does not expect to change is not written (or written as it was).
  for (const std::string& name : inputs) {
    std::string actual = fileOf(name, exists);
    if (exists && !expectedFiles.count(name)) ok &= compare("input file " + name, readFile(caseDir / name), actual);
  }
  velk_free(run);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--api") return runThroughLibrary(fs::absolute(argv[2]));
  if (argc != 3) {
    std::cerr << "usage: velk_e2e VELK_BINARY CASE_FOLDER\n       velk_e2e --api CASE_FOLDER\n";
    return 2;
  }
  std::string binary = fs::absolute(argv[1]).string();
  fs::path caseDir = fs::absolute(argv[2]);
  fs::path expectedDir = caseDir / "expected";
  bool update = std::getenv("VELK_E2E_UPDATE") && std::string(std::getenv("VELK_E2E_UPDATE")) == "1";

  std::string scratchTemplate = (fs::temp_directory_path() / "velk-e2e-XXXXXX").string();
  if (!mkdtemp(scratchTemplate.data())) {
    std::cerr << "cannot make a scratch folder\n";
    return 2;
  }
  fs::path scratch = scratchTemplate;
  fs::path work = scratch / "work";
  fs::path tmp = scratch / "tmp";
  fs::create_directories(work);
  fs::create_directories(tmp);

  std::set<std::string> inputs;
  for (const auto& entry : fs::directory_iterator(caseDir)) {
    std::string name = entry.path().filename().string();
    if (name == "expected" || name == "cmd" || name == "@stdin") continue;
    fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    inputs.insert(name);
  }

  fs::path input = fs::exists(caseDir / "@stdin") ? caseDir / "@stdin" : fs::path("/dev/null");
  int status = runVelk(binary, readArguments(caseDir / "cmd"), work, tmp, input, scratch / "stdout",
                       scratch / "stderr");
  std::string actualStdout = normaliseBanner(readFile(scratch / "stdout"));
  std::string actualStderr = normaliseBanner(readFile(scratch / "stderr"));

  bool ok = true;
  if (update) {
    fs::create_directories(expectedDir);
    writeFile(expectedDir / "@status", std::to_string(status) + "\n");
    writeFile(expectedDir / "@stdout", actualStdout);
    writeFile(expectedDir / "@stderr", actualStderr);
    // Every file velk made, and every input file it changed (a log it replaced, say).
    for (const auto& entry : fs::directory_iterator(work)) {
      std::string name = entry.path().filename().string();
      if (!entry.is_regular_file()) continue;
      bool changedInput = inputs.count(name) && readFile(entry.path()) != readFile(caseDir / name);
      if (!inputs.count(name) || changedInput)
        writeFile(expectedDir / name, normaliseBanner(readFile(entry.path())));
    }
  } else {
    auto expectedText = [&](const char* name) {
      return fs::exists(expectedDir / name) ? readFile(expectedDir / name) : std::string();
    };
    std::string expectedStatus = expectedText("@status");
    ok &= compare("exit status", expectedStatus.empty() ? "0\n" : expectedStatus,
                  std::to_string(status) + "\n");
    ok &= compare("standard output", expectedText("@stdout"), actualStdout);
    ok &= compare("standard error", expectedText("@stderr"), actualStderr);
    if (fs::exists(expectedDir)) {
      for (const auto& entry : fs::directory_iterator(expectedDir)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '@') continue;
        if (!fs::exists(work / name)) {
          std::cerr << "MISSING output file " << name << "\n";
          ok = false;
          continue;
        }
        ok &= compare("file " + name, readFile(entry.path()), normaliseBanner(readFile(work / name)));
      }
    }
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
      if (!entry.is_regular_file()) continue;
      std::string name = fs::relative(entry.path(), work).generic_string();
      bool expected = fs::exists(expectedDir / name);
      if (inputs.count(name.substr(0, name.find('/'))) && !expected) {
        ok &= compare("input file " + name, readFile(caseDir / name), readFile(entry.path()));
      } else if (!expected) {
        std::cerr << "UNEXPECTED file left in the working folder: " << name << "\n";
        ok = false;
      }
    }
  }
  if (!fs::is_empty(tmp)) {
    std::cerr << "LEFT BEHIND in TMPDIR: the temporary file was not removed\n";
    ok = false;
  }
  fs::remove_all(scratch);
  return ok ? 0 : 1;
}
