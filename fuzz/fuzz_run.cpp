// libFuzzer target over a whole run: the input bytes become the input file of velk, which
// runs writing a score, with -m writing a MIDI file of the first block and with -M one of
// the whole piece, each drawing the picture (-p) of what it wrote. The runs are made on
// files in memory, as the library makes them. Every input must end with an exit status of 0
// or 1, within the fuzzer's time and memory limits, and without a sanitizer report.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/run.h"
#include "platform/memory_files.h"

namespace {

// `option` is "-s" again for a score, or "-m" or "-M".
void runOnce(const std::string& input, const char* option) {
  velk::platform::MemoryFiles files;
  files.files["in.vk"] = input;
  auto run = std::make_unique<velk::RunContext>();
  run->files.system = velk::platform::memoryFileSystem(files);
  velk::platform::openTextStream(run->files.screen, files.screen);
  velk::platform::openTextStream(run->files.standardOutput, files.standardOutput);
  // A fuzzed block may ask for billions of events; a smaller budget keeps each run short
  // under the sanitizers and still exercises the out-of-memory path. (A block of 800,000
  // tiny intervals takes a third of a second in a release build but over ten seconds here.)
  run->events.byteLimit = size_t(8) << 20;
  run->piece.byteLimit = size_t(8) << 20;
  const char* output = option[1] == 's' ? "out.sco" : "out.mid";
  const char* argv[] = {"velk", "-s", option, "-p", "out.svg", "in.vk", output};
  int status = velk::driver::runVelk(*run, 7, argv);
  run.reset();  // its streams write to `files`
  if (status != 0 && status != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  runOnce(input, "-s");
  runOnce(input, "-m");
  runOnce(input, "-M");
  return 0;
}
