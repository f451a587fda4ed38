#pragma once
// The run-wide records of the command line, the files and the durations.

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/stream.h"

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
  int gnuDiagnostics = 0;     // --diagnostics=gnu: messages as FILE:LINE:COLUMN: error: MESSAGE
  int quiet = 0;              // -q given: errors only (no banner, summaries or hints); sets silent
  int verboseTempo = 0;       // -t given: tempo map listing and conversion trace
  int beatGrid = 0;           // -T given: beats become seconds through the tempo map's integral
  int expansionEnabled = 0;   // -x given
  std::vector<std::string> definitions;  // -D: each "name=value", in the order given
  int pictureEnabled = 0;     // -p given
};

// The files of one run, all through the run's file system (the disk or memory). The run owns
// the streams it opens; cleanupRun closes them in order, keeping each finished output (on the
// disk, moving it onto its target) and dropping the unfinished ones, and whatever it did not
// close drops with the record.
struct RunFiles {
  platform::FileSystem system;  // where the named files are; set by the edge before the run
  platform::Source input;       // the input
  platform::Stream output;      // the score or MIDI file
  platform::Stream expansions;  // -x file
  platform::Stream log;         // -l file
  platform::Stream picture;     // -p file
  platform::Stream temporary;   // the include pre-pass writes here; then it is read back
  std::vector<platform::FileIdentity> readFiles;  // the input and every include file
  platform::Stream screen;          // where messages go (the standard error stream)
  platform::Stream standardOutput;  // the few texts that go to the standard output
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
