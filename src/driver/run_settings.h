#pragma once
// The run-wide records of the command line and the files.

#include <cstdint>
#include <string>
#include <vector>

#include "output/midi_settings.h"
#include "platform/file_system.h"
#include "platform/file_watch.h"
#include "platform/stream.h"

namespace velk {

// One end of a section (--from, --to): a beat of the tempo map, or seconds.
struct SectionBound {
  int given = 0;     // the option was given
  double value = 0;  // the beat, or the seconds, 0 or more
  int seconds = 0;   // written with "s": value is in seconds
};

// The instruments and blocks of a --solo or --mute list.
struct LayerList {
  int given = 0;                     // the option was given
  std::vector<int32_t> instruments;  // instrument numbers ("1,10")
  std::vector<int32_t> blocks;       // block numbers, as the summaries count them ("#3")
};

// Which events reach the outputs: those starting in [from, to) of the chosen layers.
struct SectionSettings {
  SectionBound from;  // --from: the start of the section; 0 when not given
  SectionBound to;    // --to: the end of the section; the end of the piece when not given
  LayerList solo;     // --solo: only these layers
  LayerList mute;     // --mute: every layer but these
};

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
  std::string csdPath;        // --csd: the .csd whose score section the input is
  int gnuDiagnostics = 0;     // --diagnostics=gnu: messages as FILE:LINE:COLUMN: error: MESSAGE
  int quiet = 0;              // -q given: errors only (no banner, summaries or hints); sets silent
  int verboseTempo = 0;       // -t given: tempo map listing and conversion trace
  int beatGrid = 0;           // -T given: beats become seconds through the tempo map's integral
  int expansionEnabled = 0;   // -x given
  std::vector<std::string> definitions;  // -D: each "name=value", in the order given
  int pictureEnabled = 0;     // -p given
  int meterBeats = 4;         // --meter N/D: N, the beats of a bar (-M and the picture)
  int meterUnit = 4;          // and D, the note value of a beat, a power of two
  std::vector<output::ProgramChoice> programs;  // --program, in the order given
  SectionSettings section;    // --from, --to, --solo, --mute
  int watch = 0;              // -w given: run again whenever the input or an include changes
  int play = 0;               // --play given: play each successful run's output
  std::string orchestraPath;  // --orc: the Csound orchestra that plays the score
  std::string playTo;         // --play-to: play into this WAV file instead of the sound card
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
  // Every include file as it was opened, with the stamp of the version read, and for one that
  // could not be, the names tried: the files whose change -w waits for, besides the input.
  std::vector<platform::WatchRequest> includeFiles;
  platform::Stream screen;          // where messages go (the standard error stream)
  platform::Stream standardOutput;  // the few texts that go to the standard output
};

// What the section step saw over the run, for the section's line and its warnings.
struct SectionTally {
  uint64_t events = 0;               // events that reached the outputs
  std::vector<int32_t> instruments;  // the instrument of every numbered block, in order
  double fromSeconds = 0;            // the section's start on the latest block's tempo map
  double toSeconds = 0;              // and its end (when --to was given)
};

// The drift hint: one block whose tempo changes while it sounds.
struct BlockDrift {
  int32_t number = 0;      // as the summaries count blocks
  int32_t instrument = 0;  // its instrument
  double start = 0;        // its first start, in seconds
  double end = 0;          // its latest end, in seconds
  double drift = 0;        // the largest distance of a start from its beat on the one grid
};

// The blocks of a run that drift, in order.
struct DriftTally {
  std::vector<BlockDrift> blocks;
};

}  // namespace velk
