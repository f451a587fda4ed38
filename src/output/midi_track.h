#pragma once
// The pieces both MIDI writers build their tracks from: raw bytes, track framing, the data
// bytes of keys, delta times in whole ticks and the queue that puts note-offs in their place.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "diagnostics/codes.h"
#include "diagnostics/report.h"
#include "engine/event_list.h"
#include "output/midi_settings.h"
#include "output/midi_tempo.h"
#include "output/midi_writer.h"
#include "output/rest_walk.h"
#include "platform/memory.h"

namespace velk::output {

// A block without p4 or p5 has nothing to scale: its notes sound middle c at a medium velocity.
inline constexpr float kDefaultVelocity = 64.0f;
inline constexpr float kDefaultKey = 60.0f;

inline void writeBytes(platform::Stream& out, std::initializer_list<unsigned char> bytes) {
  for (unsigned char b : bytes) platform::putChar(out, static_cast<char>(b));
}

inline void writeBigEndian32(platform::Stream& out, uint32_t value) {
  writeBytes(out, {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)});
}

// "MTrk" and the track's length: the bytes after the length field.
inline void writeTrackStart(platform::Stream& out, uint64_t length) {
  writeBytes(out, {'M', 'T', 'r', 'k'});
  writeBigEndian32(out, static_cast<uint32_t>(length));
}

// The end of track, `delta` ticks after the event before it.
inline void writeTrackEnd(platform::Stream& out, uint64_t delta = 0) {
  writeDelta(out, delta);
  writeBytes(out, {0xFF, 0x2F, 0x00});
}

// "i<N>", the name of instrument N's track.
inline std::string trackName(int32_t instrument) {
  // Appended rather than "i" + to_string(...): g++ 12 at -O2 warns falsely (-Wrestrict) on
  // the operator+ form.
  std::string name = "i";
  name += std::to_string(instrument);
  return name;
}

// The bytes writeTrackHead writes.
inline uint64_t trackHeadSize(const std::string& name, int program) {
  return 4 + name.size() + (program > 0 ? 3 : 0);
}

// The start of an instrument's track, at tick 0: its name and, with a program (1..128), the
// program change on `channel` (0..15).
inline void writeTrackHead(platform::Stream& out, const std::string& name, int program, unsigned char channel) {
  writeBytes(out, {0x00, 0xFF, 0x03, static_cast<unsigned char>(name.size())});
  platform::putText(out, name);
  if (program > 0) writeBytes(out, {0x00, static_cast<unsigned char>(0xC0 | channel), static_cast<unsigned char>(program - 1)});
}

// Drops the rests of a block's list, calling visit(event) on each sounding event. Returns 0
// when a note sounds; kNothingWritten for an empty list, or one of rests only, which the
// screen is told of.
template <typename Visit>
ErrorCode dropBlockRests(engine::EventList& list, int32_t instrument, diagnostics::Reporter& reporter, Visit&& visit) {
  if (!list.last) return kNothingWritten;
  if (dropRests(list, visit)) return kOk;
  if (!reporter.quiet) diagnostics::printMessage(reporter, "\n\nOops i-block %d is all rests! ", {instrument});
  return kNothingWritten;
}

// A converted velocity or key as the data byte of a channel message: its integer part toward
// zero, held within 0..127, because a byte of 128 or more would read as a status byte and
// wreck the rest of the track. Not a number gives 0.
inline unsigned char dataByte(float v) {
  if (!(v >= 0.0f)) return 0;
  if (v >= 127.0f) return 127;
  return static_cast<unsigned char>(static_cast<int>(v));
}

// The delta times of a track. Each event's tick is taken from its own start and the delta is
// the difference of ticks, so that truncating to whole ticks never adds up along the track
// (truncating each difference of starts would lose up to a tick per event: notes 0.1 s apart
// ended up 0.13 s early after 200 of them). A start earlier than the one before, which the
// time order rules out, gives a delta of 0.
//
// With a tempo track (-M) the ticks are those a sequencer plays the start at, by that
// track's tempos; without one (-m), 480 a second.
struct TickClock {
  const TempoTrack* tempo = nullptr;  // -M: the conductor's tempos
  uint64_t previous = 0;  // tick of the latest event so far
  uint64_t deltaTo(float start) {
    uint64_t tick = tempo ? tickAtSeconds(*tempo, start) : std::min(ticksForSeconds(start), kMaxTick);
    if (tick <= previous) return 0;
    uint64_t delta = tick - previous;
    previous = tick;
    return delta;
  }
  // The bytes of a channel message at `start`: its delta time and three.
  uint64_t messageBytes(float start) { return deltaSize(deltaTo(start)) + 3; }
};

// The note-offs of a track waiting for their place among its note-ons, which are handed over
// in time order: every note-off earlier than the next note-on goes before it, so a note-on at
// a note's end precedes that note-off, and note-offs of equal time keep the order of their
// note-ons. A heap keeps this O(n log n) where stepping through the track from each note-on
// would be quadratic for long overlapping notes; it holds only the notes still sounding.
template <typename Off>
struct NoteOffQueue {
  struct Pending {
    float time;      // when the note ends
    uint64_t order;  // number of its note-on
    Off off;         // what the track writes for the note-off
  };
  std::vector<Pending> heap;  // the pending note-offs, earliest on top
  uint64_t added = 0;         // note-offs added so far

  // Adds the note-off of the latest note-on, at `time`; one whose time is not a number sorts
  // last. False when memory ran out (nothing added).
  bool add(float time, Off off) {
    if (!platform::withinMemory([&] { heap.push_back(Pending{std::isnan(time) ? INFINITY : time, added, off}); }))
      return false;
    ++added;
    std::push_heap(heap.begin(), heap.end(), later);
    return true;
  }

  // Hands every note-off earlier than `start` to take(off), earliest first.
  template <typename Take>
  void takeBefore(float start, Take&& take) {
    while (!heap.empty() && heap.front().time < start) takeEarliest(take);
  }

  // Hands every note-off left to take(off), earliest first.
  template <typename Take>
  void takeAll(Take&& take) {
    while (!heap.empty()) takeEarliest(take);
  }

  // Heap order: a after b when its time is later, or equal with a later note-on.
  static bool later(const Pending& a, const Pending& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.order > b.order;
  }
  template <typename Take>
  void takeEarliest(Take& take) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Off off = heap.back().off;
    heap.pop_back();
    take(off);
  }
};

}  // namespace velk::output
