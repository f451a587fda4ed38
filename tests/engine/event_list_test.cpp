/*
 * Pins down how events are appended to a list, given values, fused into simultaneous groups,
 * copied, counted and released. The list is a ring reached through list.last, so a cursor on the
 * last event stands just before the first, and the next value stored lands there. Many tests build
 * a list with appendAll, run one operation and compare dumpEventList, which writes each event as
 * fuse mark, start, duration and beat, then a bar and its values from p4 on. A TextRun supplies
 * the run state that the operations read and change.
 */
#include "engine/event_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/command_table.h"
#include "support/text_run.h"

namespace velk::engine {
namespace {

using testing::TextRun;

// Appends one event per interval; a negative "fused" flag marks the intervals given after a
// fuse mark.
struct Interval {
  float seconds;
  bool fused = false;
};

void appendAll(BlockRun& run, EventList& list, int n, float start,
               const std::vector<Interval>& intervals) {
  float beat = 0;
  for (const Interval& i : intervals) {
    int32_t fuse = i.fused ? 1 : 0;
    // The append uses up the fuse mark and sets it back to 0. The start passed in counts only for
    // the first event of the list; later starts follow from the events before them.
    ASSERT_EQ(appendEvent(run, list, n, fuse, i.seconds, start, beat), kOk);
    EXPECT_EQ(fuse, 0);
    // Fused intervals add to this sum as well, so the event after {1}, {2, true} gets beat 3
    // although it starts at second 2.
    beat += i.seconds < 0 ? -i.seconds : i.seconds;
  }
}

TEST(EventListTest, AppendSetsStartsFromTheAdvance) {
  struct Case {
    const char* name;
    float start;
    std::vector<Interval> intervals;
    const char* dump;
  };
  // In the fused case the second event takes start 0 and beat 0 from the event it joins, though
  // beat 1 is passed for it. The third starts at the longer of 1 and 2.
  const Case cases[] = {
      {"plain", 2, {{0.5f}, {1}, {1}}, "0 2 0.5 0; 0 2.5 1 0.5; 0 3.5 1 1.5"},
      {"fused group moves on by its longest interval",
       0, {{1}, {2, true}, {1}}, "0 0 1 0; 1 0 2 0; 0 2 1 3"},
      {"rest moves time on by its magnitude", 0, {{-1}, {1}}, "0 0 -1 0; 0 1 1 1"},
  };
  for (const Case& c : cases) {
    TextRun fixture;
    EventList list;
    appendAll(fixture.run().engine, list, 3, c.start, c.intervals);
    EXPECT_EQ(dumpEventList(list, 3), c.dump) << c.name;
    EXPECT_TRUE(fixture.run().iblock.hasData);
  }
}

TEST(EventListTest, DurationCodes) {
  struct Case {
    float code;
    float factor;
    float expected;
    bool warns;
  };
  // The results build on the 2 second interval appended below: 0.5 gives half of it, 200.25 gives
  // 2 + 0.25, 300.5 gives 2 - 0.5, 402 gives 2 / 2, and 1003 gives 3. The factor multiplies the
  // result, so 1003 with factor 2 gives 6. Only 303 warns, because 2 - 3 falls below 0; a negative
  // code gives a negative duration without a warning.
  const Case cases[] = {
      {0.5f, 1, 1, false},     {200.25f, 1, 2.25f, false}, {300.5f, 1, 1.5f, false},
      {303, 1, -1, true},      {402, 1, 1, false},         {1003, 1, 3, false},
      {-0.5f, 1, -1, false},   {-1002, 1, -2, false},      {0.5f, 2, 2, false},
      {1003, 2, 6, false},
  };
  for (const Case& c : cases) {
    TextRun fixture;
    BlockRun& run = fixture.run().engine;
    run.tempo.currentTempo = 120;
    run.iblock.pfFactor = c.factor;
    EventList list;
    appendAll(run, list, 3, 0, {{2}});
    Event* cursor = list.last;
    EXPECT_EQ(applyDurationCode(run, cursor, c.code), kOk);
    // The cursor moves on before the code is applied, and in a ring of one event that leads back
    // to the same event.
    EXPECT_EQ(cursor, list.last);
    EXPECT_FLOAT_EQ(list.last->duration, c.expected) << c.code;
    std::string screen = fixture.screen();
    EXPECT_EQ(screen.find("P3 Duration < 0!") != std::string::npos, c.warns) << c.code;
  }
}

TEST(EventListTest, StoreValueFillsInOrderAndInsertsFusedCopies) {
  TextRun fixture;
  BlockRun& run = fixture.run().engine;
  // Each stored value is multiplied by this factor, so 10 appears as 20 in the dump.
  run.iblock.pfFactor = 2;
  EventList list;
  appendAll(run, list, 5, 0, {{1}, {1}, {1}});
  Event* cursor = list.last;
  Event* current = list.last;
  int32_t fuse = 0;
  ASSERT_EQ(storeValue(run, cursor, list, 4, 5, fuse, current, 10), kOk);
  Event* first = current;
  // With the mark set, the value goes into a new copy of the event under the cursor, placed right
  // after it with the same start, duration and beat, and the following event stays free for the
  // next value.
  fuse = 1;
  ASSERT_EQ(storeValue(run, cursor, list, 4, 5, fuse, current, 11), kOk);
  EXPECT_EQ(fuse, 0);
  EXPECT_EQ(current, first) << "a fused copy keeps the group's first event current";
  ASSERT_EQ(storeValue(run, cursor, list, 4, 5, fuse, current, 12), kOk);
  ASSERT_EQ(storeValue(run, cursor, list, 4, 5, fuse, current, 13), kOk);
  fuse = 1;
  ASSERT_EQ(storeValue(run, cursor, list, 4, 5, fuse, current, 14), kOk);
  EXPECT_EQ(cursor, list.last) << "a copy of the last event becomes the last";
  EXPECT_EQ(dumpEventList(list, 5),
            "0 0 1 0 | 20 0; 1 0 1 0 | 22 0; 0 1 1 1 | 24 0; 0 2 1 2 | 26 0; 1 2 1 2 | 28 0");
}

TEST(EventListTest, CopyEventGroupRepeatsTheGroup) {
  TextRun fixture;
  BlockRun& run = fixture.run().engine;
  EventList list;
  appendAll(run, list, 4, 0, {{1}, {1}, {1}});
  Event* cursor = list.last;
  Event* current = list.last;
  int32_t fuse = 0;
  ASSERT_EQ(storeValue(run, cursor, list, 4, 4, fuse, current, 48), kOk);
  fuse = 1;
  // The group to repeat is now the first event with 48 and its fused copy with 52; current stands
  // on its head and cursor on its end.
  ASSERT_EQ(storeValue(run, cursor, list, 4, 4, fuse, current, 52), kOk);
  uint64_t added = 0;
  // Onto the second event, with a copy for the fused follower.
  ASSERT_EQ(copyEventGroup(run, list, cursor, current, 4, 4, added), kOk);
  EXPECT_EQ(added, 1u);
  ASSERT_EQ(copyEventGroup(run, list, cursor, current, 4, 4, added), kOk);
  EXPECT_EQ(dumpEventList(list, 4),
            "0 0 1 0 | 48; 1 0 1 0 | 52; 0 1 1 1 | 48; 1 1 1 1 | 52; 0 2 1 2 | 48; 1 2 1 2 | 52");
  // Past the last event a new one is appended after it, from the source's length.
  ASSERT_EQ(copyEventGroup(run, list, cursor, current, 4, 4, added), kOk);
  EXPECT_EQ(dumpEventList(list, 4).substr(dumpEventList(list, 4).rfind(';') + 2), "1 3 1 0 | 52");
}

TEST(EventListTest, CopyEventGroupAfterTheLastUsesTheSourceMagnitude) {
  TextRun fixture;
  BlockRun& run = fixture.run().engine;
  EventList list;
  appendAll(run, list, 4, 0, {{-0.5f}, {3.25f}});
  // Moving the last event to 3.75 tells the possible sources of the new start apart: 3.75 + 0.5,
  // the source's magnitude, gives 4.25, while the last event's own length would give 7.
  list.last->start = 3.75f;
  Event* source = firstEvent(list);
  source->values()[0] = 7;
  Event* cursor = list.last;
  uint64_t added = 9;
  ASSERT_EQ(copyEventGroup(run, list, cursor, source, 4, 4, added), kOk);
  // The count is overwritten, not added to, and leaves out the event appended past the end.
  EXPECT_EQ(added, 0u);
  EXPECT_EQ(cursor, list.last);
  EXPECT_EQ(dumpEventList(list, 4), "0 0 -0.5 0 | 7; 0 3.75 3.25 0.5 | 0; 0 4.25 0.5 0 | 7");
}

TEST(EventListTest, LimitReachedByEventsOrBeats) {
  TextRun fixture;
  IBlockState& state = fixture.run().iblock;
  state.eventCount = 4;
  state.filledCount = 3;
  EXPECT_FALSE(limitReached(fixture.run().engine));
  state.filledCount = 4;
  EXPECT_TRUE(limitReached(fixture.run().engine));
  // Without an event count the beats decide: the block is full at 8 + 4 = 12, and the 4 filled
  // events no longer matter.
  state.eventCount = 0;
  state.startBeat = 8;
  state.blockLength = 4;
  state.currentBeat = 11.5f;
  EXPECT_FALSE(limitReached(fixture.run().engine));
  state.currentBeat = 12;
  EXPECT_TRUE(limitReached(fixture.run().engine));
}

TEST(EventListTest, CountEventsInSpan) {
  TextRun fixture;
  EventList list;
  appendAll(fixture.run().engine, list, 3, 0, {{1}, {1}, {1}, {1}});
  struct Case {
    float span;
    uint64_t count;
    float lastBeat;
  };
  // The events lie on beats 0 to 3 and the end of the span is included: span 2 takes beats 0, 1
  // and 2, and span 0 still takes the first event. A span past the end stops at the last event
  // instead of going round the ring.
  for (const Case& c : {Case{2, 3, 2}, Case{100, 4, 3}, Case{0, 1, 0}}) {
    float firstBeat = -1, lastBeat = -1;
    EXPECT_EQ(countEventsInSpan(firstBeat, lastBeat, list.last, list, c.span), c.count);
    EXPECT_EQ(firstBeat, 0);
    EXPECT_EQ(lastBeat, c.lastBeat);
  }
  EventList empty;
  float firstBeat = -1, lastBeat = -1;
  EXPECT_EQ(countEventsInSpan(firstBeat, lastBeat, nullptr, empty, 2), 0u);
  // With no events the beats passed in are left untouched.
  EXPECT_EQ(firstBeat, -1);
}

TEST(EventListTest, BlockTotals) {
  TextRun fixture;
  EventList list;
  appendAll(fixture.run().engine, list, 3, 0, {{1}, {1}, {1}});
  Event* e = firstEvent(list);
  // The second event now sounds from 1 to 4 and the third only from 2 to 2.5, so the end must come
  // from the latest ending event, not from the last one in the list.
  e->next->duration = 3;
  e->next->next->duration = 0.5f;
  double secs = 0, beats = 0, end = 0;
  uint64_t count = 0;
  blockTotals(list, secs, beats, end, count);
  EXPECT_EQ(count, 3u);
  EXPECT_DOUBLE_EQ(end, 4);
  EXPECT_DOUBLE_EQ(secs, 4);
  EXPECT_DOUBLE_EQ(beats, 2);
  releaseEventList(list);
  blockTotals(list, secs, beats, end, count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(dumpEventList(list, 3), "");
}

TEST(EventListTest, RoundSemitoneOnlyForPitchInput) {
  struct Case {
    int mode;
    bool quarterTones;
    float v;
    float expected;
  };
  // Halves go up, so 60.5 becomes 61. Quarter tones switch the rounding off, since 60.5 is then a
  // pitch of its own.
  const Case cases[] = {
      {source::kNo, false, 60.5f, 61}, {source::kNo, false, 60.4f, 60},
      {source::kOp, false, 59.5f, 60}, {source::kNo, true, 60.5f, 60.5f},
      {source::kRe, false, 60.5f, 60.5f},
  };
  for (const Case& c : cases) {
    TextRun fixture;
    fixture.run().iblock.inputMode = c.mode;
    fixture.run().iblock.quarterTones = c.quarterTones;
    EXPECT_EQ(roundSemitone(fixture.run().engine, c.v), c.expected) << c.mode << " " << c.v;
  }
}

TEST(EventListTest, ClearFuseMarks) {
  TextRun fixture;
  EventList list;
  appendAll(fixture.run().engine, list, 3, 0, {{1}, {1, true}, {1, true}});
  // Only the marks go: the three events keep their common start and beat.
  clearFuseMarks(list);
  EXPECT_EQ(dumpEventList(list, 3), "0 0 1 0; 0 0 1 0; 0 0 1 0");
}

TEST(EventListTest, LoopEntries) {
  LoopList loop;
  EXPECT_FALSE(repeatLoopGroup(loop)) << "nothing to repeat yet";
  EXPECT_FALSE(appendLoopEntry(loop, 1, 5)) << "a fused value cannot open the record";
  EXPECT_TRUE(loop.entries.empty());
  ASSERT_TRUE(appendLoopEntry(loop, 0, 1));
  ASSERT_TRUE(appendLoopEntry(loop, 0, 2));
  ASSERT_TRUE(appendLoopEntry(loop, 1, 3));
  ASSERT_TRUE(repeatLoopGroup(loop));
  std::string recorded;
  for (const LoopEntry& e : loop.entries)
    recorded += std::to_string(static_cast<int>(e.value)) + (e.mark ? "f " : " ");
  // One repeat adds the last group, 2 with its fused 3, and not the 1 before it.
  EXPECT_EQ(recorded, "1 2 3f 2 3f ");
  releaseLoopList(loop);
  EXPECT_TRUE(loop.entries.empty());
}

TEST(EventListTest, OutOfMemoryChangesNothing) {
  TextRun fixture;
  EventList list;
  appendAll(fixture.run().engine, list, 4, 0, {{1}});
  list.byteLimit = list.bytesTaken;  // no further block may be had
  int32_t fuse = 0;
  ErrorCode appended = kOk;
  // Memory is taken in blocks that hold several events, so appends may still succeed until the
  // current block is full.
  for (int i = 0; i < 1000 && appended == kOk; ++i)
    appended = appendEvent(fixture.run().engine, list, 4, fuse, 1, 0, 0);
  EXPECT_EQ(appended, kOutOfMemory);
  Event* cursor = list.last;
  Event* current = list.last;
  fuse = 1;
  // Taken after the failed append, so that the comparison below shows the effect of the failed
  // copy alone.
  std::string before = dumpEventList(list, 4);
  EXPECT_EQ(storeValue(fixture.run().engine, cursor, list, 4, 4, fuse, current, 3), kOutOfMemory);
  EXPECT_EQ(dumpEventList(list, 4), before);
}

TEST(EventListTest, TheBudgetIsHalfTheMemoryUpTo4GiB) {
  constexpr uint64_t kGiB = uint64_t(1) << 30;
  const struct {
    uint64_t physical;
    size_t budget;
  } cases[] = {
      {0, kMaxEventBytes},  // unknown
      {1, 0},
      {2 * kGiB + 1, kGiB},
      {8 * kGiB - 2, 4 * kGiB - 1},
      {8 * kGiB, kMaxEventBytes},
      {1024 * kGiB, kMaxEventBytes},
  };
  for (const auto& c : cases) EXPECT_EQ(eventBudgetFor(c.physical), c.budget) << c.physical;
  EXPECT_GT(eventBudgetBytes(), 0u);
  EXPECT_LE(eventBudgetBytes(), kMaxEventBytes);
}

TEST(EventListTest, EventsAreSmallAndLinear) {
  TextRun fixture;
  EventList list;
  const int n = 1000000;
  int32_t fuse = 0;
  for (int i = 0; i < n; ++i) ASSERT_EQ(appendEvent(fixture.run().engine, list, 5, fuse, 1, 0, 0), kOk);
  // The average counts whole blocks, with any unused room in them, for events of two values each
  // (p4 and p5).
  EXPECT_LT(static_cast<double>(list.bytesTaken) / n, 42.0);
  // Inserting fused copies in the middle takes constant time per copy.
  Event* cursor = firstEvent(list);
  Event* current = cursor;
  for (int i = 0; i < n; ++i) {
    // The mark has to be set again each time, because storeValue clears it once the copy is made.
    fuse = 1;
    ASSERT_EQ(storeValue(fixture.run().engine, cursor, list, 4, 5, fuse, current, 1), kOk);
  }
  releaseEventList(list);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.bytesTaken, 0u);
}

}  // namespace
}  // namespace velk::engine
