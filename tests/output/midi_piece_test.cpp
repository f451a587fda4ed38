#include "output/midi_piece.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "engine/event_list.h"
#include "output/midi_test_notes.h"
#include "output/midi_writer.h"
#include "support/text_run.h"

namespace velk::output {
namespace {

using midi_test::fillList;
using midi_test::hex;
using midi_test::Note;
using midi_test::readBigEndian;
using midi_test::readVarLen;

// One i-block of the piece: its instrument, its notes and its p-field count.
struct Block {
  int instrument;
  std::vector<Note> notes;
  // fillList stores p4 only from a count of 4 and p5 only from 5, so with fewer the amplitude or
  // key in `notes` never reaches the list.
  int pfieldCount = 5;
};

// A run that adds blocks to its piece as the driver does with -M, and writes the file.
struct PieceRun {
  ErrorCode add(const Block& b) {
    engine::releaseEventList(run->events);
    fillList(run->events, b.notes, b.pfieldCount);
    return addBlockToPiece(run->piece, run->events, {1, b.instrument, b.pfieldCount, 0}, run->reporter);
  }
  std::string file(const std::vector<Block>& blocks) {
    for (const Block& b : blocks) EXPECT_LE(add(b), kOk) << "instrument " << b.instrument;
    status = writeMidiPiece(run->piece, {}, run->tempo, run->files.output, run->reporter);
    return run.output();
  }
  testing::TextRun run;
  ErrorCode status = kSelfReported;  // until written
};

// The cast keeps bytes from 0x80 up positive: where char is signed, 0xFF would otherwise read as
// -1 and match no status. at() throws past the end instead of reading stray memory.
unsigned char byteAt(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes.at(at)); }

// The tracks of a MIDI file, one string each: its name ("name:" and a space, when it has
// one), then "on<channel>.<key>:<velocity>@<tick>" and "off<channel>.<key>@<tick>" (channel
// counted from 1, `velocities` false leaves ":<velocity>" out and `channels` false the
// channel), other meta events as "meta<type>@<tick>", and "end@<tick>". Checks the header and
// that every length field equals the bytes that follow.
std::vector<std::string> tracksOf(const std::string& file, bool velocities = true, bool channels = true) {
  std::vector<std::string> tracks;
  if (file.size() < 14) {
    ADD_FAILURE() << "no header in " << file.size() << " bytes";
    return tracks;
  }
  EXPECT_EQ(hex(file.substr(0, 10)), "4D 54 68 64 00 00 00 06 00 01");
  // 480 ticks make a quarter note, and the conductor track sets a quarter to 0F 42 40 = 1000000
  // microseconds, so 480 ticks are one second throughout these tests.
  EXPECT_EQ(readBigEndian(file, 12, 2), 480u);
  uint32_t trackCount = readBigEndian(file, 10, 2);
  size_t at = 14;
  for (uint32_t t = 0; t < trackCount; ++t) {
    EXPECT_EQ(file.substr(at, 4), "MTrk");
    // The 8 bytes are the "MTrk" tag and the length field, which does not count them.
    size_t end = at + 8 + readBigEndian(file, at + 4, 4);
    at += 8;
    std::string text;
    uint64_t tick = 0;
    auto add = [&](const std::string& item) { text += (text.empty() ? "" : " ") + item; };
    while (at < end) {
      // The file stores the time since the previous event; the sum gives absolute ticks.
      tick += readVarLen(file, at);
      unsigned char status = byteAt(file, at);
      std::string when = "@" + std::to_string(tick);
      if (status == 0xFF) {
        unsigned char type = byteAt(file, at + 1);
        at += 2;
        uint64_t length = readVarLen(file, at);
        std::string data = file.substr(at, length);
        at += length;
        if (type == 0x03) add(data + ":");
        else if (type == 0x2F) add("end" + when);
        else add("meta" + std::to_string(type) + when);
        continue;
      }
      unsigned char key = byteAt(file, at + 1), data = byteAt(file, at + 2);
      at += 3;
      std::string channel = channels ? std::to_string((status & 0x0F) + 1) + "." : "";
      // Each channel event must carry its own status byte and each note-off the release velocity
      // 0x40; anything else becomes a "bad" item, which then fails the caller's comparison.
      if ((status & 0xF0) == 0x90)
        add("on" + channel + std::to_string(key) + (velocities ? ":" + std::to_string(data) : "") + when);
      else if ((status & 0xF0) == 0x80 && data == 0x40)
        add("off" + channel + std::to_string(key) + when);
      else
        add("bad" + std::to_string(status));
    }
    // An event reaching past the stated length leaves `at` beyond `end`, so a length field that is
    // too short shows up here.
    EXPECT_EQ(at, end) << "track " << t;
    tracks.push_back(text);
  }
  EXPECT_EQ(at, file.size());
  return tracks;
}

TEST(MidiPiece, VelocityFollowsTheLevelInDecibels) {
  struct Case {
    float amplitude;
    int velocity;
  };
  // The rows fit 127 + 2.1 * dBFS, rounded and held within 1..127: at -40 dBFS that is 127 - 84 =
  // 43, and at -60 it is 127 - 126 = 1.
  const Case cases[] = {
      {32767, 127},                 // 0 dBFS
      {3276.7f, 85},                // -20 dBFS: 127 - 42
      {1036.2f, 64},                // -30 dBFS
      {327.67f, 43},                // -40 dBFS
      {32.767f, 1},                 // -60 dBFS
      {794, 59},                    // 58 dB with db input, heard under -m as velocity 3
      {3162, 84},                   // 70 dB, under -m 12
      {9999, 105},                  // 80 dB
      {31622, 126},                 // 90 dB
      {16384, 114},                 // -6 dBFS
      {40000, 127},                 // above full scale
      {10, 1},                      // below -60 dBFS
      {0, 1}, {-100, 1}, {NAN, 1},  // every note sounds: a velocity of 0 would end it
      {INFINITY, 127},
  };
  for (const Case& c : cases) EXPECT_EQ(velocityForLevel(c.amplitude), c.velocity) << c.amplitude;
}

TEST(MidiPiece, SmallPieceByteForByte) {
  PieceRun p;
  // The second note starts at 0.5 s, tick 240, written as 81 70 (1 * 128 + 112). Its level of -20
  // dBFS gives velocity 85, hex 55.
  std::string file = p.file({{1, {{0, 1, 32767, 60}}}, {10, {{0.5f, 0.5f, 3276.7f, 36}}}});
  EXPECT_EQ(p.status, kOk);
  EXPECT_EQ(hex(file),
            "4D 54 68 64 00 00 00 06 00 01 00 03 01 E0 "
            // the conductor track of -m, ending a second after the last note-off (960)
            "4D 54 72 6B 00 00 00 14 00 FF 58 04 04 02 18 08 00 FF 51 03 0F 42 40 87 40 FF 2F 00 "
            // "i1" on channel 1, ending at its note-off
            "4D 54 72 6B 00 00 00 13 00 FF 03 02 69 31 00 90 3C 7F 83 60 80 3C 40 00 FF 2F 00 "
            // "i10" on channel 10
            "4D 54 72 6B 00 00 00 15 00 FF 03 03 69 31 30 81 70 99 24 55 81 70 89 24 40 00 FF 2F 00");
  EXPECT_EQ(p.run.screen(), "");  // no per-note trace
}

TEST(MidiPiece, TracksInOrderOfFirstAppearanceOnTheirChannels) {
  PieceRun p;
  std::vector<std::string> tracks = tracksOf(p.file({
      {3, {{0, 1, 32767, 60}}},
      {1, {{0, 1, 32767, 61}}},
      {17, {{0, 1, 32767, 62}}},
      {3, {{1, 1, 32767, 63}}},  // joins the first track
      {0, {{0, 1, 32767, 64}}},
      {16, {{0, 1, 32767, 65}}},
      {32767, {{0, 1, 32767, 66}}},
  }), false);
  // Channels repeat every 16 instruments: 17 shares channel 1 with instrument 1, 0 falls on 16
  // with instrument 16, and 32767 gives 32766 % 16 + 1 = 15. The conductor track ends at 960 + 480
  // = 1440, a second after the latest note-off.
  const std::vector<std::string> expected = {
      "meta88@0 meta81@0 end@1440",
      "i3: on3.60@0 on3.63@480 off3.60@480 off3.63@960 end@960",
      "i1: on1.61@0 off1.61@480 end@480",
      "i17: on1.62@0 off1.62@480 end@480",
      "i0: on16.64@0 off16.64@480 end@480",
      "i16: on16.65@0 off16.65@480 end@480",
      "i32767: on15.66@0 off15.66@480 end@480",
  };
  EXPECT_EQ(tracks, expected);
}

TEST(MidiPiece, BlocksOfOneInstrumentMergeInTime) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    const char* track;  // of instrument 1, keys and ticks
  };
  const Case cases[] = {
      {"a later block earlier in time", {{1, {{2, 1, 100, 60}}}, {1, {{0, 1, 100, 62}}}},
       "i1: on62@0 off62@480 on60@960 off60@1440 end@1440"},
      {"overlapping blocks", {{1, {{0, 2, 100, 60}, {2, 2, 100, 61}}}, {1, {{1, 2, 100, 62}}}},
       "i1: on60@0 on62@480 on61@960 off60@960 off62@1440 off61@1920 end@1920"},
      {"equal starts keep the order of the blocks", {{1, {{0, 1, 100, 60}}}, {1, {{0, 1, 100, 64}}}},
       "i1: on60@0 on64@0 off60@480 off64@480 end@480"},
      {"a note-on at another block's note end comes first", {{1, {{0, 1, 100, 60}}}, {1, {{1, 1, 100, 62}}}},
       "i1: on60@0 on62@480 off60@480 off62@960 end@960"},
      {"rests dropped, another instrument between",
       {{1, {{0, 0, 100, 50}, {0.5f, 1, 100, 60}, {2, -1, 100, 51}}}, {2, {{0, 1, 100, 70}}}, {1, {{3, 1, 100, 62}}}},
       "i1: on60@240 off60@720 on62@1440 off62@1920 end@1920"},
      {"the track ends at its latest note-off, not its last note's", {{1, {{0, 10, 100, 60}, {1, 1, 100, 62}}}},
       "i1: on60@0 on62@480 off62@960 off60@4800 end@4800"},
  };
  for (const Case& c : cases) {
    // A fresh run for each case, as a piece keeps the blocks of earlier calls.
    PieceRun p;
    std::vector<std::string> tracks = tracksOf(p.file(c.blocks), false, false);
    ASSERT_GE(tracks.size(), 2u) << c.name;
    EXPECT_EQ(tracks[1], c.track) << c.name;
  }
}

// The note events of a track, names and meta events left out.
std::string notesOnly(const std::string& track) {
  // Keeps the items that begin with "on" or "off", which drops the name "i1:", the "meta" items
  // and "end".
  std::string notes;
  size_t at = 0;
  while (at < track.size()) {
    size_t space = track.find(' ', at);
    std::string item = track.substr(at, space == std::string::npos ? std::string::npos : space - at);
    if (item.rfind("on", 0) == 0 || item.rfind("off", 0) == 0) notes += (notes.empty() ? "" : " ") + item;
    if (space == std::string::npos) break;
    at = space + 1;
  }
  return notes;
}

TEST(MidiPiece, OneBlockGivesTheOrderOfMinusM) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Note> notes = midi_test::randomNotes(random, 32767);
    PieceRun piece;
    std::vector<std::string> whole = tracksOf(piece.file({{1, notes}}), false, false);

    testing::TextRun single;
    fillList(single->events, notes, 5);
    uint64_t length = 0;
    ASSERT_EQ(convertToMidiEvents(single->events, {1, 1, 5, 0}, single->reporter, length), kOk);
    platform::Stream& out = single->files.output;
    writeMidiHeader(out, 2);
    writeConductorTrack(out, 0);
    writeNoteTrack(out, single->events, 5, length, 1, 0);
    std::vector<std::string> first = tracksOf(single.output(), false, false);

    ASSERT_EQ(whole.size(), 2u);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(notesOnly(whole[1]), notesOnly(first[1])) << "round " << round;
  }
}

// A key outside 0..127 has no place in the file: its notes are left out, and one warning
// per block names the first such key and counts them.
TEST(MidiPiece, KeysOutsideTheMidiRangeAreLeftOutWithAWarning) {
  struct Case {
    Block block;
    const char* track;
    const char* screen;
  };
  const Case cases[] = {
      {{1, {{0, 1, 32767, 60.9f}}}, "i1: on1.60:127@0 off1.60@480 end@480", ""},
      {{1, {{0, 1, 32767, 127.5f}}}, "i1: on1.127:127@0 off1.127@480 end@480", ""},
      {{1, {{0, 1, 32767, 0}, {1, 1, 32767, 200}, {2, 1, 32767, 440}}},
       "i1: on1.0:127@0 off1.0@480 end@480",
       "\nWARNING: i-block #1 (i1): MIDI key 200 is outside 0..127: 2 of its notes left out of the MIDI file."},
      {{1, {{0, 1, 32767, -5}}}, "i1: end@0",
       "\nWARNING: i-block #1 (i1): MIDI key -5 is outside 0..127: 1 of its notes left out of the MIDI file."
       "\nWARNING: No note sounds: the MIDI file holds empty tracks."},
      {{1, {{0, 1, 32767, 128}}}, "i1: end@0",
       "\nWARNING: i-block #1 (i1): MIDI key 128 is outside 0..127: 1 of its notes left out of the MIDI file."
       "\nWARNING: No note sounds: the MIDI file holds empty tracks."},
      {{1, {{0, 1, 32767, NAN}}}, "i1: end@0",
       "\nWARNING: i-block #1 (i1): MIDI key nan is outside 0..127: 1 of its notes left out of the MIDI file."
       "\nWARNING: No note sounds: the MIDI file holds empty tracks."},
      {{1, {{0, 1, 0, 0}}, 3}, "i1: on1.60:64@0 off1.60@480 end@480", ""},
      {{1, {{0, 1, 3276.7f, 0}}, 4}, "i1: on1.60:85@0 off1.60@480 end@480", ""},
  };
  for (const Case& c : cases) {
    PieceRun p;
    std::vector<std::string> tracks = tracksOf(p.file({c.block}));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1], c.track);
    EXPECT_EQ(p.run.screen(), c.screen);
  }
}

TEST(MidiPiece, NothingSoundingWritesEmptyTracks) {
  PieceRun empty;
  EXPECT_EQ(empty.add({1, {}}), kNothingWritten);
  EXPECT_EQ(empty.run.screen(), "");

  PieceRun rests;
  EXPECT_EQ(rests.add({3, {{0, 0, 1000, 60}, {1, -1, 1000, 60}}}), kNothingWritten);
  EXPECT_EQ(rests.run.screen(), "\n\nOops i-block 3 is all rests! ");
  // The file still is one: the conductor track alone, and a warning.
  EXPECT_EQ(tracksOf(rests.file({})), std::vector<std::string>{"meta88@0 meta81@0 end@480"});
  EXPECT_EQ(rests.status, kOk);
  EXPECT_TRUE(rests.run->piece.tracks.empty());
  EXPECT_EQ(rests.run.screen(), "\n\nOops i-block 3 is all rests! \nWARNING: No note sounds: the MIDI file holds empty tracks.");
}

TEST(MidiPiece, BlockBeyondTheMemoryLimitIsOutOfMemory) {
  PieceRun p;
  // Room for three notes: the first block takes two, so the second, which needs two more, is
  // refused as a whole.
  p.run->piece.byteLimit = 3 * sizeof(PieceNote);
  EXPECT_EQ(p.add({1, {{0, 1, 100, 60}, {1, 1, 100, 62}}}), kOk);
  EXPECT_EQ(p.add({2, {{0, 1, 100, 60}, {1, 1, 100, 62}}}), kOutOfMemory);
  EXPECT_EQ(p.run->piece.noteCount, 2u);
  EXPECT_EQ(p.run->piece.tracks.size(), 1u);  // the refused block left no track behind
  // One more note fills the limit exactly, so the refused block has used up none of the room.
  EXPECT_EQ(p.add({1, {{2, 1, 100, 64}}}), kOk);
}

}  // namespace
}  // namespace velk::output
