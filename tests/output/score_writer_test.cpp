/*
 * Runs writeScoreBlock on a run held in memory and compares the score text, the screen text and
 * the event list it leaves. In Block, setPfields fills the format tables, setFormat changes single
 * entries, build makes the event circle and write hands list and formats to the writer. That order
 * matters: setFormat indexes the tables that setPfields has filled, and build takes the size of
 * its events from the same count.
 */
#include "output/score_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/run_context.h"
#include "engine/event_list.h"
#include "source/command_table.h"
#include "support/text_run.h"

namespace velk::output {
namespace {

using engine::Event;
using engine::EventList;

// One event as the test writes it: start, duration, then p4..pN.
struct EventRow {
  float start;
  float duration;
  std::vector<float> values;
};

// A run whose score and screen are in memory, and an event list built by hand from the
// given events, linked in order and closed into a circle.
struct Block {
  Block() { run.iblock.instrument = 1; }

  // The block's p-fields p2..pN all "re" with 3 decimals, as the parser leaves them.
  void setPfields(int n) {
    pfieldCount = n;
    run.iblock.pfieldCount = n;
    // p-field p sits at index p - 2, so n p-fields need n - 1 entries: 7 gives six, for p2 to p7.
    run.iblock.outputFormat.assign(n - 1, source::kRe);
    run.iblock.decimalPlaces.assign(n - 1, 3);
    run.iblock.tableSizeIndex.assign(n - 1, 4);
  }
  // p must lie between 2 and the count given to setPfields. The digits are decimals for re and the
  // table size index for bn; left at -1, the 3 and 4 set there stay.
  void setFormat(int p, int code, int digits = -1) {
    run.iblock.outputFormat[p - 2] = code;
    if (digits >= 0 && code == source::kRe) run.iblock.decimalPlaces[p - 2] = digits;
    if (digits >= 0 && code == source::kBn) run.iblock.tableSizeIndex[p - 2] = digits;
  }

  void build(const std::vector<EventRow>& rows) {
    size_t width = static_cast<size_t>(pfieldCount > 3 ? pfieldCount - 3 : 0);
    events.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
      Event* e = newEvent(list, pfieldCount);
      e->start = rows[i].start;
      e->duration = rows[i].duration;
      for (size_t k = 0; k < rows[i].values.size() && k < width; ++k) e->values()[k] = rows[i].values[k];
      events.push_back(e);
    }
    // The modulo leads the last event back to the first: three events link to 1, 2, 0, and a
    // single one links to itself.
    for (size_t i = 0; i < events.size(); ++i) events[i]->next = events[(i + 1) % events.size()];
    list.last = events.empty() ? nullptr : events.back();
  }

  ErrorCode write() {
    ScoreBlock block{run.iblock.instrument, blockFormats(run.iblock, pfieldCount < 3 ? 3 : pfieldCount),
                     run.globals.sampleRate};
    return writeScoreBlock(list, block, run.files.output, run.reporter);
  }

  // The starts of the events left in the list, first to last.
  std::vector<float> remainingStarts() {
    std::vector<float> starts;
    if (!list.last) return starts;
    Event* e = list.last->next;
    // The end is tested after the step, because the walk starts on the very event that ends it.
    // The size bound stops a badly closed circle after one start too many, so a broken list fails
    // the comparison instead of looping forever.
    do {
      starts.push_back(e->start);
      e = e->next;
    } while (e != list.last->next && starts.size() <= events.size());
    return starts;
  }

  std::string score() { return text.output(); }
  std::string screen() { return text.screen(); }

  testing::TextRun text;
  RunContext& run = text.run();
  EventList list;
  int pfieldCount = 3;
  std::vector<Event*> events;
};

TEST(ScoreWriter, WorkedExampleLayout) {
  Block b;
  b.setPfields(7);
  b.setFormat(5, source::kIn);
  b.setFormat(6, source::kOp);
  b.setFormat(7, source::kHz);
  b.build({{0.0f, 1.0f, {60, 48, 48, 57}}});
  EXPECT_EQ(b.write(), kOk);
  // The newline comes before a statement and one more closes the block. Each field brings its own
  // trailing space.
  EXPECT_EQ(b.score(), "\ni1    0.000  1.000    60.000    48  8.000   440.00000 \n");
  EXPECT_EQ(b.screen(), "");
}

TEST(ScoreWriter, EverySpecifierAndItsDigits) {
  struct Case {
    int code;
    int digits;
    float value;
    const char* text;  // the field as written, with its trailing space
  };
  // A re field is decimals + 6 wide: 9 for 3 decimals, 6 for none, 13 for 7. With in, halves go
  // upward, so 2.5 gives 3 but -2.5 gives -2. db is 20 * log10(value), not below 0: 100 gives
  // 40.0, while 0.5 would be about -6 and gives 0.0. For op, 48 is 8.000, so 61 adds 1 for twelve
  // steps and 0.01 for the thirteenth.
  const Case cases[] = {
      {source::kRe, 3, 60.0f, "   60.000 "},
      {source::kRe, 0, 60.4f, "    60 "},
      {source::kRe, 7, 1.5f, "    1.5000000 "},
      {source::kRe, 3, 123456789.0f, "123456792.000 "},  // wider than the field: written in full
      {source::kIn, -1, 2.5f, "    3 "},
      {source::kIn, -1, -2.5f, "   -2 "},
      {source::kDb, -1, 1.0f, " 0.0 "},
      {source::kDb, -1, 100.0f, "40.0 "},
      {source::kDb, -1, 0.5f, " 0.0 "},
      {source::kDb, -1, 32767.0f, "90.3 "},
      {source::kHz, -1, 57.0f, "  440.00000 "},
      {source::kOp, -1, -1.0f, " 3.990 "},
      {source::kOp, -1, 61.0f, " 9.010 "},
      {source::kOd, -1, 54.0f, "8.50 "},
      {source::kTr, -1, 12.0f, "2.000000 "},
      {source::kBn, -1, 57.0f, "   41 "},
      {source::kBn, 0, 57.0f, "    3 "},
      {source::kXx, -1, 99.0f, ""},
  };
  for (const Case& c : cases) {
    Block b;
    b.setPfields(4);
    b.setFormat(4, c.code, c.digits);
    b.build({{0.0f, 1.0f, {c.value}}});
    EXPECT_EQ(b.write(), kOk);
    EXPECT_EQ(b.score(), std::string("\ni1    0.000  1.000 ") + c.text + "\n")
        << c.code << " " << c.digits << " " << c.value;
  }
}

TEST(ScoreWriter, StartAndDurationTakeTheirOwnDecimals) {
  struct Case {
    int d2, d3;
    int instrument;
    const char* text;
  };
  // The start is decimals + 5 wide and the duration decimals + 3, so no decimals give widths 5 and
  // 3. There a duration of 0.5 prints as 0, an exact half going to the even digit.
  const Case cases[] = {
      {0, 0, 1, "\ni1     2   1 \ni1     3   0 \n"},
      {5, 3, 23, "\ni23    2.00000  1.000 \ni23    3.00000  0.500 \n"},
      {3, 7, -4, "\ni-4    2.000  1.0000000 \ni-4    3.000  0.5000000 \n"},
  };
  for (const Case& c : cases) {
    Block b;
    b.setPfields(3);
    b.setFormat(2, source::kRe, c.d2);
    b.setFormat(3, source::kRe, c.d3);
    b.run.iblock.instrument = c.instrument;
    b.build({{2.0f, 1.0f, {}}, {3.0f, 0.5f, {}}});
    EXPECT_EQ(b.write(), kOk);
    EXPECT_EQ(b.score(), c.text);
  }
}

TEST(ScoreWriter, XxFieldLeavesNoTrace) {
  Block b;
  b.setPfields(6);
  b.setFormat(4, source::kIn);
  b.setFormat(5, source::kXx);
  b.setFormat(6, source::kIn);
  b.build({{0.0f, 1.0f, {1, 2, 3}}});
  EXPECT_EQ(b.write(), kOk);
  // The padding and trailing space of p5 go with its number, so p6 follows p4 directly.
  EXPECT_EQ(b.score(), "\ni1    0.000  1.000     1     3 \n");
}

TEST(ScoreWriter, RestsAnywhereAreUnlinkedAndNotWritten) {
  struct Case {
    const char* name;
    std::vector<float> durations;  // event i starts at i
    std::vector<float> kept;       // starts of the events written and left in the list
  };
  const float nan = std::nanf("");
  // A duration of 0 or less is a rest. Rests at the end also move the list's handle: in "last two"
  // it steps back from event 3 to event 1. NaN is kept, as it does not compare as 0 or less.
  const Case cases[] = {
      {"leading", {0, -1, 1, 1}, {2, 3}},
      {"inner", {1, 0, 0, 1}, {0, 3}},
      {"last", {1, 1, 0}, {0, 1}},
      {"last two", {1, 1, 0, -2}, {0, 1}},
      {"everywhere", {0, 1, 0, 1, 0}, {1, 3}},
      {"single sounding", {1}, {0}},
      {"not a number sounds", {nan, 0}, {0}},
      {"none", {1, 1, 1}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Block b;
    b.setPfields(3);
    std::vector<EventRow> rows;
    for (size_t i = 0; i < c.durations.size(); ++i) rows.push_back({float(i), c.durations[i], {}});
    b.build(rows);
    EXPECT_EQ(b.write(), kOk) << c.name;
    EXPECT_EQ(b.remainingStarts(), c.kept) << c.name;
    // The handle is the last kept event, and the list stays a closed circle.
    ASSERT_NE(b.list.last, nullptr) << c.name;
    EXPECT_EQ(b.list.last->start, c.kept.back()) << c.name;
    std::string expected;
    for (float start : c.kept) {
      char line[64];
      const Event& e = *b.events[static_cast<size_t>(start)];
      // Formatting the expected line here also yields the NaN text, whose spelling depends on the
      // C library.
      std::snprintf(line, sizeof line, "\ni1 %8.3f %6.3f ", double(start), double(e.duration));
      expected += line;
    }
    EXPECT_EQ(b.score(), expected + "\n") << c.name;
  }
}

TEST(ScoreWriter, AllRestsWritesNothingAndEmptiesTheList) {
  for (const std::vector<float>& durations : {std::vector<float>{0}, {0, -1, 0}}) {
    Block b;
    b.setPfields(3);
    b.run.iblock.instrument = 7;
    std::vector<EventRow> rows;
    for (size_t i = 0; i < durations.size(); ++i) rows.push_back({float(i), durations[i], {}});
    b.build(rows);
    EXPECT_EQ(b.write(), kNothingWritten);
    EXPECT_EQ(b.list.last, nullptr);
    EXPECT_EQ(b.score(), "");
    EXPECT_EQ(b.screen(), "\n\nOops i-block 7 is all rests (check p2=0 and p3 != 400+n OR 1000+n?)! ");
  }
}

TEST(ScoreWriter, EmptyListWritesNothing) {
  Block b;
  b.setPfields(3);
  // The code is the same as for a block of rests, but here the screen stays empty.
  EXPECT_EQ(b.write(), kNothingWritten);
  EXPECT_EQ(b.score(), "");
  EXPECT_EQ(b.screen(), "");
}

TEST(ScoreWriter, ManyWideStatementsArriveWhole) {
  // Enough text to pass through the writer's buffer many times, with the widest fields.
  Block b;
  b.setPfields(128);
  std::vector<EventRow> rows;
  // The 125 values are p4 to p128. Each takes 45 characters: sign, 39 digits, point, 3 decimals
  // and the space, which makes 1,125,000 for the 200 statements.
  std::vector<float> wide(125, -3.0e38f);
  for (int i = 0; i < 200; ++i) rows.push_back({float(i), 1.0f, wide});
  b.build(rows);
  EXPECT_EQ(b.write(), kOk);
  char field[64];
  std::snprintf(field, sizeof field, "%9.3f ", double(-3.0e38f));
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    char head[64];
    std::snprintf(head, sizeof head, "\ni1 %8.3f  1.000 ", double(i));
    expected += head;
    for (int k = 0; k < 125; ++k) expected += field;
  }
  EXPECT_EQ(b.score(), expected + "\n");
}

}  // namespace
}  // namespace velk::output
