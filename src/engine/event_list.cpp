/*
 * Builds and edits the events of an i-block as a ring of singly linked records, reached through
 * the last one, whose next is the first. Events are carved out of larger memory blocks that are
 * freed only together, so an event's address holds until releaseEventList. appendEvent lays out
 * starts, durations and beats; storeValue, copyEventGroup and applyDurationCode then move the
 * caller's cursor round the ring, and the first two insert further events for fused values. A
 * nonzero mark ties an event to the one before it. Loop entries are grouped by the same kind of
 * mark, in a vector of their own.
 */
#include "engine/event_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "diagnostics/report.h"
#include "engine/block_state.h"
#include "engine/grid_steps.h"
#include "engine/numeric.h"
#include "engine/written_values.h"
#include "globals/settings.h"
#include "numeric/rounding.h"
#include "platform/memory.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "tempo/beat_grid.h"
#include "tempo/tempo_map.h"

namespace velk::engine {
namespace {

constexpr size_t kFirstBlockBytes = 4096;   // small blocks stay small
constexpr size_t kLargestBlockBytes = size_t(1) << 20;

// A fresh block, twice as large as the last one up to a ceiling; false when it cannot be had.
bool addBlock(EventList& list, size_t atLeast) {
  // Capacities run 4096, 8192, 16384 and so on up to 1 MiB; only an event that needs more than
  // this gets a block of its own size.
  size_t capacity = list.blockCapacity ? list.blockCapacity * 2 : kFirstBlockBytes;
  if (capacity > kLargestBlockBytes) capacity = kLargestBlockBytes;
  if (capacity < atLeast) capacity = atLeast;
  // The limit counts whole blocks, filled or not.
  if (list.bytesTaken + capacity > list.byteLimit) return false;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[capacity]);
  if (!block) return false;
  // The list's figures change only after the push has succeeded, so on failure they still describe
  // the block before.
  if (!platform::withinMemory([&] { list.blocks.push_back(std::move(block)); })) return false;
  list.blockUsed = 0;
  list.blockCapacity = capacity;
  list.bytesTaken += capacity;
  return true;
}

// P-fields 1 to 3 are not among the values, so p-field k lies at index k - 4: with 5 p-fields
// there are two values, p4 at 0 and p5 at 1.
int valueCount(int pfieldCount) { return pfieldCount > 3 ? pfieldCount - 3 : 0; }

void copyValues(Event& to, const Event& from, int pfieldCount) {
  std::memcpy(to.values(), from.values(), sizeof(float) * static_cast<size_t>(valueCount(pfieldCount)));
}

// Links `event` after `where`; it becomes the list's last when `where` was.
void insertAfter(EventList& list, Event* where, Event* event) {
  // Taking over where->next keeps the ring closed: an event put after the last one points to the
  // first.
  event->next = where->next;
  where->next = event;
  if (list.last == where) list.last = event;
}

// Number with up to four decimals, trailing zeros dropped ("2", "2.5", "-0.125").
void appendNumber(std::string& out, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", v);
  // Four decimals are always printed for a finite number, so the trimming stops at the point and
  // 100 keeps its zeros.
  char* end = buffer + std::strlen(buffer);
  while (end > buffer && end[-1] == '0') --end;
  if (end > buffer && end[-1] == '.') --end;
  *end = '\0';
  // A small negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0".
  if (std::strcmp(buffer, "-0") == 0) std::strcpy(buffer, "0");
  out += buffer;
}

}  // namespace

size_t eventBudgetFor(uint64_t physicalBytes) {
  // Half the physical memory, held to kMaxEventBytes. A size of 0 gives that ceiling too, not an
  // empty budget.
  uint64_t half = physicalBytes / 2;
  if (physicalBytes == 0 || half >= kMaxEventBytes) return kMaxEventBytes;
  return static_cast<size_t>(half);
}

size_t eventBudgetBytes() { return eventBudgetFor(platform::physicalMemoryBytes()); }

// Kept a multiple of the event's alignment, so that the events of a block follow each other
// without gaps.
size_t eventBytes(int pfieldCount) {
  size_t bytes = sizeof(Event) + static_cast<size_t>(valueCount(pfieldCount)) * sizeof(float);
  // Rounds up to the next multiple: with an alignment of 8, 44 bytes become 48.
  return (bytes + alignof(Event) - 1) / alignof(Event) * alignof(Event);
}

// An unlinked event with zeroed fields and values, or nullptr when memory ran out.
Event* newEvent(EventList& list, int pfieldCount) {
  size_t bytes = eventBytes(pfieldCount);
  // An event never straddles two blocks; what is left at the end of the old block stays unused.
  if (list.blocks.empty() || list.blockUsed + bytes > list.blockCapacity) {
    if (!addBlock(list, bytes)) return nullptr;
  }
  unsigned char* place = list.blocks.back().get() + list.blockUsed;
  list.blockUsed += bytes;
  // The values lie behind the Event itself, where Event{} does not reach, so they are zeroed here.
  std::memset(place, 0, bytes);
  Event* event = new (place) Event{};
  return event;
}

namespace {

// A new unlinked event with the start, duration, beat and values of `from`.
Event* copyOf(EventList& list, const Event& from, int pfieldCount) {
  // The mark is not copied and the event is not linked; both are left to the caller.
  Event* copy = newEvent(list, pfieldCount);
  if (!copy) return nullptr;
  copy->start = from.start;
  copy->duration = from.duration;
  copy->beat = from.beat;
  copyValues(*copy, from, pfieldCount);
  return copy;
}

}  // namespace

// `advance` is the distance from the last start to the next unfused one, the largest duration of
// the current fused group by magnitude. After an event at 0 lasting 1, a fused one lasting 2 also
// starts at 0 and raises the advance to 2, so the next unfused event starts at 2. A negative
// duration keeps its sign in the event but still moves time forward. `s` is used for the first
// event only.
ErrorCode appendEvent(BlockRun& run, EventList& list, int pfieldCount, int32_t& fusePending, float d,
                float s, float b) {
  Event* event = newEvent(list, pfieldCount);
  if (!event) return kOutOfMemory;
  event->duration = d;
  float magnitude = std::fabs(d);
  if (!list.last) {
    event->next = event;
    event->start = s;
    event->beat = b;
    list.advance = magnitude;
  } else if (fusePending != 0) {
    event->mark = 1;
    event->start = list.last->start;
    event->beat = list.last->beat;
    if (magnitude > list.advance) list.advance = magnitude;
    fusePending = 0;
  } else {
    event->start = list.last->start + list.advance;
    event->beat = b;
    list.advance = magnitude;
  }
  if (list.last)
    insertAfter(list, list.last, event);
  else
    list.last = event;
  run.iblock.hasData = true;
  return kOk;
}

ErrorCode storeValue(BlockRun& run, Event*& cursor, EventList& list, int k, int pfieldCount,
               int32_t& fusePending, Event*& currentEvent, float v) {
  float w = v * run.iblock.pfFactor;
  if (fusePending == 0) {
    // The cursor stands on the event written last, so it steps before it stores; a cursor on the
    // list's last event wraps to the first.
    cursor = cursor->next;
    cursor->values()[k - 4] = w;
    cursor->mark = 0;
    currentEvent = cursor;
  } else {
    // A fused value needs an event of its own: the copy shares start, duration, beat and the other
    // values, and differs in p-field k and the mark.
    Event* copy = copyOf(list, *cursor, pfieldCount);
    if (!copy) return kOutOfMemory;
    copy->values()[k - 4] = w;
    copy->mark = 1;
    insertAfter(list, cursor, copy);
    cursor = copy;
    fusePending = 0;
  }
  run.iblock.hasData = true;
  const std::vector<int32_t>& formats = run.iblock.outputFormat;
  size_t index = static_cast<size_t>(k - 2);
  // Formats are stored from p2 on, hence k - 2; a p-field without an entry is checked as "re".
  return checkStoredValue(run, k, index < formats.size() ? formats[index] : source::kRe, w);
}

ErrorCode copyEventGroup(BlockRun&, EventList& list, Event*& cursor, const Event* source, int k,
                   int pfieldCount, uint64_t& added) {
  added = 0;
  // The group is counted before anything is inserted, so that copies made below can never
  // be taken for followers of the source.
  uint64_t followers = 0;
  // The test against source ends the count when the group fills the whole ring.
  for (const Event* f = source->next; f->mark != 0 && f != source; f = f->next) ++followers;

  // Events still ahead of the cursor are reused and get only p-field k and the mark; past the last
  // one a new event is appended, which takes its other values from the last.
  if (cursor != list.last) {
    cursor = cursor->next;
    cursor->values()[k - 4] = source->values()[k - 4];
    cursor->mark = source->mark;
  } else {
    Event* event = newEvent(list, pfieldCount);
    if (!event) return kOutOfMemory;
    Event* last = list.last;
    float length = std::fabs(source->duration);
    event->start = std::fabs(last->start) + length;
    event->duration = length;
    event->beat = source->beat;
    event->mark = source->mark;
    copyValues(*event, *last, pfieldCount);
    event->values()[k - 4] = source->values()[k - 4];
    insertAfter(list, last, event);
    cursor = event;
  }
  const Event* follower = source->next;
  for (uint64_t i = 0; i < followers; ++i, follower = follower->next) {
    // Copying from the cursor gives the followers the times and other values of the new group's
    // leader, not of the source. `added` counts these copies, but not a leader appended above.
    Event* copy = copyOf(list, *cursor, pfieldCount);
    if (!copy) return kOutOfMemory;
    copy->mark = follower->mark;
    copy->values()[k - 4] = follower->values()[k - 4];
    insertAfter(list, cursor, copy);
    cursor = copy;
    ++added;
  }
  return kOk;
}

bool appendLoopEntry(LoopList& loop, uint32_t m, double v) {
  // A fused entry cannot open the loop, as it would have no leader to belong to.
  if (m == 1 && loop.entries.empty()) return false;
  return platform::withinMemory([&] { loop.entries.push_back(LoopEntry{v, m}); });
}

// Appends the last group again, found by walking back to the nearest entry with mark 0: entries A,
// B and C, with C fused to B, become A, B, C, B, C.
bool repeatLoopGroup(LoopList& loop) {
  std::vector<LoopEntry>& entries = loop.entries;
  if (entries.empty()) return false;
  size_t end = entries.size();
  size_t first = end - 1;
  while (first > 0 && entries[first].mark != 0) --first;
  // Room for the copies is made before copying (they are read from the same vector), and
  // it grows at least twofold: repeats may come once per event, and room for exactly one more
  // group each time would copy the whole record again at every repeat.
  size_t needed = end + (end - first);
  if (entries.capacity() < needed &&
      !platform::withinMemory([&] { entries.reserve(std::max(needed, 2 * entries.capacity())); }))
    return false;
  for (size_t i = first; i < end; ++i) entries.push_back(entries[i]);
  return true;
}

void clearFuseMarks(EventList& list) {
  if (!list.last) return;
  Event* e = list.last;
  do {
    e->mark = 0;
    e = e->next;
  } while (e != list.last);
}

// Counts from the event after the cursor and stops at the end of the list without wrapping. The
// limit is inclusive: beats 0, 1, 2, 3 with a span of 2 give 3 events and a last beat of 2. For an
// empty list the two beats are left unset.
uint64_t countEventsInSpan(float& firstBeat, float& lastBeat, const Event* cursor,
                           const EventList& list, float span) {
  if (!list.last) return 0;
  const Event* first = firstEvent(list);
  const Event* e = cursor->next;
  float b0 = e->beat;
  firstBeat = b0;
  lastBeat = b0;
  float limit = b0 + span;
  uint64_t n = 0;
  for (;;) {
    if (e->beat > limit) return n;
    lastBeat = e->beat;
    ++n;
    e = e->next;
    if (e == first) return n;
  }
}

// A nonzero event count decides alone; otherwise the end is a beat, so a block of 8 beats starting
// at 4 is full once the position reaches 12.
bool limitReached(const BlockRun& run) {
  const IBlockState& state = run.iblock;
  if (state.eventCount != 0) return state.filledCount >= state.eventCount;
  if (run.beatGrid)
    return gridReaches(gridPosition(state),
                       static_cast<double>(state.blockLength) + state.startBeat);
  return state.currentBeat >= state.blockLength + state.startBeat;
}

ErrorCode intervalTooSmall(BlockRun& run, float beat) {
  // The shortest text that reads back as the beat: a position such as 8192 shows as itself.
  char text[32];
  // to_chars writes no closing null, so the text is passed on with its length.
  char* end = std::to_chars(text, text + sizeof text, beat).ptr;
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgIntervalTooSmallAt,
                             diagnostics::echoedLater(run.cursor.lineNumber),
                             {diagnostics::errorMessage(kIntervalTooSmall),
                              std::string_view(text, static_cast<size_t>(end - text))});
  return kSelfReportedLine;
}

// The size of x picks the operation, what exceeds the base is the operand, and the sign of x goes
// to the operand. On an old duration of 3, without deviation or factor, 0.5 gives 1.5, 201 gives
// 4, 302 gives 1, -201 gives 2 and 1002 gives 2 seconds; 401 gives the length of one beat.
ErrorCode applyDurationCode(BlockRun& run, Event*& cursor, float x) {
  enum class Code { Multiply, Add, Subtract, Beats, Seconds };
  cursor = cursor->next;
  Event& e = *cursor;
  float a = std::fabs(x);
  Code code = Code::Multiply;
  float base = 0;
  if (a >= 1000) {
    code = Code::Seconds;
    base = 1000;
  } else if (a >= 400) {
    code = Code::Beats;
    base = 400;
  } else if (a >= 300) {
    code = Code::Subtract;
    base = 300;
  } else if (a >= 200) {
    code = Code::Add;
    base = 200;
  }
  float r = a - base;
  if (x < 0) r = -r;
  // The operation is already chosen, so a deviation changes only the operand and cannot push 200.1
  // over into another code.
  float d = deviate(run.random, r, run.globals.randomDeviation);
  d = deviate(run.random, d, run.iblock.pfDeviation);
  float old = e.duration;
  float result = 0;
  switch (code) {
    case Code::Multiply:
      result = d * old;
      break;
    case Code::Add:
      result = d + old;
      break;
    case Code::Subtract:
      result = old - d;
      // This only warns; the negative duration is stored all the same.
      if (result < 0) diagnostics::warnAtCursor(run.reporter, kWarnNegativeDuration);
      break;
    case Code::Beats:
      // With -T the beats run from the event's own beat, along the tempo curve.
      result = run.beatGrid ? static_cast<float>(tempo::signedSecondsFrom(run.tempo, e.beat, d))
                                     : d * (60.0f / run.tempo.currentTempo);
      break;
    case Code::Seconds:
      result = d;
      break;
  }
  // The factor scales the finished result, not the operand: an old duration of 2, code 201 and
  // factor 2 give 6.
  e.duration = result * run.iblock.pfFactor;
  run.iblock.hasData = true;
  return checkEventTimes(run, e.start, e.duration, 3);
}

// An empty list sets only the count; the other figures stay as the caller had them. The end is
// never below 0, and the beats run from the first to the last event in list order, which need not
// be the highest beat.
void blockTotals(const EventList& list, double& secs, double& beats, double& end,
                 uint64_t& count) {
  count = 0;
  if (!list.last) return;
  const Event* first = firstEvent(list);
  double latest = 0;
  const Event* e = first;
  do {
    ++count;
    float finish = e->start + e->duration;
    if (static_cast<double>(finish) > latest) latest = finish;
    e = e->next;
  } while (e != first);
  end = latest;
  secs = latest - first->start;
  beats = static_cast<float>(list.last->beat - first->beat);
}

// Every pointer to an event is invalid after this. The byte limit is kept, so the list can be
// filled again, starting from a small block.
void releaseEventList(EventList& list) {
  list.last = nullptr;
  list.advance = 0;
  list.blocks.clear();
  list.blocks.shrink_to_fit();
  list.blockUsed = 0;
  list.blockCapacity = 0;
  list.bytesTaken = 0;
}

void releaseLoopList(LoopList& loop) {
  loop.entries.clear();
  loop.entries.shrink_to_fit();
}

// One event reads "mark start duration beat | values", such as "1 2 0.5 2 | 60", and events are
// separated by "; ". The bar is left out when there are no p-fields above 3.
std::string dumpEventList(const EventList& list, int pfieldCount) {
  std::string out;
  if (!list.last) return out;
  const Event* first = firstEvent(list);
  const Event* e = first;
  do {
    if (!out.empty()) out += "; ";
    out += std::to_string(e->mark);
    for (float v : {e->start, e->duration, e->beat}) {
      out += ' ';
      appendNumber(out, v);
    }
    if (valueCount(pfieldCount) > 0) out += " |";
    for (int i = 0; i < valueCount(pfieldCount); ++i) {
      out += ' ';
      appendNumber(out, e->values()[i]);
    }
    e = e->next;
  } while (e != first);
  return out;
}

}  // namespace velk::engine
