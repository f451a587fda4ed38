#pragma once
// The Standard MIDI File writer (format 1, 480 ticks per quarter note at a fixed 60 per
// minute, so one second is 480 ticks): a header, a conductor track and one note track.

#include <cstdint>

#include "diagnostics/codes.h"
#include "output/midi_settings.h"
#include "platform/stream.h"

namespace velk::diagnostics {
struct Reporter;
}
namespace velk::engine {
struct EventList;
}

namespace velk::output {

// Number of bytes of the variable-length quantity of `value`.
int varLenSize(uint64_t value);

// Writes `value` as a variable-length quantity, most significant 7-bit group first.
void writeVarLen(platform::Stream& out, uint64_t value);

// The longest delta time one variable-length quantity of four bytes holds, the most any
// MIDI file reader takes.
inline constexpr uint64_t kMaxDelta = 0x0FFFFFFF;

// Writes a delta time: beyond kMaxDelta as deltas of kMaxDelta each followed by an empty
// text event (FF 01 00), then the rest, so every variable-length quantity has at most four
// bytes and the time of the event after it is kept.
void writeDelta(platform::Stream& out, uint64_t delta);

// The bytes writeDelta writes for `delta`.
uint64_t deltaSize(uint64_t delta);

// The ticks of a time in seconds: single(t * 480), truncated toward zero.
uint64_t ticksForSeconds(float seconds);

// Turns the list into note-ons and note-offs in time order: rests removed, each sounding
// event marked 1 (note-on) with p4 scaled from 0..32767 to a velocity and p5 taken modulo 128
// as the key, and a note-off (mark 0) inserted for each; a note-on at another note's end
// comes before that note-off, and note-offs of equal time keep their note-ons' order. Prints
// one trace line per event unless -s is set, and gives the byte length of the note events in
// `trackLength`.
// Returns 0 when events remain, kNothingWritten when nothing is to be written (empty or all
// rests), or ErrorCode 32 when a note-off cannot be allocated.
ErrorCode convertToMidiEvents(engine::EventList& list, const MidiBlockSettings& block, diagnostics::Reporter& reporter,
                              uint64_t& trackLength);

// "MThd", length 6, format 1, the track count, division 480.
void writeMidiHeader(platform::Stream& out, int trackCount);

// Time signature 4/4, tempo 60 per minute, end of track at `endSeconds`.
void writeConductorTrack(platform::Stream& out, float endSeconds);

// The note track of a converted list: "MTrk", its length, the track's name "i<instrument>"
// and, with a program (1..128, 0 for none), its program change, each event as its delta
// time and three bytes (velocity and key kept within 0..127), then the end of track. An
// empty list gives the track without notes.
void writeNoteTrack(platform::Stream& out, const engine::EventList& list, int pfieldCount, uint64_t trackLength,
                    int32_t instrument, int program);

// The -m file of one block: converts the list, then writes the header, the conductor track
// (ending a second after the last event) and the note track, with the program --program
// gives the block's instrument, to `out`. kNothingWritten when no note sounds (an empty
// list, or all rests): the file then holds an empty note track, and a warning says so unless
// -s. Otherwise 0 or an ErrorCode.
ErrorCode writeMidiBlock(engine::EventList& list, const MidiBlockSettings& block, platform::Stream& out,
                         diagnostics::Reporter& reporter);

}  // namespace velk::output
