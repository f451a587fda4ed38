#pragma once
// The Standard MIDI File writer (format 1, 480 ticks per quarter note at a fixed 60 per
// minute, so one second is 480 ticks): a header, a conductor track and one note track.

#include <cstdint>
#include <cstdio>

namespace velk {
struct RunContext;
}
namespace velk::engine {
struct EventList;
}

namespace velk::output {

// Number of bytes of the variable-length quantity of `value`.
int varLenSize(uint64_t value);

// Writes `value` as a variable-length quantity, most significant 7-bit group first.
void writeVarLen(FILE* out, uint64_t value);

// The ticks of a time in seconds: single(t * 480), truncated toward zero.
uint64_t ticksForSeconds(float seconds);

// Turns the list into note-ons and note-offs in time order (rests removed, p4 scaled to a
// velocity, p5 taken modulo 128 as the key) and gives the byte length of the note events.
// Returns 1 when events remain, 0 when nothing is to be written; ErrorCode 32 is reported
// through `error` when a note-off cannot be allocated.
int convertToMidiEvents(RunContext& run, engine::EventList& list, int pfieldCount,
                        uint64_t& trackLength, int& error);

// "MThd", length 6, format 1, the track count, division 480.
void writeMidiHeader(FILE* out, int trackCount);

// Time signature 4/4, tempo 60 per minute, end of track at `endSeconds`.
void writeConductorTrack(FILE* out, float endSeconds);

// The note events of the converted list, then the end of track.
void writeNoteTrack(FILE* out, const engine::EventList& list, uint64_t trackLength);

}  // namespace velk::output
