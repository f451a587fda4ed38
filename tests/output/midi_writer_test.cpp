#include "output/midi_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "engine/event_list.h"
#include "output/midi_test_notes.h"
#include "support/text_run.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;
using midi_test::fillList;
using midi_test::hex;
using midi_test::Note;
using midi_test::readBigEndian;
using midi_test::readVarLen;

// A run with in-memory screen and output, and an event list built by hand in the given order.
struct MidiBlock {
  explicit MidiBlock(const std::vector<Note>& notes, int n = 5) : pfieldCount(n) {
    fillList(list, notes, n);
  }

  MidiBlockSettings settings() const { return {1, 3, pfieldCount, 0}; }
  ErrorCode convert() { return status = convertToMidiEvents(list, settings(), run->reporter, trackLength); }

  // Converts and writes the whole file as the driver does; the file's bytes.
  std::string file() {
    if (convert() != kOk) return run.output();
    platform::Stream& out = run->files.output;
    writeMidiHeader(out, 2);
    writeConductorTrack(out, list.last->start + list.last->duration + 1.0f);
    writeNoteTrack(out, list, pfieldCount, trackLength, 3, 0);
    return run.output();
  }

  testing::TextRun run;
  EventList list;
  int pfieldCount;
  uint64_t trackLength = 0;
  ErrorCode status = kSelfReported;  // until converted
};

// The note track of a whole file as "on60@0 off60@480 ..." (key, absolute ticks; note-ons
// with ":velocity" when `velocities`), checking on the way that its length field equals the
// bytes that follow it, that it opens with its name "i3" and closes with the end of track.
std::string noteTrack(const std::string& file, bool velocities = false) {
  size_t at = 14;
  at += 8 + readBigEndian(file, at + 4, 4);  // the conductor track
  EXPECT_EQ(file.substr(at, 4), "MTrk");
  uint32_t length = readBigEndian(file, at + 4, 4);
  at += 8;
  EXPECT_EQ(length, file.size() - at);
  EXPECT_EQ(hex(file.substr(at, 6)), "00 FF 03 02 69 33");
  at += 6;
  std::string text;
  uint64_t ticks = 0;
  while (at + 4 < file.size()) {
    ticks += readVarLen(file, at);
    unsigned char status = file.at(at), key = file.at(at + 1), data = file.at(at + 2);
    at += 3;
    if (!text.empty()) text += ' ';
    // Appended piece by piece: "literal" + std::string trips a false -Wrestrict of g++ 12 at -O2.
    text += status == 0x90 ? "on" : status == 0x80 && data == 0x40 ? "off" : "bad";
    text += std::to_string(key);
    if (velocities && status == 0x90) {
      text += ':';
      text += std::to_string(data);
    }
    text += '@';
    text += std::to_string(ticks);
  }
  EXPECT_EQ(hex(file.substr(at)), "00 FF 2F 00");
  return text;
}

TEST(MidiWriter, VariableLengthQuantities) {
  struct Case {
    uint64_t value;
    const char* bytes;
  };
  const Case cases[] = {
      {0, "00"},
      {127, "7F"},
      {128, "81 00"},
      {200, "81 48"},
      {480, "83 60"},
      {1440, "8B 20"},
      {0x3FFF, "FF 7F"},
      {0x4000, "81 80 00"},
      {0x0FFFFFFF, "FF FF FF 7F"},
      {UINT64_MAX, "81 FF FF FF FF FF FF FF FF 7F"},
  };
  for (const Case& c : cases) {
    testing::TextRun t;
    writeVarLen(t->files.output, c.value);
    std::string bytes = t.output();
    EXPECT_EQ(hex(bytes), c.bytes) << c.value;
    EXPECT_EQ(static_cast<size_t>(varLenSize(c.value)), bytes.size()) << c.value;
  }
}

TEST(MidiWriter, SmallExampleByteForByte) {
  MidiBlock b({{0, 1, 32767, 60}});
  std::string file = b.file();
  EXPECT_EQ(b.status, kOk);
  EXPECT_EQ(b.trackLength, 9u);
  EXPECT_EQ(hex(file),
            "4D 54 68 64 00 00 00 06 00 01 00 02 01 E0 "
            "4D 54 72 6B 00 00 00 14 00 FF 58 04 04 02 18 08 00 FF 51 03 0F 42 40 8B 20 FF 2F 00 "
            // the note track, named for the block's instrument (i3)
            "4D 54 72 6B 00 00 00 13 00 FF 03 02 69 33 00 90 3C 7F 83 60 80 3C 40 00 FF 2F 00");
  EXPECT_EQ(b.run.screen(),
            "\n   0.00\t   1.00\tON\tN:   60.00\tV:  127.00\t"
            "\n   1.00\t   1.00\tOFF\tN:   60.00\tV:   60.00\t");
}

TEST(MidiWriter, NoteOffsTakeTheirPlaceInTime) {
  struct Case {
    const char* name;
    std::vector<Note> notes;
    const char* track;
  };
  const Case cases[] = {
      {"overlapping", {{0, 2, 1000, 60}, {1, 2, 1000, 62}}, "on60@0 on62@480 off60@960 off62@1440"},
      {"on at an end precedes that off", {{0, 1, 1000, 60}, {1, 1, 1000, 62}},
       "on60@0 on62@480 off60@480 off62@960"},
      {"fused chord", {{0, 1, 1000, 60}, {0, 1, 1000, 64}, {0, 1, 1000, 67}},
       "on60@0 on64@0 on67@0 off60@480 off64@480 off67@480"},
      {"equal ends keep their note-ons' order", {{0, 2, 1000, 60}, {1, 1, 1000, 62}},
       "on60@0 on62@480 off60@960 off62@960"},
      {"a long note around short ones", {{0, 10, 1000, 60}, {1, 1, 1000, 62}, {2, 1, 1000, 64}},
       "on60@0 on62@480 on64@960 off62@960 off64@1440 off60@4800"},
      {"rests at start, middle and end",
       {{0, -1, 1000, 50}, {0.5f, 1, 1000, 60}, {1, 0, 1000, 51}, {2, 1, 1000, 62}, {3, -2, 1000, 52}},
       "on60@240 off60@720 on62@960 off62@1440"},
  };
  for (const Case& c : cases) {
    MidiBlock b(c.notes);
    EXPECT_EQ(noteTrack(b.file()), c.track) << c.name;
  }
}

// The note-offs placed by the plain rule: each inserted after the last event at or before its
// time, stepping forward from its note-on, visiting events in list order.
std::string steppedOrder(const std::vector<Note>& notes) {
  struct Item {
    float time;
    float end;  // of a note-on: where its note-off goes
    bool on;
    int key;
  };
  std::vector<Item> items;
  for (const Note& n : notes) items.push_back({n.start, n.start + n.duration, true, static_cast<int>(n.key)});
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].on) continue;
    size_t at = i;
    while (at + 1 < items.size() && !(items[at + 1].time > items[i].end)) ++at;
    Item off{items[i].end, 0, false, items[i].key};
    items.insert(items.begin() + static_cast<long>(at) + 1, off);
  }
  std::string text;
  for (const Item& it : items) {
    if (!text.empty()) text += ' ';
    text += (it.on ? "on" : "off") + std::to_string(it.key) + "@" +
            std::to_string(static_cast<uint64_t>(it.time * 480.0f));
  }
  return text;
}

TEST(MidiWriter, OrderMatchesSteppingFromEachNoteOn) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<Note> notes = midi_test::randomNotes(random, 1000);
    MidiBlock b(notes);
    ASSERT_EQ(noteTrack(b.file()), steppedOrder(notes)) << "round " << round;
  }
}

TEST(MidiWriter, TicksDoNotDriftAlongTheTrack) {
  // Starts summed in single precision, as the engine makes them.
  std::vector<Note> notes;
  float start = 0;
  for (int k = 0; k < 200; ++k, start += 0.1f) notes.push_back({start, 0.05f, 1000, 60});
  MidiBlock b(notes);
  std::string track = noteTrack(b.file());
  std::string lastOn = track.substr(track.rfind("on60@"));
  EXPECT_EQ(lastOn.substr(0, lastOn.find(' ')), "on60@" + std::to_string(ticksForSeconds(notes.back().start)));
}

TEST(MidiWriter, VelocitiesAndKeysAsDataBytes) {
  struct Case {
    float amplitude;
    float key;
    const char* track;
  };
  const Case cases[] = {
      {32767, 60, "on60:127@0"},
      {16384, 60.9f, "on60:63@0"},
      {0, 200, "on72:0@0"},
      {1000, 127.9f, "on127:3@0"},
      {1000, 128, "on0:3@0"},
      {1000, -0.5f, "on0:3@0"},
      // Outside the amplitude range, or a key still negative: held within 0..127.
      {40000, 60, "on60:127@0"},
      {-100, 60, "on60:0@0"},
      {1000, -5, "on0:3@0"},
      {1000, -300, "on0:3@0"},
      {NAN, NAN, "on0:0@0"},
      {INFINITY, INFINITY, "on0:127@0"},
  };
  for (const Case& c : cases) {
    MidiBlock b({{0, 1, c.amplitude, c.key}});
    std::string track = noteTrack(b.file(), true);
    EXPECT_EQ(track.substr(0, track.find(' ')), c.track) << c.amplitude << " " << c.key;
  }
}

TEST(MidiWriter, TraceShowsConvertedValuesBeforeClamping) {
  MidiBlock b({{0, 0.5f, 40000, -5}});
  b.file();
  EXPECT_EQ(b.run.screen(),
            "\n   0.00\t   0.50\tON\tN:   -5.00\tV:  155.03\t"
            "\n   0.50\t   0.50\tOFF\tN:   -5.00\tV:   60.00\t");
}

TEST(MidiWriter, BlocksWithoutKeyOrVelocityUseDefaults) {
  MidiBlock three({{0, 1, 0, 0}}, 3);
  EXPECT_EQ(noteTrack(three.file(), true), "on60:64@0 off60@480");
  MidiBlock four({{0, 1, 32767, 0}}, 4);
  EXPECT_EQ(noteTrack(four.file(), true), "on60:127@0 off60@480");
}

// A block without a sounding note makes a file with an empty note track, never one of no
// bytes, and says so.
TEST(MidiWriter, AllRestsOrEmptyWriteEmptyTracks) {
  const char* emptyFile =
      "4D 54 68 64 00 00 00 06 00 01 00 02 01 E0 "
      "4D 54 72 6B 00 00 00 14 00 FF 58 04 04 02 18 08 00 FF 51 03 0F 42 40 83 60 FF 2F 00 "
      "4D 54 72 6B 00 00 00 0A 00 FF 03 02 69 33 00 FF 2F 00";
  const char* warning = "\nWARNING: No note sounds: the MIDI file holds empty tracks.";
  MidiBlock rests({{0, 0, 1000, 60}, {1, -1, 1000, 60}});
  EXPECT_EQ(writeMidiBlock(rests.list, rests.settings(), rests.run->files.output, rests.run->reporter),
            kNothingWritten);
  EXPECT_EQ(hex(rests.run.output()), emptyFile);
  EXPECT_EQ(rests.list.last, nullptr);
  EXPECT_EQ(rests.run.screen(), std::string("\n\nOops i-block 3 is all rests! ") + warning);

  MidiBlock empty({});
  EXPECT_EQ(writeMidiBlock(empty.list, empty.settings(), empty.run->files.output, empty.run->reporter),
            kNothingWritten);
  EXPECT_EQ(hex(empty.run.output()), emptyFile);
  EXPECT_EQ(empty.run.screen(), warning);
}

// A gap longer than four bytes of delta time hold is split by empty text events, and the
// track's length counts them.
TEST(MidiWriter, LongGapsSplitIntoFourByteDeltas) {
  EXPECT_EQ(deltaSize(kMaxDelta), 4u);
  EXPECT_EQ(deltaSize(kMaxDelta + 1), 8u);
  EXPECT_EQ(deltaSize(2 * kMaxDelta), 11u);
  EXPECT_EQ(deltaSize(2 * kMaxDelta + 5), 15u);
  // 600,000 s is 288,000,000 ticks, past 2^28.
  MidiBlock b({{0, 1, 32767, 60}, {600000, 1, 32767, 62}});
  std::string file = b.file();
  size_t noteTrackAt = 14 + 8 + readBigEndian(file, 18, 4);
  std::string track = hex(file.substr(noteTrackAt + 8 + 6));
  EXPECT_EQ(track, "00 90 3C 7F 83 60 80 3C 40 FF FF FF 7F FF 01 00 89 AA 8C 21 90 3E 7F 83 60 80 3E 40 00 FF 2F 00");
  EXPECT_EQ(readBigEndian(file, noteTrackAt + 4, 4), file.size() - noteTrackAt - 8);
}

TEST(MidiWriter, NoteOffWithoutMemoryIsOutOfMemory) {
  MidiBlock b({{0, 1, 1000, 60}, {1, 1, 1000, 62}});
  b.list.blockUsed = b.list.blockCapacity;  // no room left in the current block
  b.list.byteLimit = b.list.bytesTaken;     // and none for another
  EXPECT_EQ(b.convert(), kOutOfMemory);
}

TEST(MidiWriter, TrackLengthOfAManyNoteTrack) {
  std::vector<Note> notes;
  for (int k = 0; k < 5000; ++k) notes.push_back({0.01f * static_cast<float>(k), 3.0f, 20000, 40.0f + k % 40});
  MidiBlock b(notes);
  std::string file = b.file();
  noteTrack(file);  // checks the length field against the bytes
  size_t noteTrackAt = 14 + 8 + readBigEndian(file, 18, 4);
  EXPECT_EQ(b.trackLength + 6 + 4, readBigEndian(file, noteTrackAt + 4, 4));  // its name, notes and end
}

}  // namespace
}  // namespace velk::output
