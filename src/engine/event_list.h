#pragma once
// The events of one i-block: a circular singly linked list whose handle holds the last
// event, so that appending and reaching the first event take one step. Events live in
// blocks owned by the list (not one allocation per event), each with its p4..pN values
// inline. Also the LoopList that records the values of "<" ">" loops.

#include <cstdint>
#include <memory>
#include <vector>

namespace velk {
struct RunContext;
}

namespace velk::engine {

struct Event {
  uint32_t mark;    // 1 when added as a fused event in the current statement (writers reuse it)
  float start;      // start time in seconds
  float duration;   // seconds; zero or less is a rest. Holds the P2 interval until P3 ran
  float beat;       // beat position at which P2 made the event
  Event* next;      // the following event; the last event's next is the first
  float* values;    // p4..pN, entry k-4 for p-field k
};

struct EventList {
  Event* last = nullptr;  // the last event; empty list when null
  float advance = 0;      // seconds from the last appended start to the next event's start
  // Storage of the events and their values, released together with the list.
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  size_t blockUsed = 0;       // bytes used in the newest block
  size_t blockCapacity = 0;   // bytes in the newest block
};

struct LoopEntry {
  float value;    // the recorded value, before random deviation
  uint32_t mark;  // 1 when fused to the value before it
};

// The values recorded while a loop is open, in order; replay cycles from the first.
struct LoopList {
  std::vector<LoopEntry> entries;
};

// The first event of a non-empty list.
inline Event* firstEvent(const EventList& list) { return list.last ? list.last->next : nullptr; }

}  // namespace velk::engine
