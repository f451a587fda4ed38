#include "engine/generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/event_list.h"
#include "iblock/iblock.h"
#include "support/text_run.h"

namespace velk::engine {
namespace {

using testing::TextRun;

struct Block {
  int code;
  std::string dump;    // the events, as dumpEventList gives them
  std::string screen;
  std::string out;     // what went to the standard output
  std::vector<float> p4;  // p4 of every event, in order
  uint64_t eventCount;
};

// Parses the first i-block of `text` as the driver does, at a constant `tempo`.
Block parse(const std::string& text, float tempo = 60, bool silent = false) {
  TextRun fixture(text);
  RunContext& run = fixture.run();
  run.reporter.silent = silent;
  run.tempo.segments[0].Stempo = run.tempo.segments[0].Etempo = tempo;
  fixture.readNextLine();
  Block b;
  b.code = iblock::parseIBlock(run.parser);
  b.dump = dumpEventList(run.events, run.iblock.pfieldCount);
  b.screen = fixture.screen();
  b.out = fixture.standardOutput();
  if (run.iblock.pfieldCount >= 4 && run.events.last) {
    const Event* e = firstEvent(run.events);
    do {
      b.p4.push_back(e->values()[0]);
      e = e->next;
    } while (e != firstEvent(run.events));
  }
  b.eventCount = run.iblock.eventCount;
  return b;
}

// Blocks whose values do not depend on the random numbers: the dump of the events.
TEST(Generators, DeterministicBlocks) {
  struct Case {
    const char* input;
    const char* dump;
  };
  const Case cases[] = {
      // P2 by events and by beats; a span in beats ends once its beats are made
      {"i1=3 0 -4 {p2 ho(-4 .5) p3 1}", "0 0 0.5 0; 0 0.5 0.5 0.5; 0 1 0.5 1; 0 1.5 0.5 1.5"},
      {"i1=3 0 8 {p2 ho(4 1) 2 p3 1}", "0 0 1 0; 0 1 1 1; 0 2 1 2; 0 3 1 3; 0 4 2 4; 0 6 2 6"},
      {"i1=3 0 8 {p2 ho(4 1.5) 3.5 p3 1}", "0 0 1.5 0; 0 1.5 1.5 1.5; 0 3 1.5 3; 0 4.5 3.5 4.5"},
      // P2 T: the whole block; a span of 0 makes nothing
      {"i1=3 0 3 {p2 ho(0 5) ho(T 1) p3 1}", "0 0 1 0; 0 1 1 1; 0 2 1 2"},
      {"i1=3 0 -2 {p2 ra(T 1 [.5]) p3 1}", "0 0 0.5 0; 0 0.5 0.5 0.5"},
      // equal bounds: every distribution gives the bound
      {"i1=4 0 -7 {p2 1 p3 1 p4 ra(-1 1 [f 3]) ra(-1 1 [l 3]) ra(-1 1 [h 3]) ra(-1 1 [t 3]) "
       "ra(-1 1 [g 3]) ra(-1 1 [x 3]) ra(-1 1 [b 3])}",
       "0 0 1 0 | 3; 0 1 1 1 | 3; 0 2 1 2 | 3; 0 3 1 3 | 3; 0 4 1 4 | 3; 0 5 1 5 | 3; 0 6 1 6 | 3"},
      // mo along each curve from 0 to 8 over five events
      {"i1=4 0 -5 {p2 1 p3 1 p4 mo(-5 1 f 0 8)}",
       "0 0 1 0 | 0; 0 1 1 1 | 2; 0 2 1 2 | 4; 0 3 1 3 | 6; 0 4 1 4 | 8"},
      {"i1=4 0 -5 {p2 1 p3 1 p4 mo(-5 1 e 0 16)}",
       "0 0 1 0 | 0; 0 1 1 1 | 1; 0 2 1 2 | 4; 0 3 1 3 | 9; 0 4 1 4 | 16"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 mo(-3 1 l 0 8)}", "0 0 1 0 | 0; 0 1 1 1 | 5.6569; 0 2 1 2 | 8"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 mo(-3 1 v3 0 8)}", "0 0 1 0 | 0; 0 1 1 1 | 1; 0 2 1 2 | 8"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 mo(-3 1 s 0 8)}", "0 0 1 0 | 0; 0 1 1 1 | 5.6569; 0 2 1 2 | 8"},
      {"i1=4 0 -3 {p2 1 p3 1 p4 mo(-3 1 c 0 8)}", "0 0 1 0 | 0; 0 1 1 1 | 2.3431; 0 2 1 2 | 8"},
      // P3 durations by mo; P2 intervals by mo along the beats made
      {"i1=3 0 -3 {p2 1 p3 mo(-3 1 f 1 3)}", "0 0 1 0; 0 1 2 1; 0 2 3 2"},
      {"i1=3 0 -3 {p2 mo(-3 1 f 1 3) p3 1}", "0 0 1 0; 0 1 2 1; 0 3 3 3"},
      {"i1=3 0 4 {p2 mo(4 1 f 1 2) p3 1}",
       "0 0 1 0; 0 1 1.25 1; 0 2.25 1.5625 2.25; 0 3.8125 1.9531 3.8125"},
      // a beat-related curve in P2 is its plain curve: .5 then .5 + elapsed / 4
      {"i1=3 0 4 {p2 mo(4 1 f* .5 1.5) p3 1}",
       "0 0 0.5 0; 0 0.5 0.625 0.5; 0 1.125 0.7812 1.125; 0 1.9062 0.9766 1.9062; "
       "0 2.8828 1.2207 2.8828"},
      // zero intervals in a block of events: simultaneous events until the block is full
      {"i1=3 0 -3 {p2 ho(4 0) p3 1}", "0 0 0 0; 0 0 0 0; 0 0 0 0"},
      // a span of 0 in p4 covers the next event and the events fused to it
      {"i1=4 0 -3 {p2 1 :1 1 p3 1 p4 ho(0 5) 7}", "0 0 1 0 | 5; 0 0 1 0 | 5; 0 1 1 2 | 7"},
      // a second command goes on from the first event the first one left
      {"i1=4 0 -5 {p2 1 p3 1 p4 ho(1 5) ho(-2 6)}",
       "0 0 1 0 | 5; 0 1 1 1 | 5; 0 2 1 2 | 6; 0 3 1 3 | 6; 0 4 1 4 | 6"},
      // rw over one point keeps to it
      {"i1=4 0 -2 {p2 1 p3 1 p4 rw(-2 1 5 5 .5 5)}", "0 0 1 0 | 5; 0 1 1 1 | 5"},
      // ex: strictly left to right, remainder keeping the sign, whole-number result
      {"i1=5 0 -2 {p2 1 p3 1 p4 2 -7 p5 ex(-2 1 [p4 * 3 + 1])}", "0 0 1 0 | 2 7; 0 1 1 1 | -7 -20"},
      {"i1=5 0 -2 {p2 1 p3 1 p4 2 -7 p5 ex(-2 1 [p4 + 1 * 3])}", "0 0 1 0 | 2 9; 0 1 1 1 | -7 -18"},
      {"i1=5 0 -2 {p2 1 p3 1 p4 2 -7 p5 ex(-2 1 [p4 % 3])}", "0 0 1 0 | 2 2; 0 1 1 1 | -7 -1"},
      {"i1=5 0 -2 {p2 1 p3 1 p4 2 -7 p5 ex(-2 1 i [p4 * 1.25])}", "0 0 1 0 | 2 3; 0 1 1 1 | -7 -9"},
      {"i1=5 0 -2 {p2 1 p3 1 p4 2 -7 p5 ex(-2 1 p4)}", "0 0 1 0 | 2 2; 0 1 1 1 | -7 -7"},
      // ex with p2 and p3 reads the event's start and duration in seconds
      {"i1=4 2 -2 {p2 1 p3 2 p4 ex(-2 1 [p2 + 0] )}", "0 2 2 2 | 2; 0 3 2 3 | 3"},
      {"i1=4 0 -2 {p2 1 p3 2 p4 ex(-2 1 [p3 * 10])}", "0 0 2 0 | 20; 0 1 2 1 | 20"},
      // under "in" the values of p4 are whole numbers
      {"i1=4 0 -2 {p2 1 p3 1 p4 in mo(-2 1 f 0 [2.6])}", "0 0 1 0 | 0; 0 1 1 1 | 3"},
      // s2: a chord is the event and a fused copy of it
      {"i1=4 0 -2 {p2 1 p3 1 p4 s2(-2 1 [60:64])}",
       "0 0 1 0 | 60; 1 0 1 0 | 64; 0 1 1 1 | 60; 1 1 1 1 | 64"},
      // inside a loop the chord is recorded unfused: the end fill spreads it over events
      {"i1=4 0 -4 {p2 1 p3 1 p4 < s2(-1 1 [60:64]) >}",
       "0 0 1 0 | 60; 1 0 1 0 | 64; 0 1 1 1 | 60; 0 2 1 2 | 64; 0 3 1 3 | 60"},
      // a fuse mark before a generator fuses its first value to the previous event
      {"i1=4 0 -2 {p2 1 p3 1 p4 1 : ho(-1 2) 3}", "0 0 1 0 | 1; 1 0 1 0 | 2; 0 1 1 1 | 3"},
      {"i1=4 0 -2 {p2 1 p3 1 p4 1 : s2(-1 1 [2:3]) 4}",
       "0 0 1 0 | 1; 1 0 1 0 | 2; 1 0 1 0 | 3; 0 1 1 1 | 4"},
      // in P3 a fuse mark ends with the generator's value: a later mark is no second one
      {"i1=4 0 -3 {p2 1 p3 1 : ho(-1 2) : 3 p4 5}", "0 0 1 0 | 5; 0 1 2 1 | 5; 0 2 3 2 | 5"},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    EXPECT_EQ(b.code, 0) << c.input << "\n" << b.screen;
    EXPECT_EQ(b.dump, c.dump) << c.input;
  }
}

// se's orders o and w: the values in turn, and not one random number taken, so the ra of
// p5 draws what it draws after plain values.
TEST(Generators, CycleAndSwingTakeNoRandomNumbers) {
  struct Case {
    const char* input;
    const char* plain;  // the same block with the values written out
  };
  const Case cases[] = {
      {"i1=5 0 -7 {rs(5) p2 1 p3 1 p4 se(-7 1 o [1 2 3]) p5 ra(-7 1 [0 9])}",
       "i1=5 0 -7 {rs(5) p2 1 p3 1 p4 1 2 3 1 2 3 1 p5 ra(-7 1 [0 9])}"},
      {"i1=5 0 -8 {rs(5) p2 1 p3 1 p4 no se(-8 1 w [c4 e4 g4]) p5 ra(-8 1 [0 9])}",
       "i1=5 0 -8 {rs(5) p2 1 p3 1 p4 no c4 e4 g4 e4 c4 e4 g4 e4 p5 ra(-8 1 [0 9])}"},
      {"i1=5 0 -3 {rs(9) p2 1 p3 1 p4 se(-3 1 o 7) p5 ra(-3 1 [0 9])}",
       "i1=5 0 -3 {rs(9) p2 1 p3 1 p4 7 p5 ra(-3 1 [0 9])}"},
      // in P2 the intervals walk too
      {"i1=4 0 -6 {rs(3) p2 se(-6 1 w [1 .5 .25]) p3 1 p4 ra(-6 1 [0 9])}",
       "i1=4 0 -6 {rs(3) p2 1 .5 .25 .5 1 .5 p3 1 p4 ra(-6 1 [0 9])}"},
      {"i1=4 0 3 {rs(3) p2 se(3 1 o [1 .5]) p3 1 p4 ra(-4 1 [0 9])}",
       "i1=4 0 3 {rs(3) p2 1 .5 1 .5 p3 1 p4 ra(-4 1 [0 9])}"},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    Block plain = parse(c.plain);
    EXPECT_EQ(b.code, 0) << c.input << "\n" << b.screen;
    EXPECT_EQ(plain.code, 0) << c.plain << "\n" << plain.screen;
    EXPECT_EQ(b.dump, plain.dump) << c.input;
  }
  // each command starts its walk again
  Block b = parse("i1=4 0 -5 {p2 1 p3 1 p4 se(-3 1 o [1 2]) se(-2 1 o [5 6])}");
  EXPECT_EQ(b.p4, (std::vector<float>{1, 2, 1, 5, 6}));
}

// qu pulls every later value of its statement, typed or generated, toward its grid; qu(0)
// and the next statement end it. Under "in" the quantized value is then made whole.
TEST(Generators, QuantizeShapesLaterValues) {
  struct Case {
    const char* input;
    std::vector<float> p4;
  };
  const Case cases[] = {
      {"i1=4 0 -5 {p2 1 p3 1 p4 qu(2 .5) 1.2 3.4 4.4 qu(0) 1.2 qu(2 0) 1.2}", {1.6f, 3.7f, 4.2f, 1.2f, 1.2f}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 1.2 qu(1 1 .5) 1.2 -.3}", {1.2f, 1.5f, -.5f}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 qu(1) mo(-4 1 f 0 3.6)}", {0, 1, 2, 4}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 qu(4) se(-3 1 o [1 2 3])}", {0, 4, 4}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 in qu(1 .5) ho(-3 1.4)}", {1, 1, 1}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 no qu(12) c4 b4}", {48, 60, 60}},
      // a loop records the quantized values, and the fill repeats them
      {"i1=4 0 -4 {p2 1 p3 1 p4 qu(1) < 1.2 2.7 >}", {1, 3, 1, 3}},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    EXPECT_EQ(b.code, 0) << c.input << "\n" << b.screen;
    ASSERT_EQ(b.p4.size(), c.p4.size()) << c.input;
    for (size_t i = 0; i < c.p4.size(); ++i) EXPECT_NEAR(b.p4[i], c.p4[i], 1e-5) << c.input << " #" << i;
  }
  // in P2 the intervals are quantized, and the next statement starts without it
  Block b = parse("i1=4 0 -3 {p2 qu(.5) 1 .7 ho(-1 .4) p3 1 p4 1.2}");
  EXPECT_EQ(b.dump, "0 0 1 0 | 1.2; 0 1 0.5 1 | 1.2; 0 1.5 0.5 1.5 | 1.2");
}

// ac adds every later value of its statement to a running sum and writes the sum, held,
// mirrored or wrapped by its mode; with qu the value is quantized first.
TEST(Generators, AccumulateWritesTheRunningSum) {
  struct Case {
    const char* input;
    std::vector<float> p4;
  };
  const Case cases[] = {
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(wr 0 10 3) 4 4 4 4}", {7, 1, 5, 9}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(mi 0 10 3) 4 4 4 4}", {7, 9, 7, 9}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(li 0 10 3) 4 4 4 4}", {7, 10, 10, 10}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(on) 4 -1 4 4}", {4, 3, 7, 11}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(li 0 10) -2 3 ac(of) 1 2}", {0, 3, 1, 2}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 ac(wr -1 1) ho(-4 .75)}", {.75f, -.5f, .25f, 1}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 qu(1) ac(on 10) 1.2 1.2 1.7}", {11, 12, 14}},
      {"i1=4 0 -3 {p2 1 p3 1 p4 ac(on 10) qu(1) 1.2 1.2 1.7}", {11, 12, 14}},  // the same order either way
      {"i1=4 0 -3 {p2 1 p3 1 p4 ac(on 60) se(-3 1 w [2 -1])}", {62, 61, 63}},
      // "ac" starts a note when no "(" follows it
      {"i1=4 0 -2 {p2 1 p3 1 p4 no ac4}", {57, 48}},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    EXPECT_EQ(b.code, 0) << c.input << "\n" << b.screen;
    ASSERT_EQ(b.p4.size(), c.p4.size()) << c.input;
    for (size_t i = 0; i < c.p4.size(); ++i) EXPECT_NEAR(b.p4[i], c.p4[i], 1e-5) << c.input << " #" << i;
  }
  // P2 accumulates its intervals; the next statement starts without ac
  Block b = parse("i1=4 0 -3 {p2 ac(on) 1 .5 ac(of) 1 p3 1 p4 ac(on) 1 1 1}");
  EXPECT_EQ(b.dump, "0 0 1 0 | 1; 0 1 1.5 1 | 2; 0 2.5 1 2.5 | 3");
}

// os: every shape over a period of 4 beats, then the phase, moving bounds, several segments,
// spans in events and P2, where the values are the intervals.
TEST(Generators, OscillatorValues) {
  struct Case {
    const char* input;
    std::vector<float> p4;
  };
  const Case cases[] = {
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 s 4 [0 10])}", {5, 10, 5, 0}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 c 4 [0 10])}", {10, 5, 0, 5}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 t 4 [0 10])}", {0, 5, 10, 5}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 q 4 [0 10])}", {10, 10, 0, 0}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 u 4 [0 10])}", {0, 2.5f, 5, 7.5f}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 d 4 [0 10])}", {10, 7.5f, 5, 2.5f}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 v2 4 [0 16])}", {0, 1, 4, 9}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 v.5 4 [0 10])}", {0, 5, 7.0710678f, 8.6602540f}},
      // the phase moves the position on; the period starts again after it
      {"i1=4 0 6 {p2 1 p3 1 p4 os(T 1 u 4 [0 8] .25)}", {2, 4, 6, 0, 2, 4}},
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 s 4 [0 10] -.25)}", {0, 5, 10, 5}},
      // upside down, and bounds moving from [0 10] to [10 20] over the beats 0 to 4
      {"i1=4 0 4 {p2 1 p3 1 p4 os(T 1 q 4 [10 0])}", {0, 0, 10, 10}},
      {"i1=4 0 5 {p2 1 p3 1 p4 os(T 1 q 2 [0 10] [10 20])}", {10, 2.5f, 15, 7.5f, 20}},
      {"i1=4 0 5 {p2 1 p3 1 p4 os(T 1 u 1 [0 10] [4 4])}", {0, 1, 2, 3, 4}},
      // the position is in beats: events half a beat apart go twice as slowly
      {"i1=4 0 4 {p2 .5 p3 1 p4 os(T 1 u 2 [0 8])}", {0, 2, 4, 6, 0, 2, 4, 6}},
      // a span in events counts the period and the bounds' move in events
      {"i1=4 0 -5 {p2 .5 p3 1 p4 os(-5 1 t 4 [0 8] [0 16])}", {0, 5, 12, 7, 0}},
      {"i1=4 0 -4 {p2 1 p3 1 p4 os(-2 1 u 2 [0 10]) os(-2 1 d 2 [0 10])}", {0, 5, 10, 5}},
      // the segment chosen makes the value at the command's place, not at its own
      {"i1=4 0 -4 {p2 1 p3 1 p4 os(T 0 q 2 [0 1] .5 1 q 2 [10 11])}", {11, 10, 11, 10}},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    EXPECT_EQ(b.code, 0) << c.input << "\n" << b.screen;
    ASSERT_EQ(b.p4.size(), c.p4.size()) << c.input;
    for (size_t i = 0; i < c.p4.size(); ++i) EXPECT_NEAR(b.p4[i], c.p4[i], 1e-5) << c.input << " #" << i;
  }
  // P2: intervals at the beats made (0, 1, 2.5, 4.75, 6.125 of a period of 4) and by events
  EXPECT_EQ(parse("i1=3 0 8 {p2 os(T 1 u 4 [1 3]) p3 1}").dump,
            "0 0 1 0; 0 1 1.5 1; 0 2.5 2.25 2.5; 0 4.75 1.375 4.75; 0 6.125 2.0625 6.125");
  EXPECT_EQ(parse("i1=3 0 -3 {p2 os(T 1 u 3 [1 4]) p3 1}").dump, "0 0 1 0; 0 1 2 1; 0 3 3 3");
}

TEST(Generators, TempoChangesSecondsNotBeats) {
  Block b = parse("i1=3 0 4 {p2 ho(4 1) p3 1}", 120);
  EXPECT_EQ(b.dump, "0 0 0.5 0; 0 0.5 0.5 1; 0 1 0.5 2; 0 1.5 0.5 3");
  b = parse("i1=3 0 4 {p2 ho(4 1.5) p3 1}", 120);
  EXPECT_EQ(b.dump, "0 0 0.75 0; 0 0.75 0.75 1.5; 0 1.5 0.75 3");
}

TEST(Generators, BeatRelatedMovePrintsEachTime) {
  Block b = parse("i1=4 10 -5 {p2 1 p3 1 p4 mo(4 1 f* 0 8)}");
  ASSERT_EQ(b.code, 0) << b.screen;
  EXPECT_EQ(b.p4, (std::vector<float>{0, 2, 4, 6, 8}));
  EXPECT_EQ(b.out, "\ntime = 0.000000\ntime = 1.000000\ntime = 2.000000\ntime = 3.000000\ntime = 4.000000");
  // -s silences messages, not this trace
  b = parse("i1=4 0 -3 {p2 .5 p3 1 p4 ms(2 1 f* 1 2)}", 60, true);
  EXPECT_EQ(b.out, "\ntime = 0.000000\ntime = 0.500000\ntime = 1.000000");
  EXPECT_EQ(b.screen, "");
}

TEST(Generators, ChoicesFollowTheirOrder) {
  for (int seed = 1; seed <= 20; ++seed) {
    std::string s = "i1=4 0 -3 {rs(" + std::to_string(seed) + ") p2 1 p3 1 p4 se(-3 1 * [1 2 3])}";
    Block b = parse(s);
    std::vector<float> sorted = b.p4;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<float>{1, 2, 3})) << s;

    s = "i1=4 0 -6 {rs(" + std::to_string(seed) + ") p2 1 p3 1 p4 se(-6 1 x [1 2])}";
    b = parse(s);
    for (size_t i = 1; i < b.p4.size(); ++i) EXPECT_NE(b.p4[i], b.p4[i - 1]) << s;

    // ms: the first event takes list A, the last list B
    s = "i1=4 0 -2 {rs(" + std::to_string(seed) + ") p2 1 p3 1 p4 ms(-2 1 f [1 2] [8 9])}";
    b = parse(s);
    ASSERT_EQ(b.p4.size(), 2u);
    EXPECT_LE(b.p4[0], 2) << s;
    EXPECT_GE(b.p4[1], 8) << s;

    // s2 order 1: each group once; the chord's values sound together
    s = "i1=4 0 -3 {rs(" + std::to_string(seed) + ") p2 1 p3 1 p4 s2(-3 1 * [60 64:67 72])}";
    b = parse(s);
    EXPECT_EQ(b.eventCount, 4u) << s;
    sorted = b.p4;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<float>{60, 64, 67, 72})) << s;
    auto at = std::find(b.p4.begin(), b.p4.end(), 64.0f);
    ASSERT_NE(at + 1, b.p4.end());
    EXPECT_EQ(at[1], 67) << s;
  }
}

TEST(Generators, RandomValuesStayInTheirRanges) {
  Block b = parse("i1=4 0 -200 {rs(7) p2 1 p3 1 p4 ra(-200 .5 [g 2 4] .5 [b 10 11])}");
  for (float v : b.p4) EXPECT_TRUE((v >= 2 && v <= 4) || (v >= 10 && v <= 11)) << v;
  b = parse("i1=4 0 -200 {rs(7) p2 1 p3 1 p4 rw(-200 1 0 10 .2 5)}");
  for (size_t i = 1; i < b.p4.size(); ++i) {
    EXPECT_LE(std::fabs(b.p4[i] - b.p4[i - 1]), 2.0001f) << i;
    EXPECT_TRUE(b.p4[i] >= 0 && b.p4[i] <= 10) << b.p4[i];
  }
  // under "in" P4 takes whole numbers, P2 keeps the drawn intervals
  b = parse("i1=4 0 -20 {rs(3) p2 in ra(-20 1 [1 2]) p3 1 p4 in ra(-20 1 [1 5])}");
  for (float v : b.p4) EXPECT_EQ(v, std::floor(v));
  EXPECT_NE(b.dump.find("."), std::string::npos);
}

TEST(Generators, Errors) {
  struct Case {
    const char* input;
    int code;
  };
  const Case cases[] = {
      {"i1=4 0 -2 {p2 1 p3 1 p4 ra(-2 .5 1 .4 2)}", 42},
      {"i1=4 0 -2 {p2 1 p3 1 p4 se(-2 .5 1 .6 2)}", 42},
      {"i1=4 0 -2 {p2 1 p3 1 p4 s2(-2 .6 1 .5 2)}", 42},
      {"i1=4 0 -2 {p2 1 p3 1 p4 ra(-2 .33 1 .33 2 .34 3)}", 0},
      {"i1=5 0 -2 {p2 1 p3 1 p4 1 0 p5 ex(-2 1 [2 / p4])}", 60},
      // values of 0 (or too small to count) cannot make a span in beats
      {"i1=3 0 4 {p2 ho(4 0) p3 1}", 72},
      {"i1=3 0 4 {p2 se(4 1 [1 0]) p3 1}", 72},
      {"i1=3 0 4 {p2 ms(4 1 f 0 0) p3 1}", 72},
      {"i1=3 0 4 {p2 rw(4 1 0 0 0 0) p3 1}", 72},
      {"i1=3 9000 4 {p2 ho(1 .0001) p3 1}", 1000},  // too small to move the beat on
      // a block of events ends by its events, whatever the intervals
      {"i1=3 0 -4 {p2 ho(4 0) p3 1}", 0},
      {"i1=3 0 -4 {p2 se(4 1 [0 1]) p3 1}", 0},
      {"i1=3 0 -4 {p2 ho(-4 0) p3 1}", 0},
      {"i1=3 0 4 {p2 ho(-4 0) 1 p3 1}", 0},
      {"i1=4 0 -2 {p2 1 p3 1 p4 #define x}", 23},
  };
  for (const Case& c : cases) {
    Block b = parse(c.input);
    EXPECT_EQ(b.code, c.code) << c.input << "\n" << b.screen;
  }
}

TEST(Generators, FullBlockAndDurationWarnings) {
  Block b = parse("i1=3 0 -6 {p2 ho(-10 1) p3 1}");
  EXPECT_EQ(b.code, 0);
  EXPECT_EQ(b.dump, "0 0 1 0; 0 1 1 1; 0 2 1 2; 0 3 1 3; 0 4 1 4; 0 5 1 5");
  const std::string truncated = "Reached end of i-time or i-events, DDF data truncated";
  EXPECT_EQ(b.screen.find(truncated), b.screen.rfind(truncated));
  EXPECT_NE(b.screen.find(truncated), std::string::npos) << b.screen;

  b = parse("i1=4 0 -9 {p2 1 p3 1 p4 ho(20 1)}");
  EXPECT_NE(b.screen.find("WARNING: Line 1: Reached end of i-time of i-events, duration altered.\n"),
            std::string::npos)
      << b.screen;
  EXPECT_NE(b.screen.find("Old duration =   20.00, New duration =    8.00\n"), std::string::npos) << b.screen;
  b = parse("i1=4 0 -9 {p2 1 p3 1 p4 ho(12 1)}");
  EXPECT_EQ(b.screen.find("WARNING"), std::string::npos) << b.screen;
  b = parse("i1=4 0 -9 {p2 1 p3 1 p4 ho(20 1)}", 60, true);
  EXPECT_EQ(b.screen, "");

  // s2 past the block's events: warning 11 on the fourth step
  b = parse("i1=4 0 -3 {p2 1 p3 1 p4 s2(-4 1 * [60 64:67 72])}");
  EXPECT_EQ(b.code, 0);
  EXPECT_EQ(b.eventCount, 4u);
  EXPECT_NE(b.screen.find(truncated), std::string::npos) << b.screen;
  // a generator after the block is full says so once, without a duration note
  b = parse("i1=4 0 -2 {p2 1 p3 1 p4 1 2 ho(20 3)}");
  EXPECT_EQ(b.dump, "0 0 1 0 | 1; 0 1 1 1 | 2");
  EXPECT_NE(b.screen.find(truncated), std::string::npos) << b.screen;
  EXPECT_EQ(b.screen.find("Old duration"), std::string::npos) << b.screen;
}

// The equation reads the event's fields; operations strictly left to right.
TEST(Generators, EvaluateEquation) {
  alignas(Event) unsigned char storage[sizeof(Event) + 2 * sizeof(float)] = {};
  Event* e = new (storage) Event{};
  e->start = 1.5f;
  e->duration = 2;
  e->values()[0] = 7;
  e->values()[1] = 0;
  auto segment = [](float first, bool isPfield, std::vector<ExOperation> ops, int kind = 0) {
    GenSegment s;
    s.firstOperand = first;
    s.firstIsPfield = isPfield ? 1 : 0;
    s.operations = std::move(ops);
    s.lastIndex = static_cast<float>(3 * s.operations.size() + 2);
    s.resultKind = kind;
    return s;
  };
  struct Case {
    GenSegment s;
    int code;
    float value;
  };
  const Case cases[] = {
      {segment(4, true, {}), 0, 7},
      {segment(2, true, {{2, 1, 3}}), 0, 3},          // p2 * p3
      {segment(4, true, {{4, 0, 3}}), 0, 1},          // 7 % 3
      {segment(-7, false, {{4, 0, 3}}), 0, -1},       // -7 % 3
      {segment(4, true, {{4, 0, 0}}), 0, 0},          // a remainder by 0 is 0
      {segment(4, true, {{1, 0, 1}, {3, 0, 4}}), 0, 1.5f},
      {segment(4, true, {{3, 0, 2}}, 1), 0, 4},       // 3.5 made whole upward
      {segment(4, true, {{3, 1, 5}}), 60, 0},         // p5 holds 0
  };
  for (const Case& c : cases) {
    float v = -99;
    EXPECT_EQ(evaluateEquation(c.s, *e, v), c.code);
    if (c.code == 0) {
      EXPECT_FLOAT_EQ(v, c.value);
    }
  }
}

}  // namespace
}  // namespace velk::engine
