#include "output/midi_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "output/number_format.h"
#include "output/rest_walk.h"
#include "run/run_context.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

constexpr float kTicksPerSecond = 480.0f;
constexpr double kVelocityFactor = 0.003875850703452;  // 127 / 32767
constexpr float kNoteOffAmplitude = 15480.47265625f;    // scales to 60, shown in the trace
// A block without p4 or p5 has nothing to scale: its notes sound middle c at a medium
// velocity, and its note-offs show the velocity of every other note-off.
constexpr float kDefaultVelocity = 64.0f;
constexpr float kNoteOffVelocity = 60.0f;
constexpr float kDefaultKey = 60.0f;

void writeBytes(FILE* out, std::initializer_list<unsigned char> bytes) {
  for (unsigned char b : bytes) std::fputc(b, out);
}

void writeBigEndian32(FILE* out, uint32_t value) {
  writeBytes(out, {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
}

// The remainder of v by 128 in single precision, keeping the sign of v (200 gives 72, -5
// gives -5). Dividing and multiplying by 128 are exact, so r already lies within 128 of 0
// for every finite v; not a number stays not a number and no loop can run away.
float keyRemainder(float v) {
  float r = v - 128.0f * std::trunc(v / 128.0f);
  while (r > 128.0f) r -= 128.0f;
  while (-r > 128.0f) r += 128.0f;
  return r;
}

// The delta times of a track. Each event's tick is taken from its own start and the delta is
// the difference of ticks, so that truncating to whole ticks never adds up along the track
// (truncating each difference of starts would lose up to a tick per event: notes 0.1 s apart
// ended up 0.13 s early after 200 of them). A start earlier than the one before, which the
// time order rules out, gives a delta of 0.
struct TickClock {
  uint64_t previous = 0;  // tick of the latest event so far
  uint64_t deltaTo(float start) {
    uint64_t tick = ticksForSeconds(start);
    if (tick <= previous) return 0;
    uint64_t delta = tick - previous;
    previous = tick;
    return delta;
  }
};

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

// A note-off waiting for its place: its time, the number of its note-on, the event.
struct PendingOff {
  float time;
  uint64_t order;
  Event* event;
};

// Heap order: a after b when its time is later, or equal with a later note-on.
bool laterOff(const PendingOff& a, const PendingOff& b) {
  if (a.time != b.time) return a.time > b.time;
  return a.order > b.order;
}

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
// note-offs of equal time keep the order of their note-ons. A heap of the pending note-offs
// keeps this O(n log n) where stepping would be quadratic for long overlapping notes. A note-off
// whose time is not a number sorts last, as the stepping takes it past every event. Returns 0,
// or ErrorCode 32 (the list then empty; its events stay in its storage until released).
ErrorCode insertNoteOffs(EventList& list, int pfieldCount, uint64_t noteOns) {
  NoteFields fields(pfieldCount);
  std::unique_ptr<PendingOff[]> heap(new (std::nothrow) PendingOff[noteOns]);
  if (!heap) {
    list.last = nullptr;
    return kOutOfMemory;
  }
  PendingOff* heapBegin = heap.get();
  size_t pending = 0;
  Event* first = nullptr;
  Event* tail = nullptr;
  auto append = [&](Event* e) {
    if (tail) tail->next = e; else first = e;
    tail = e;
  };
  auto takeEarliestOff = [&] {
    std::pop_heap(heapBegin, heapBegin + pending, laterOff);
    append(heapBegin[--pending].event);
  };
  Event* on = list.last->next;
  list.last->next = nullptr;
  for (uint64_t order = 0; on; ++order) {
    Event* following = on->next;
    while (pending && heapBegin[0].time < on->start) takeEarliestOff();
    append(on);
    Event* off = makeNoteOff(list, *on, pfieldCount, fields);
    if (!off) {
      list.last = nullptr;
      return kOutOfMemory;
    }
    float time = std::isnan(off->start) ? INFINITY : off->start;
    heapBegin[pending++] = PendingOff{time, order, off};
    std::push_heap(heapBegin, heapBegin + pending, laterOff);
    on = following;
  }
  while (pending) takeEarliestOff();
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
  RunContext& run;
  size_t used = 0;
  char text[kCapacity];

  explicit TraceBuffer(RunContext& r) : run(r) {}
  void flush() {
    if (used) diagnostics::printMessage(run, "%s", {std::string_view(text, used)});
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

// Scales every event's p4 to a velocity and takes its p5 modulo 128, prints its trace line and
// returns the bytes of the note events: each delta's variable-length size plus three.
uint64_t convertNotes(RunContext& run, EventList& list, int pfieldCount) {
  NoteFields fields(pfieldCount);
  uint64_t length = 0;
  TickClock clock;
  auto trace = std::make_unique<TraceBuffer>(run);
  Event* first = engine::firstEvent(list);
  Event* e = first;
  do {
    if (fields.hasVelocity)
      e->values()[0] = static_cast<float>(static_cast<double>(e->values()[0]) * kVelocityFactor);
    if (fields.hasKey) e->values()[1] = keyRemainder(e->values()[1]);
    length += static_cast<uint64_t>(varLenSize(clock.deltaTo(e->start))) + 3;
    trace->line(*e, keyOf(*e, fields), velocityOf(*e, fields));
    e = e->next;
  } while (e != first);
  trace->flush();
  return length;
}

}  // namespace

// A data byte of 128 or more would read as a status byte and wreck the rest of the track.
unsigned char midiDataByte(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v >= 127.0f) return 127;
  return static_cast<unsigned char>(static_cast<int>(v));
}

int varLenSize(uint64_t value) {
  int size = 1;
  while (value >>= 7) ++size;
  return size;
}

void writeVarLen(FILE* out, uint64_t value) {
  unsigned char groups[10];
  int count = 0;
  do {
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value);
  while (count > 1) std::fputc(groups[--count] | 0x80, out);
  std::fputc(groups[0], out);
}

uint64_t ticksForSeconds(float seconds) {
  float ticks = seconds * kTicksPerSecond;
  // Negative times cannot occur in a sorted track; a non-number or a negative product is 0.
  if (!(ticks > 0)) return 0;
  if (ticks >= 18446744073709551616.0f) return UINT64_MAX;
  return static_cast<uint64_t>(ticks);
}

void writeMidiHeader(FILE* out, int trackCount) {
  writeBytes(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1});
  writeBytes(out, {static_cast<unsigned char>(trackCount >> 8), static_cast<unsigned char>(trackCount)});
  writeBytes(out, {0x01, 0xE0});
}

void writeConductorTrack(FILE* out, float endSeconds) {
  uint64_t end = ticksForSeconds(endSeconds);
  writeBytes(out, {'M', 'T', 'r', 'k'});
  writeBigEndian32(out, static_cast<uint32_t>(18 + varLenSize(end)));
  writeBytes(out, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
  writeBytes(out, {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40});
  writeVarLen(out, end);
  writeBytes(out, {0xFF, 0x2F, 0x00});
}

ErrorCode convertToMidiEvents(RunContext& run, EventList& list, int pfieldCount, uint64_t& trackLength) {
  trackLength = 0;
  if (!list.last) return kNothingWritten;
  uint64_t noteOns = 0;
  bool sounding = dropRests(list, [&](Event& e) {
    e.mark = 1;
    ++noteOns;
  });
  if (!sounding) {
    diagnostics::printMessage(run, "\n\nOops i-block %d is all rests! ", {run.iblock.instrument});
    return kNothingWritten;
  }
  if (ErrorCode code = insertNoteOffs(list, pfieldCount, noteOns); code) return code;
  trackLength = convertNotes(run, list, pfieldCount);
  return kOk;
}

void writeNoteTrack(FILE* out, const EventList& list, int pfieldCount, uint64_t trackLength) {
  if (!list.last) return;
  NoteFields fields(pfieldCount);
  writeBytes(out, {'M', 'T', 'r', 'k'});
  writeBigEndian32(out, static_cast<uint32_t>(trackLength + 4));
  TickClock clock;
  const Event* first = engine::firstEvent(list);
  const Event* e = first;
  do {
    writeVarLen(out, clock.deltaTo(e->start));
    unsigned char key = midiDataByte(keyOf(*e, fields));
    if (e->mark)
      writeBytes(out, {0x90, key, midiDataByte(velocityOf(*e, fields))});
    else
      writeBytes(out, {0x80, key, 0x40});
    e = e->next;
  } while (e != first);
  writeBytes(out, {0x00, 0xFF, 0x2F, 0x00});
}

}  // namespace velk::output
