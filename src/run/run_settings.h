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
  std::string picturePath;    // -p: the picture of the written i-blocks (SVG)
  int logEnabled = 0;         // -l given
  int midiOutput = 0;         // -m given: write a Standard MIDI File instead of a score
  int silent = 0;             // -s given: no warnings or informational notes
  int verboseTempo = 0;       // -t given: tempo map listing and conversion trace
  int expansionEnabled = 0;   // -x given
  int pictureEnabled = 0;     // -p given
};

// Closes a stream it owns.
struct StreamCloser {
  void operator()(FILE* stream) const { std::fclose(stream); }
};

// A stream the run owns: closed when it is reset or its record goes, on every path.
using OwnedStream = std::unique_ptr<FILE, StreamCloser>;

// The streams of one run. The run owns the files it opens; cleanupRun closes them in order
// and removes the temporary file, and whatever it did not close closes with the record.
struct RunFiles {
  // The stream buffers: declared first, so that they outlive the streams that use them.
  std::unique_ptr<char[]> outputBuffer;   // the score's
  std::unique_ptr<char[]> pictureBuffer;  // the picture's
  OwnedStream input;           // the input; the preprocessed temporary file once reopened
  OwnedStream output;          // the score ("w") or MIDI file ("wb")
  OwnedStream expansions;      // -x file
  OwnedStream log;             // -l file
  OwnedStream picture;         // -p file
  OwnedStream temporary;       // the include pre-pass writes here
  std::string temporaryPath;   // name of the temporary file; empty until it exists
  FILE* screen = stderr;       // where messages go; tests point it elsewhere
  FILE* standardOutput = stdout;  // the few texts that go to the standard output
};

// Run-wide durations, in seconds.
struct RunTotals {
  double lastBlockSeconds = 0;   // total duration of the most recently written i-block
  double cumulativeSeconds = 0;  // latest end of any written i-block's events
};

}  // namespace velk
