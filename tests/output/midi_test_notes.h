#pragma once
// Test aids of the MIDI writers' tests: notes written by hand, the event lists made of them,
// and readers of a file's bytes.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/event_list.h"

namespace velk::output::midi_test {

// One event as a test writes it: start, duration, p4, p5.
struct Note {
  float start;
  float duration;
  float amplitude;
  float key;
};

// Makes `list` (empty) hold `notes` in the given order, with p-fields up to n.
inline void fillList(engine::EventList& list, const std::vector<Note>& notes, int n) {
  std::vector<engine::Event*> events;
  for (const Note& note : notes) {
    engine::Event* e = engine::newEvent(list, n);
    e->start = note.start;
    e->duration = note.duration;
    if (n >= 4) e->values()[0] = note.amplitude;
    if (n >= 5) e->values()[1] = note.key;
    events.push_back(e);
  }
  for (size_t i = 0; i < events.size(); ++i) events[i]->next = events[(i + 1) % events.size()];
  list.last = events.empty() ? nullptr : events.back();
}

// 1 to 30 notes in time order, with ties of start and end common; the key numbers the note.
inline std::vector<Note> randomNotes(std::mt19937& random, float amplitude) {
  std::vector<Note> notes;
  float start = 0;
  int count = 1 + static_cast<int>(random() % 30);
  for (int k = 0; k < count; ++k) {
    start += 0.25f * static_cast<float>(random() % 3);
    float duration = 0.25f * static_cast<float>(1 + random() % 8);
    notes.push_back({start, duration, amplitude, static_cast<float>(k)});
  }
  return notes;
}

// Bytes as spaced upper-case hex pairs ("4D 54 68 64").
inline std::string hex(const std::string& bytes) {
  std::string text;
  char pair[4];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

// Reads a variable-length quantity at `at`, moving past it.
inline uint64_t readVarLen(const std::string& bytes, size_t& at) {
  uint64_t value = 0;
  unsigned char b = 0;
  do {
    b = static_cast<unsigned char>(bytes.at(at++));
    value = (value << 7) | (b & 0x7F);
  } while (b & 0x80);
  return value;
}

// The big-endian number of `count` bytes at `at`.
inline uint32_t readBigEndian(const std::string& bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<size_t>(i)));
  return v;
}

}  // namespace velk::output::midi_test
