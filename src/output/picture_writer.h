#pragma once
// The picture writer (-p): one SVG document of every written i-block, laid out as a piano
// roll: time in seconds across, the pitch of p5 up the roll, one colour per block and p4
// shading each bar; below the roll a strip for each other p-field (p4, p6..pN) with its
// values against time; te changes marked on the time axis. The smallest blocks, up to
// kMaxSingleNotes notes together, have each note as an element of its own (class "note",
// with a title that holds its score line); the larger blocks are drawn as density images,
// events per cell.

#include <cstdint>

namespace velk {
struct RunContext;
}

namespace velk::output {

// Notes in one picture up to which blocks are drawn note by note; larger blocks are density.
inline constexpr uint64_t kMaxSingleNotes = 20000;

// The pitch window of the roll (pitch numbers: 48 is c4): pitches outside it, and pitches
// that are not numbers, are drawn at the roll's edge and marked there.
inline constexpr double kLowestPitch = -12;   // c-1, the MIDI key 0
inline constexpr double kHighestPitch = 132;  // c11

// Takes the block just written into the picture (run.picture): its sounding events as the
// score writer left them in run.events (under -m, the note-ons the MIDI conversion marked 1),
// the block's formats from run.iblock and the tempo map's changes. Call it before the block's
// formats and events are released. A failed write to the scratch stream is remembered, and
// writePicture then reports it.
void addPictureBlock(RunContext& run);

// Writes the SVG document of every block taken to run.files.picture (a document with a note
// that nothing was written when no block was). False when the scratch stream could not be
// written or read back; write errors of the picture file itself show on its stream.
bool writePicture(RunContext& run);

}  // namespace velk::output
