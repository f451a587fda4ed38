#pragma once
// The events of one i-block: a circular singly linked list whose handle holds the last
// event, so that appending and reaching the first event take one step. Events live in
// blocks owned by the list (not one allocation per event), each with its p4..pN values
// inline. Also the LoopList that records the values of "<" ">" loops.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/codes.h"
#include "engine/block_run.h"
#include "engine/block_state.h"
#include "numeric/rounding.h"
#include "platform/memory.h"

namespace velk::engine {

struct Event {
  uint32_t mark;    // 1 when added as a fused event in the current statement (writers reuse it)
  float start;      // start time in seconds
  float duration;   // seconds; zero or less is a rest. Holds the P2 interval until P3 ran
  float beat;       // beat position at which P2 made the event
  Event* next;      // the following event; the last event's next is the first

  // p4..pN, entry k-4 for p-field k, stored just behind the event in the list's blocks.
  float* values() { return reinterpret_cast<float*>(this + 1); }
  const float* values() const { return reinterpret_cast<const float*>(this + 1); }
};

// The memory one list may take for its events on the largest machine; a block asking for
// more than this fails as out of memory (ErrorCode 32) before the machine runs dry. 4 GiB,
// about 178 million events of 3 p-fields (1 GiB where size_t has 32 bits).
inline constexpr size_t kMaxEventBytes = platform::kStoreLimitBytes;

// The memory the events of one block may take on a machine of `physicalBytes`: the smaller
// of kMaxEventBytes and half of it (kMaxEventBytes when the size is unknown, 0).
size_t eventBudgetFor(uint64_t physicalBytes);

// eventBudgetFor this machine's physical memory: the byteLimit a run gives its EventList.
size_t eventBudgetBytes();

// Bytes of one event of `pfieldCount` p-fields with its values in the list's blocks.
size_t eventBytes(int pfieldCount);

struct EventList {
  Event* last = nullptr;  // the last event; empty list when null
  float advance = 0;      // seconds from the last appended start to the next event's start
  double clock = 0;          // -T: the exact start of the last unfused event, in seconds
  double clockAdvance = 0;   // -T: seconds from `clock` to the next event's start
  // Storage of the events and their values, released together with the list.
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  size_t blockUsed = 0;       // bytes used in the newest block
  size_t blockCapacity = 0;   // bytes in the newest block
  size_t bytesTaken = 0;      // bytes of all blocks together
  size_t byteLimit = kMaxEventBytes;  // bytesTaken may not pass this (tests lower it)
};

struct LoopEntry {
  double value;   // the recorded value, before random deviation
  uint32_t mark;  // 1 when fused to the value before it
};

// The values recorded while a loop is open, in order; replay cycles from the first.
struct LoopList {
  std::vector<LoopEntry> entries;
};

// The first event of a non-empty list.
inline Event* firstEvent(const EventList& list) { return list.last ? list.last->next : nullptr; }

// A new unlinked event with zeroed fields and room for the values of p4..pN, from the list's
// blocks; nullptr when memory ran out.
Event* newEvent(EventList& list, int pfieldCount);

// Appends an event with duration d (seconds, signed) at beat b: the first event starts at s,
// a fused one (fusePending set, then cleared) with the last event, any other one `advance`
// after the last. Sets hasData. 0, or ErrorCode 32 when memory ran out (nothing changed).
ErrorCode appendEvent(BlockRun& run, EventList& list, int pfieldCount, int32_t& fusePending, float d,
                float s, float b);

// Stores v * pfFactor as p-field k of the cursor's successor (which becomes currentEvent), or
// with fusePending set (then cleared) of a copy of the cursor's event inserted after it.
// Moves the cursor onto the event written. 0, ErrorCode 32 when memory ran out, or the
// refusal of checkStoredValue (engine/written_values.h) for a value no score can hold.
ErrorCode storeValue(BlockRun& run, Event*& cursor, EventList& list, int k, int pfieldCount,
               int32_t& fusePending, Event*& currentEvent, float v);

// Repeats p-field k of `source` and of the fused events that follow it: onto the cursor's
// successor (or a new event after the last) and onto copies inserted after it. `added` counts
// the copies. 0, or ErrorCode 32 when memory ran out.
ErrorCode copyEventGroup(BlockRun& run, EventList& list, Event*& cursor, const Event* source, int k,
                   int pfieldCount, uint64_t& added);

// Records v with its fuse mark m. False when memory ran out or a fused value would open the
// list (the caller names the error).
bool appendLoopEntry(LoopList& loop, uint32_t m, double v);

// Records the last group (the last unfused entry and its fused followers) again. False when
// the list is empty or memory ran out (the caller names the error).
bool repeatLoopGroup(LoopList& loop);

// Sets every event's mark to 0.
void clearFuseMarks(EventList& list);

// Counts the events from the cursor's successor whose beat lies within `span` beats of that
// successor's beat, stopping at the list's end; firstBeat and lastBeat get the first and the
// last beat counted (untouched for an empty list).
uint64_t countEventsInSpan(float& firstBeat, float& lastBeat, const Event* cursor,
                           const EventList& list, float span);

// Whether the i-block is full: by events when eventCount is not 0, else by currentBeat (with
// -T by the grid position, where one within a billionth of a beat of the end is at it).
bool limitReached(const BlockRun& run);

// Reports ErrorCode kIntervalTooSmall with `beat`, the beat position that a P2 interval
// added to it leaves unchanged, and returns 1000 (the caller's line is still to be shown).
ErrorCode intervalTooSmall(BlockRun& run, float beat);

// Applies the P3 duration code x to the cursor's successor (the cursor moves onto it), with
// the two deviations and pfFactor; warning 1 when a subtraction leaves a negative duration.
// 0, or the refusal of checkEventTimes when the duration is not finite.
ErrorCode applyDurationCode(BlockRun& run, Event*& cursor, float x);

// v moved to the nearest whole semitone under "no" and "op" input without quarter tones.
// Inline, as it runs once per stored value.
inline float roundSemitone(const BlockRun& run, float v) {
  const IBlockState& state = run.iblock;
  bool pitchMode = state.inputMode == source::kNo || state.inputMode == source::kOp;
  return (pitchMode && !state.quarterTones) ? numeric::nearestWhole(v) : v;
}

// Count of events and, for a non-empty list, the end of the last-ending event, the time from
// the first start to that end, and the beats from the first to the last event.
void blockTotals(const EventList& list, double& secs, double& beats, double& end,
                 uint64_t& count);

// Releases every event; the handle is left empty and reusable.
void releaseEventList(EventList& list);

// Releases every entry; the handle is left empty.
void releaseLoopList(LoopList& loop);

// Test aid: "m start duration beat | p4 p5 ..." per event from the first, joined by "; ",
// each number with up to 4 decimals and no trailing zeros; an empty list gives "".
std::string dumpEventList(const EventList& list, int pfieldCount);

}  // namespace velk::engine
