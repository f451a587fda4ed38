#pragma once
// The run-wide records of the command line, the open streams and the durations.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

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

// Closes a stream it owns.
struct StreamCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};

// A stream the run owns: closed when it is reset or its record goes, on every path.
using OwnedStream = std::unique_ptr<FILE, StreamCloser>;

// Where one output of the run is written: a new file beside its target, moved onto the
// target when the run is done with it, or (for a device or a FIFO) the target itself.
struct OutputPlace {
  std::string target;   // the name the user gave
  std::string partial;  // the new file being written; empty when writing to the target itself
};

// The streams of one run. The run owns the files it opens; cleanupRun closes them in order,
// moves each finished output onto its target and removes the unfinished ones, and whatever it
// did not close closes with the record.
struct RunFiles {
  // The score's stream buffer: declared first, so that it outlives the stream that uses it.
  std::unique_ptr<char[]> outputBuffer;
  OwnedStream input;           // the input
  OwnedStream output;          // the score or MIDI file (both opened "wb")
  OwnedStream expansions;      // -x file
  OwnedStream log;             // -l file
  OwnedStream temporary;       // the include pre-pass writes here; then it is read back
  OutputPlace outputPlace;     // where the score goes
  OutputPlace expansionsPlace; // where the -x file goes
  OutputPlace logPlace;        // where the log goes
  std::vector<platform::FileIdentity> readFiles;  // the input and every include file
  FILE* screen = stderr;       // where messages go; tests point it elsewhere
  FILE* standardOutput = stdout;  // the few texts that go to the standard output
};

// Run-wide durations, in seconds.
struct RunTotals {
  double lastBlockSeconds = 0;   // total duration of the most recently written i-block
  double cumulativeSeconds = 0;  // latest end of any written i-block's events
};

}  // namespace velk
