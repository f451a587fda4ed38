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
  std::string picturePath;    // -p: the picture of the written i-blocks (SVG)
  int logEnabled = 0;         // -l given
  int midiOutput = 0;         // -m or -M given: write a Standard MIDI File instead of a score
  int midiWholePiece = 0;     // -M given: the MIDI file holds every i-block, not only the first
  int silent = 0;             // -s given: no warnings or informational notes
  int quiet = 0;              // -q given: errors only (no banner, summaries or hints); sets silent
  int verboseTempo = 0;       // -t given: tempo map listing and conversion trace
  int beatGrid = 0;           // -T given: beats become seconds through the tempo map's integral
  int expansionEnabled = 0;   // -x given
  std::vector<std::string> definitions;  // -D: each "name=value", in the order given
  int pictureEnabled = 0;     // -p given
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
  std::string partial;  // the new file being written; empty when writing to the target itself
};

// The streams of one run. The run owns the files it opens; cleanupRun closes them in order,
// moves each finished output onto its target and removes the unfinished ones, and whatever it
// did not close closes with the record.
struct RunFiles {
  // The stream buffers: declared first, so that they outlive the streams that use them.
  std::unique_ptr<char[]> outputBuffer;   // the score's
  std::unique_ptr<char[]> pictureBuffer;  // the picture's
  OwnedStream input;           // the input
  OwnedStream output;          // the score or MIDI file (both opened "wb")
  OwnedStream expansions;      // -x file
  OwnedStream log;             // -l file
  OwnedStream picture;         // -p file
  OwnedStream temporary;       // the include pre-pass writes here; then it is read back
  OutputPlace outputPlace;     // where the score goes
  OutputPlace expansionsPlace; // where the -x file goes
  OutputPlace logPlace;        // where the log goes
  OutputPlace picturePlace;    // where the picture goes
  std::vector<platform::FileIdentity> readFiles;  // the input and every include file
  FILE* standardInput = stdin;    // the input when it is named "-"
};

// Run-wide durations, in seconds.
struct RunTotals {
  double lastBlockSeconds = 0;   // total duration of the most recently written i-block
  double cumulativeSeconds = 0;  // latest end of any written i-block's events
  // -T: the same on the beat grid, the beats of the tempo curve that those seconds span.
  double lastBlockBeats = 0;     // -T: from the last block's first start to its end
  double cumulativeBeats = 0;    // -T: from beat 0 to cumulativeSeconds
};

}  // namespace velk
