#pragma once
// The run-wide records of the command line, the open streams and the durations.

#include <cstdio>
#include <memory>
#include <string>

namespace velk {

// The options of the command line, filled by parseOptions and read-only afterwards.
struct RunSettings {
  std::string inputPath;      // the input file (first file argument)
  std::string outputPath;     // the score or MIDI file (second file argument)
  std::string logPath;        // -l: copy of the screen text
  std::string expansionPath;  // -x: every input line after expansion
  int logEnabled = 0;         // -l given
  int midiOutput = 0;         // -m given: write a Standard MIDI File instead of a score
  int silent = 0;             // -s given: no warnings or informational notes
  int verboseTempo = 0;       // -t given: tempo map listing and conversion trace
  int expansionEnabled = 0;   // -x given
};

// The streams of one run, owned by the driver and closed by cleanupRun.
struct RunFiles {
  FILE* input = nullptr;       // the input; the preprocessed temporary file once reopened
  FILE* output = nullptr;      // the score ("w") or MIDI file ("wb")
  FILE* expansions = nullptr;  // -x file
  FILE* log = nullptr;         // -l file
  FILE* temporary = nullptr;   // the include pre-pass writes here
  std::string temporaryPath;   // name of the temporary file; empty until it exists
  FILE* screen = stderr;       // where messages go; tests point it elsewhere
  FILE* standardOutput = stdout;  // the few texts that go to the standard output
  std::unique_ptr<char[]> outputBuffer;  // the score's stream buffer, alive until it is closed
};

// Run-wide durations, in seconds.
struct RunTotals {
  double lastBlockSeconds = 0;   // total duration of the most recently written i-block
  double cumulativeSeconds = 0;  // latest end of any written i-block's events
};

}  // namespace velk
