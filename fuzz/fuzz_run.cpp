// libFuzzer target over a whole run: the input bytes become the input file of velk, which
// runs writing a score, with -m writing a MIDI file of the first block and with -M one of
// the whole piece, each drawing the picture (-p) of what it wrote. Every input must end with
// an exit status of 0 or 1, within the fuzzer's time and memory limits, and without a
// sanitizer report.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/run.h"

namespace {

// A private folder for this fuzzing process: the input, the outputs and the temporary file.
const std::string& workFolder() {
  static const std::string folder = [] {
    std::string name = "/tmp/velk-fuzz-XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    setenv("TMPDIR", name.c_str(), 1);
    return name;
  }();
  return folder;
}

// `option` is "-s" again for a score, or "-m" or "-M".
void runOnce(const std::string& input, const char* option) {
  auto run = std::make_unique<velk::RunContext>();
  FILE* screen = std::fopen("/dev/null", "w");
  run->reporter.screen = screen;
  run->files.standardOutput = screen;
  // A fuzzed block may ask for billions of events; a smaller budget keeps each run short
  // under the sanitizers and still exercises the out-of-memory path. (A block of 800,000
  // tiny intervals takes a third of a second in a release build but over ten seconds here.)
  run->events.byteLimit = size_t(8) << 20;
  run->piece.byteLimit = size_t(8) << 20;
  std::string output = workFolder() + (option[1] == 's' ? "/out.sco" : "/out.mid");
  std::string picture = workFolder() + "/out.svg";
  const char* argv[] = {"velk", "-s", option, "-p", picture.c_str(), input.c_str(), output.c_str()};
  int status = velk::driver::runVelk(*run, 7, argv);
  std::fclose(screen);
  if (status != 0 && status != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input = workFolder() + "/in.vk";
  FILE* file = std::fopen(input.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  runOnce(input, "-s");
  runOnce(input, "-m");
  runOnce(input, "-M");
  return 0;
}
