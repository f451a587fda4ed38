#include "output/midi_writer.h"

#include <cstring>
#include <memory>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "numeric/rounding.h"
#include "output/midi_track.h"
#include "output/number_format.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

constexpr float kTicksPerSecond = 480.0f;
constexpr double kVelocityFactor = 0.003875850703452;  // 127 / 32767
constexpr float kNoteOffAmplitude = 15480.47265625f;    // scales to 60, shown in the trace
// A block without p4 shows its note-offs with the velocity of every other note-off.
constexpr float kNoteOffVelocity = 60.0f;

// Which of p4 (velocity) and p5 (key) the block's events hold.
struct NoteFields {
  bool hasVelocity;
  bool hasKey;
  explicit NoteFields(int pfieldCount) : hasVelocity(pfieldCount >= 4), hasKey(pfieldCount >= 5) {}
};

float velocityOf(const Event& e, NoteFields f) {
  if (f.hasVelocity) return e.values()[0];
  return e.mark ? kDefaultVelocity : kNoteOffVelocity;
}

float keyOf(const Event& e, NoteFields f) { return f.hasKey ? e.values()[1] : kDefaultKey; }

// A note-off for `on`: a copy ending the note, its duration kept.
Event* makeNoteOff(EventList& list, const Event& on, int pfieldCount, NoteFields fields) {
  Event* off = engine::newEvent(list, pfieldCount);
  if (!off) return nullptr;
  off->start = on.start + on.duration;
  off->duration = on.duration;
  off->beat = on.beat;
  if (pfieldCount > 3)
    std::memcpy(off->values(), on.values(), sizeof(float) * static_cast<size_t>(pfieldCount - 3));
  if (fields.hasVelocity) off->values()[0] = kNoteOffAmplitude;
  return off;
}

// Relinks the note-ons of the list (all marked 1, in time order) with one note-off each, as
// inserting every note-off after the last event at or before its time, stepping forward from
// its note-on, would place them: a note-on at a note's end precedes that note-off, and
// note-offs of equal time keep the order of their note-ons. A note-off whose time is not a
// number sorts last, as the stepping takes it past every event. Returns 0, or ErrorCode 32
// (the list then empty; its events stay in its storage until released).
ErrorCode insertNoteOffs(EventList& list, int pfieldCount) {
  NoteFields fields(pfieldCount);
  NoteOffQueue<Event*> offs;
  Event* first = nullptr;
  Event* tail = nullptr;
  auto append = [&](Event* e) {
    if (tail) tail->next = e; else first = e;
    tail = e;
  };
  Event* on = list.last->next;
  list.last->next = nullptr;
  while (on) {
    Event* following = on->next;
    offs.takeBefore(on->start, append);
    append(on);
    Event* off = makeNoteOff(list, *on, pfieldCount, fields);
    if (!off || !offs.add(off->start, off)) {
      list.last = nullptr;
      return kOutOfMemory;
    }
    on = following;
  }
  offs.takeAll(append);
  tail->next = first;
  list.last = tail;
  return kOk;
}

// The trace lines of the converted events, collected and handed to the message printer in
// large pieces (a block of a million notes traces two million lines). Each line is what
// printing "\n%f\t%f\t%s\tN: %f\tV: %f\t" would give, %f being "%7.2f" there.
struct TraceBuffer {
  static constexpr size_t kCapacity = 1 << 16;
  static constexpr size_t kRoomPerLine = 5 * kMaxFormattedLength + 32;
  diagnostics::Reporter& reporter;
  size_t used = 0;
  char text[kCapacity];

  explicit TraceBuffer(diagnostics::Reporter& r) : reporter(r) {}
  void flush() {
    if (used) diagnostics::printMessage(reporter, "%s", {std::string_view(text, used)});
    used = 0;
  }
  void put(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(text + used, s, n);
    used += n;
  }
  void putNumber(float v) { used += static_cast<size_t>(formatFixed(text + used, v, 7, 2)); }
  void line(const Event& e, float key, float velocity) {
    if (kCapacity - used < kRoomPerLine) flush();
    put("\n");
    putNumber(e.start);
    put("\t");
    putNumber(e.duration);
    put(e.mark ? "\tON\tN: " : "\tOFF\tN: ");
    putNumber(key);
    put("\tV: ");
    putNumber(velocity);
    put("\t");
  }
};

// Scales every event's p4 to a velocity and takes its p5 modulo 128, prints its trace line
// (unless -s: the trace is an informational note) and returns the bytes of the note events:
// each delta's variable-length size plus three.
uint64_t convertNotes(EventList& list, int pfieldCount, diagnostics::Reporter& reporter) {
  NoteFields fields(pfieldCount);
  uint64_t length = 0;
  TickClock clock;
  std::unique_ptr<TraceBuffer> trace;
  if (!reporter.silent) trace = std::make_unique<TraceBuffer>(reporter);
  Event* first = engine::firstEvent(list);
  Event* e = first;
  do {
    if (fields.hasVelocity)
      e->values()[0] = static_cast<float>(static_cast<double>(e->values()[0]) * kVelocityFactor);
    if (fields.hasKey) e->values()[1] = numeric::floatRemainder(e->values()[1], 128.0f);
    length += clock.messageBytes(e->start);
    if (trace) trace->line(*e, keyOf(*e, fields), velocityOf(*e, fields));
    e = e->next;
  } while (e != first);
  if (trace) trace->flush();
  return length;
}

}  // namespace

int varLenSize(uint64_t value) {
  int size = 1;
  while (value >>= 7) ++size;
  return size;
}

void writeVarLen(platform::Stream& out, uint64_t value) {
  unsigned char groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value);
  while (count > 1) platform::putChar(out, static_cast<char>(groups[--count] | 0x80));
  platform::putChar(out, static_cast<char>(groups[0]));
}

void writeDelta(platform::Stream& out, uint64_t delta) {
  for (; delta > kMaxDelta; delta -= kMaxDelta) {
    writeVarLen(out, kMaxDelta);
    writeBytes(out, {0xFF, 0x01, 0x00});
  }
  writeVarLen(out, delta);
}

uint64_t deltaSize(uint64_t delta) {
  uint64_t fillers = delta > kMaxDelta ? (delta - 1) / kMaxDelta : 0;
  return fillers * 7 + static_cast<uint64_t>(varLenSize(delta - fillers * kMaxDelta));
}

uint64_t ticksForSeconds(float seconds) {
  float ticks = seconds * kTicksPerSecond;
  // Negative times cannot occur in a sorted track; a non-number or a negative product is 0.
  if (!(ticks > 0)) return 0;
  if (ticks >= 18446744073709551616.0f) return UINT64_MAX;
  return static_cast<uint64_t>(ticks);
}

void writeMidiHeader(platform::Stream& out, int trackCount) {
  writeBytes(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
  writeBytes(out, {static_cast<unsigned char>(trackCount >> 8), static_cast<unsigned char>(trackCount)});
  writeBytes(out, {0x01, 0xE0});
}

void writeConductorTrack(platform::Stream& out, float endSeconds) {
  uint64_t end = std::min(ticksForSeconds(endSeconds), kMaxTick);
  writeTrackStart(out, 18 + deltaSize(end));
  writeBytes(out, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  writeBytes(out, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40});
  writeTrackEnd(out, end);
}

ErrorCode convertToMidiEvents(EventList& list, const MidiBlockSettings& block, diagnostics::Reporter& reporter,
                              uint64_t& trackLength) {
  trackLength = 0;
  if (ErrorCode code = dropBlockRests(list, block.instrument, reporter, [&](Event& e) { e.mark = 1; }); code)
    return code;
  if (ErrorCode code = insertNoteOffs(list, block.pfieldCount); code) return code;
  trackLength = convertNotes(list, block.pfieldCount, reporter);
  return kOk;
}

void writeNoteTrack(platform::Stream& out, const EventList& list, int pfieldCount, uint64_t trackLength,
                    int32_t instrument, int program) {
  std::string name = trackName(instrument);
  writeTrackStart(out, trackHeadSize(name, program) + trackLength + 4);
  writeTrackHead(out, name, program, 0);
  if (list.last) {
    NoteFields fields(pfieldCount);
    TickClock clock;
    const Event* first = engine::firstEvent(list);
    const Event* e = first;
    do {
      writeDelta(out, clock.deltaTo(e->start));
      unsigned char key = dataByte(keyOf(*e, fields));
      if (e->mark)
        writeBytes(out, {0x90, key, dataByte(velocityOf(*e, fields))});
      else
        writeBytes(out, {0x80, key, 0x40});
      e = e->next;
    } while (e != first);
  }
  writeTrackEnd(out);
}

ErrorCode writeMidiBlock(engine::EventList& list, const MidiBlockSettings& block, platform::Stream& out,
                         diagnostics::Reporter& reporter) {
  uint64_t trackLength = 0;
  ErrorCode code = convertToMidiEvents(list, block, reporter, trackLength);
  if (code > 0) return code;
  // A block with no note to sound still makes a file that every reader takes, so that a run
  // never leaves a MIDI file of no bytes in place of one: its note track is empty.
  float end = list.last ? list.last->start + list.last->duration + 1.0f : 1.0f;
  writeMidiHeader(out, 2);
  writeConductorTrack(out, end);
  writeNoteTrack(out, list, block.pfieldCount, trackLength, block.instrument, block.program);
  if (code == kNothingWritten) diagnostics::reportWarning(reporter, kWarnNoNotes, 0, "", 0);
  return code;
}

}  // namespace velk::output
