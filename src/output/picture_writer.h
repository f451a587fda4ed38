#pragma once
// The picture writer (-p): one SVG document of every written i-block, laid out as a piano
// roll: time in seconds across, the pitch of p5 up the roll, one colour per block and p4
// shading each bar; below the roll a strip for each other p-field (p4, p6..pN) with its
// values against time; te changes marked on the time axis. The smallest blocks, up to
// kMaxSingleNotes notes together, have each note as an element of its own (class "note",
// with a title that holds its score line); the larger blocks are drawn as density images,
// events per cell.

#include <cstdint>
#include <string>

namespace velk {
struct IBlockState;
}
namespace velk::engine {
struct EventList;
}
namespace velk::platform {
struct Stream;
}
namespace velk::tempo {
struct TempoMap;
}

namespace velk::output {

// Notes in one picture up to which blocks are drawn note by note; larger blocks are density.
inline constexpr uint64_t kMaxSingleNotes = 20000;

// The pitch window of the roll (pitch numbers: 48 is c4): pitches outside it, and pitches
// that are not numbers, are drawn at the roll's edge and marked there.
inline constexpr double kLowestPitch = -12;   // c-1, the MIDI key 0
inline constexpr double kHighestPitch = 132;  // c11

struct PictureState;

// What addPictureBlock takes of the run besides the block's records.
struct PictureBlockSettings {
  int32_t number = 0;       // the block's number in the summaries ("block #n")
  uint64_t sampleRate = 0;  // the g-block's sample rate, for "bn" fields
  bool midi = false;        // -m or -M: the list holds what the MIDI writer left in it
  bool wholePiece = false;  // -M: the list holds the sounding notes with their p4 and p5 as written
};

// What writePicture takes of the run besides the picture and the tempo map.
struct PictureSettings {
  std::string title;        // the input file's path, the document's title
  bool midi = false;        // -m or -M: p4 and p5 are the MIDI file's velocity and key
  int meterBeats = 4;       // --meter N/D: N, for the bars under the time axis
  int meterUnit = 4;        // and D
  double fromSeconds = 0;   // the section's start, where the time axis begins
};

// Takes the block just written into the picture: its sounding events as the score writer
// left them in `list` (under -m, the note-ons the MIDI conversion marked 1), the block's
// formats from `block` and the changes of `map`. Call it before the block's formats and
// events are released. A failed write to the scratch stream is remembered, and writePicture
// then reports it.
void addPictureBlock(PictureState& pic, const engine::EventList& list, const IBlockState& block,
                     const tempo::TempoMap& map, const PictureBlockSettings& settings);

// Writes the SVG document of every block taken to `out` (a document with a note that nothing
// was written when no block was). False when the scratch stream could not be written or read
// back; write errors of the picture file itself show on its stream.
bool writePicture(PictureState& pic, const PictureSettings& settings, const tempo::TempoMap& map,
                  platform::Stream& out);

}  // namespace velk::output
