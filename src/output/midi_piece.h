#pragma once
// -M: the Standard MIDI File of a whole piece (format 1). Each written i-block leaves its
// notes in a compact record, one track per instrument number in order of first appearance,
// and the file is written at the end of the run: a conductor track with the run's meter and
// its tempo map, ticks counting its beats (480 a beat), then every instrument's track named
// "i<N>" on MIDI channel ((N - 1) mod 16) + 1, with the program --program gives it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "diagnostics/codes.h"
#include "output/midi_settings.h"
#include "platform/memory.h"
#include "platform/stream.h"

namespace velk::diagnostics {
struct Reporter;
}
namespace velk::tempo {
struct TempoMap;
}
namespace velk::engine {
struct Event;
struct EventList;
}

namespace velk::output {

// One sounding note, as its track will hold it (12 bytes).
struct PieceNote {
  float start;       // seconds
  float end;         // start + duration, in single precision as -m's note-offs
  uint8_t key;       // data byte of p5
  uint8_t velocity;  // 1..127, from p4's level
};

// The notes of one instrument number, block after block.
struct PieceTrack {
  int32_t instrument;            // the i-block's instrument number, 0..32767
  std::vector<PieceNote> notes;  // in the order the blocks made them
};

// The memory the notes of one piece may take; a block that would pass it fails as out of
// memory (ErrorCode 32) before the machine runs dry. 4 GiB, about 350 million notes (1 GiB
// where size_t has 32 bits).
inline constexpr size_t kMaxPieceBytes = platform::kStoreLimitBytes;

struct MidiPiece {
  std::vector<PieceTrack> tracks;             // in order of first appearance
  std::unordered_map<int32_t, size_t> trackOf;  // instrument number: index into tracks
  size_t noteCount = 0;                       // notes of all tracks together
  size_t byteLimit = kMaxPieceBytes;          // the notes' bytes may not pass this (tests lower it)
};

// The velocity of amplitude p4 on a loudness scale: its level L in dB below full scale
// (32767), L = 20 log10(p4 / 32767), mapped onto 1..127 by 127 + 126 L / 60 and rounded,
// so 0 dBFS gives 127, -60 dBFS gives 1 and each 10 dB 21 steps. Held within 1..127:
// louder amplitudes give 127, and 0, negative ones or not a number give 1, so that every
// note sounds (a velocity of 0 would end the note).
uint8_t velocityForLevel(float amplitude);

// The note event `e` of a block of `pfieldCount` p-fields makes in the file: its velocity
// by velocityForLevel, its key the integer part of p5; middle c and velocity 64 without p5
// or p4.
PieceNote pieceNoteOf(const engine::Event& e, int pfieldCount);

// Whether the note event's key is a MIDI key, p5 within 0..127 (or no p5): a note of
// another key has no place in the file.
bool keyFits(const engine::Event& e, int pfieldCount);

// Drops the rests of the block's list and adds its notes to the track of the block's
// instrument, as pieceNoteOf gives them; notes whose key does not fit are left out, with a
// warning (unless -s) that names the first such key and counts them. The list keeps its
// sounding events for the block's summary. Returns 0; kNothingWritten when no note sounds
// (an empty list, or all rests, which -m's message tells); or ErrorCode 32 when the notes
// cannot be kept (none of the block's is kept).
ErrorCode addBlockToPiece(MidiPiece& piece, engine::EventList& list, const MidiBlockSettings& block,
                          diagnostics::Reporter& reporter);

// Writes the piece to `out`: the header, the conductor track (the meter of `settings` and
// `map` from settings.fromSeconds on, ending a second after the latest note-off, so that the
// last notes ring out), with the programs of `settings`, and one track per instrument, whose end
// is its last note-off. Orders each track's notes in time (blocks of one instrument may
// overlap). A piece without notes gives the conductor and empty tracks, with a warning
// (unless -s). ErrorCode 32 when memory ran out (the file then incomplete); 0 otherwise.
ErrorCode writeMidiPiece(MidiPiece& piece, const MidiPieceSettings& settings, const tempo::TempoMap& map,
                         platform::Stream& out, diagnostics::Reporter& reporter);

// Frees the piece's notes and tracks; its byteLimit stays.
void releaseMidiPiece(MidiPiece& piece);

}  // namespace velk::output
