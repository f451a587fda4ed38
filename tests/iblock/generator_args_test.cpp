/*
 * Checks the argument parsers of the generator commands, from the "(" with its span to the closing
 * ")". The parse helper sets up an i-block, runs one parser and turns the resulting segments into
 * a line of text, which check compares with the tables below. A failing row is compared by its
 * code alone. Tests that need the silent flag or the raw segments build their own fixture, and
 * must set the block state and read the first line before they call the parser.
 */
#include "iblock/generator_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "source/command_table.h"
#include "support/text_run.h"

namespace velk::iblock {
namespace {

using testing::TextRun;
using Parser = ErrorCode (*)(BlockParser&, std::vector<GenSegment>&, float&);

// The statement the arguments stand in: p5 of a block of 6 p-fields where p2..p4 were given.
struct Where {
  int pfield = 5;
  float blockLength = 8;  // beats; < 0 minus a number of events
  int inputMode = source::kRe;
};

// Holds copies, since the fixture they were taken from ends with parse. The dump stays empty when
// the parser failed.
struct Parsed {
  int code;
  float span;
  std::string dump;    // the segments, "; " between them
  std::string screen;
  std::string rest;    // the line after the cursor
};

std::string number(float v) {
  char buffer[32];
  // Six significant digits hide the float's rounding: .1f widened to double is not exactly 0.1 but
  // still prints as "0.1".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// One segment's fields, by command: the table of the argument records.
std::string dumpSegment(char command, const GenSegment& s) {
  std::string out;
  auto add = [&](float v) {
    if (!out.empty()) out += ' ';
    out += number(v);
  };
  // Prints the half-open range from..to, with brackets even around a single value, so "[5]" in a
  // table may come from a bare 5.
  auto addValues = [&](size_t from, size_t to) {
    out += " [";
    for (size_t i = from; i < to; ++i) {
      if (i > from) out += ' ';
      out += number(s.values[i]);
    }
    out += "]";
  };
  switch (command) {
    case 'a':
      for (float v : {s.share, s.distribution, s.low, s.high}) add(v);
      // Codes from 7 up carry parameters. Both slots are printed, so a letter that takes one shows
      // 0 for the second: "g(.1)" gives "(0.1 0)".
      if (s.distribution >= 7) out += " (" + number(s.distParams[0]) + " " + number(s.distParams[1]) + ")";
      break;
    // The last field is the start as a fraction of the range, not the number written: 2.5 within 0
    // to 10 gives 0.25.
    case 'w': for (float v : {s.share, s.low, s.high, s.window, s.startPos}) add(v); break;
    case 'm':
      // A "*" after the curve adds 100 to its type, so "e" is 1 and "e*" is 101. A fixed end is
      // stored as distribution 0 with equal bounds.
      for (float v : {s.share, s.curveType, s.curveParam, s.fromDist, s.fromLow, s.fromHigh,
                      s.toDist, s.toLow, s.toHigh})
        add(v);
      break;
    case 's':
      for (float v : {s.share, static_cast<float>(s.order)}) add(v);
      addValues(0, s.values.size());
      break;
    case 'x':
      // The last index is 2 for a lone operand and grows by 3 per operation, as an operation has
      // three fields: "[p4 * 2 + 1]" has two and gives 2 + 2 * 3 = 8.
      for (float v : {s.share, static_cast<float>(s.resultKind), s.lastIndex, s.firstIsPfield, s.firstOperand})
        add(v);
      for (const ExOperation& op : s.operations) {
        out += " |";
        // Operation codes are 0 for +, 1 for -, 2 for *, 3 for / and 4 for %. They stay in the
        // order written, without precedence.
        for (float v : {op.opCode, op.isPfield, op.operand}) add(v);
      }
      break;
    case 'n':
      for (float v : {s.share, s.curveType, s.curveParam}) add(v);
      // Both lists share one vector, and counts[0] is where the second begins: "[1 2] [3 4 5]" has
      // counts[0] = 2, so indexes 0 and 1 go to the first bracket and 2 to 4 to the second.
      addValues(0, static_cast<size_t>(s.counts[0]));
      addValues(static_cast<size_t>(s.counts[0]), s.values.size());
      break;
    case 'h': add(s.values.at(0)); break;
    case 'o':
      for (float v : {s.share, static_cast<float>(s.shape), s.shapePower, s.period, s.fromLow, s.fromHigh,
                      s.toLow, s.toHigh, s.phase})
        add(v);
      break;
    case '2':
      for (float v : {s.share, static_cast<float>(s.order)}) add(v);
      for (size_t g = 0; g < s.groupStart.size(); ++g) {
        out += g ? " " : " {";
        // A group is printed as start:size into the flat value list. "{0:3 3:1}" is a chord of the
        // values 0 to 2 followed by a single note at index 3.
        out += std::to_string(s.groupStart[g]) + ":" + std::to_string(s.groupSize[g]);
      }
      out += "}";
      addValues(0, s.values.size());
      break;
  }
  return out;
}

Parsed parse(Parser parser, char command, const std::string& text, Where where = {}) {
  TextRun fixture(text);
  RunContext& run = fixture.run();
  IBlockState& state = run.iblock;
  state.pfield = where.pfield;
  state.pfieldCount = 6;
  state.blockLength = where.blockLength;
  // A negative length stands for events, so -10 beats here means a count of 10; the two fields
  // have to agree.
  state.eventCount = where.blockLength < 0 ? static_cast<uint64_t>(-where.blockLength) : 0;
  state.inputMode = where.inputMode;
  // p5, the default statement, and p6 stay unmarked, which lets the ex table refer to a p-field
  // that has not been given yet.
  for (int p = 2; p <= 4; ++p) state.seenPfields[p] = true;
  // The parser reads from the cursor, so the first line must be loaded before the call. Further
  // lines of a text are fetched by the parser itself.
  fixture.readNextLine();
  std::vector<GenSegment> segments;
  float span = 0;
  int code = parser(run.parser, segments, span);
  std::string dump;
  if (code == 0)
    for (const GenSegment& s : segments) dump += (dump.empty() ? "" : "; ") + dumpSegment(command, s);
  return {code, span, dump, fixture.screen(), run.cursor.line + run.cursor.pos};
}

struct Case {
  const char* text;
  int code;
  const char* dump;  // when code is 0
  // A row that leaves this out stands in p5 of a block of 8 beats, with plain numbers as input.
  Where where = {};
};

void check(Parser parser, char command, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Parsed p = parse(parser, command, c.text, c.where);
    // The screen text is added to the failure message, as it may hold the parser's own complaint.
    EXPECT_EQ(p.code, c.code) << c.text << "\n" << p.screen;
    if (c.code == 0) {
      EXPECT_EQ(p.dump, c.dump) << c.text;
    }
  }
}

// Used for the rule that a value of 0 in p2 is refused with 72. A negative span lifts it even in
// this block of beats: "(4 1 0)" fails but "(-4 1 0)" passes.
constexpr Where kP2{2, 8, source::kRe};
constexpr Where kP2Events{2, -10, source::kRe};
constexpr Where kP3{3, 8, source::kRe};
// Values are read as note names here, with c4 as 48, so g4 is 55 and c5 is 60.
constexpr Where kNotes{5, 8, source::kNo};

TEST(GeneratorArgs, SpanInBeatsEventsAndT) {
  struct SpanCase {
    const char* text;
    float blockLength;
    int code;
    float span;
    const char* screen;
  };
  // T stands for the block length and may be scaled by a factor that follows "*" without a space:
  // "T*0.5" of 8 beats is 4. For a block of events the product is made whole, and it keeps its
  // negative sign.
  const SpanCase cases[] = {
      {"(4 1 1)", 8, 0, 4, ""},
      {"( -3.5 1 1)", 8, 0, -3.5f, ""},
      {"(T 1 1)", 8, 0, 8, "\n\tLine 1: T evaluated at =    8.00"},
      {"(T*0.5 1 1)", 8, 0, 4, "\n\tLine 1: T evaluated at =    4.00"},
      {"(T*.25 1 1)", -10, 0, -3, "\n\tLine 1: T evaluated at =   -3.00"},  // 2.5 made 3
      {"(T 1 1)", -10, 0, -10, "\n\tLine 1: T evaluated at =  -10.00"},
      {"(T*x 1 1)", 8, 53, 0, ""},
      {"(T* 2 1 1)", 8, 53, 0, ""},
      {"(t 1 1)", 8, 40, 0, ""},
      {"(x 1 1)", 8, 40, 0, ""},
      {"4 1 1)", 8, 36, 0, ""},
      {"\n\n  (\n 4 ; a comment\n 1 1)", 8, 0, 4, ""},
  };
  for (const SpanCase& c : cases) {
    // The ra parser stands in for the others here; "1 1" is the shortest valid segment, a share
    // and a fixed value.
    Parsed p = parse(parseRaArgs, 'a', c.text, Where{5, c.blockLength, source::kRe});
    EXPECT_EQ(p.code, c.code) << c.text;
    // After an error neither the span nor the cursor is compared.
    if (c.code) continue;
    EXPECT_EQ(p.span, c.span) << c.text;
    EXPECT_EQ(p.screen, c.screen) << c.text;
    EXPECT_EQ(p.rest, "") << c.text;  // the cursor is after the ")"
  }
}

TEST(GeneratorArgs, TIsSilentUnderS) {
  TextRun fixture("(T 1 1)\n");
  RunContext& run = fixture.run();
  run.reporter.silent = true;
  run.iblock.blockLength = 8;
  fixture.readNextLine();
  std::vector<GenSegment> segments;
  float span = 0;
  EXPECT_EQ(parseRaArgs(run.parser, segments, span), 0);
  EXPECT_EQ(span, 8);
  EXPECT_EQ(fixture.screen(), "");
}

TEST(GeneratorArgs, Ra) {
  // Without parameters f, l, h, t, g, x and b give the codes 0 to 6, in either case. A "(" after
  // the letter selects another code, so "l" is 1 but "l(4)" is 9. Bounds are sorted, so "[10 1]"
  // becomes 1 10, and a single value serves as both.
  check(parseRaArgs, 'a',
        {
            {"(4 1 [l 1 10])", 0, "1 1 1 10"},
            {"(4 1 [10 1])", 0, "1 0 1 10"},
            {"(4 1 [G 5])", 0, "1 4 5 5"},
            {"(4 1 7)", 0, "1 0 7 7"},
            {"(4 .5 [h 1 2], .25 [t 3 4] / .25 [B 5 6])", 0, "0.5 2 1 2; 0.25 3 3 4; 0.25 6 5 6"},
            {"(4\n .5 [x 1\n 2]\n .5 [f 1 2]\n)", 0, "0.5 5 1 2; 0.5 0 1 2"},
            // shaped distributions: the parameters right after the letter; k alone has scale .1
            {"(4 1 [g(.1) 60 72])", 0, "1 7 60 72 (0.1 0)"},
            {"(4 1 [B( .3, .7 ) 0 1])", 0, "1 8 0 1 (0.3 0.7)"},
            {"(4 1 [l(4) 0 1])", 0, "1 9 0 1 (4 0)"},
            {"(4 1 [h(4)1 0])", 0, "1 10 0 1 (4 0)"},
            {"(4 1 [k(.02) 0 1])", 0, "1 11 0 1 (0.02 0)"},
            {"(4 1 [K 0 1])", 0, "1 11 0 1 (0.1 0)"},
            {"(4 1 [b(10000 .001) 0 1])", 0, "1 8 0 1 (10000 0.001)"},
            {"(4 1 [f(1) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [t(1) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [x(1) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [g() 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [g(0) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [l(-1) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [k(.1 .2) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [b(.3) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [b(.3 0) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [b(1 10001) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [g(.1 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [k(99999999999999999999999999999999999999999) 0 1])", kBadDistributionParameters, ""},
            {"(4 1 [1 2 3])", 37, ""},
            {"(4 1 [])", 39, ""},
            {"(4 1 [l])", 39, ""},
            {"(4 1 [1 a])", 39, ""},
            {"(4 1 a)", 41, ""},
            {"(4)", 38, ""},
            {"(4 1 1", 38, ""},  // the end of input where the next share or ")" should stand
            {"(4 1 0)", 72, "", kP2},
            {"(4 1 [0 2])", 72, "", kP2},
            {"(-4 1 0)", 0, "1 0 0 0", kP2Events},
            {"(-4 1 0)", 0, "1 0 0 0", kP2},
            // under "no" the distribution letter comes first: b is beta, then 3 fails
            {"(4 1 [b3 c5])", 39, "", kNotes},
            {"(4 1 [f b3 c5])", 0, "1 0 47 60", kNotes},
        });
}

TEST(GeneratorArgs, Rw) {
  // The order is share, low, high, window, start. The window must lie within 0 to 1, or the result
  // is 50, and the start within the bounds, or it is 51. With bounds 1 and 2 a start of 1.5 is
  // stored as (1.5 - 1) / (2 - 1) = 0.5.
  check(parseRwArgs, 'w',
        {
            {"(4 1 0 10 .5 2.5)", 0, "1 0 10 0.5 0.25"},
            {"(4 1 [10 0] 0 10)", 0, "1 0 10 0 1"},
            {"(4 .5 [0, 10], 1, 0 .5 1 2 .5 1.5)", 0, "0.5 0 10 1 0; 0.5 1 2 0.5 0.5"},
            {"(4 1 5 5 .5 5)", 0, "1 5 5 0.5 0"},  // one point: position 0, no 0/0
            {"(4 1 0 10 1.5 2)", 50, ""},
            {"(4 1 0 10 -.1 2)", 50, ""},
            {"(4 1 0 10 x 2)", 50, ""},
            {"(4 1 0 10 .5 11)", 51, ""},
            {"(4 1 0 10 .5 -1)", 51, ""},
            {"(4 1 0 10 .5 y)", 51, ""},
            {"(4 1 a 10 .5 2)", 52, ""},
            {"(4 1 0 b .5 2)", 52, ""},
            {"(4 x 0 10 .5 2)", 38, ""},
        });
}

TEST(GeneratorArgs, Mo) {
  // The curve letter is optional, and its parameter is 1 unless "v" gives one, which must follow
  // directly and not be 0. The "*" forms need a span in beats: "(-4 1 e* 0 8)" gives 64. In p2 the
  // check for 0 covers both ends of the movement, including the lower bound of a range.
  check(parseMoArgs, 'm',
        {
            {"(4 1 v2 0 8)", 0, "1 3 2 0 0 0 0 8 8"},
            {"(4 1 e* [l 1 2] [g 8 9])", 0, "1 101 1 1 1 2 4 8 9"},
            {"(4 1 S 0 8)", 0, "1 4 1 0 0 0 0 8 8"},
            {"(4 1 0 8)", 0, "1 0 1 0 0 0 0 8 8"},  // a digit: curve 0, the digit is the range
            {"(4 1 c [4 2] 1)", 0, "1 5 1 0 2 4 0 1 1"},
            {"(4 1 f [g(.2) 0 1] [b(2 3) 4 5])", 0, "1 0 1 7 0 1 8 4 5"},
            {"(4 1 f [k(0) 0 1] 1)", kBadDistributionParameters, ""},
            {"(4 1 v0 0 8)", 63, ""},
            {"(4 1 v 0 8)", 63, ""},
            {"(-4 1 e* 0 8)", 64, ""},
            {"(4 1 f 0 [])", 39, ""},
            {"(4 1 f [] 8)", 39, ""},
            {"(4 1 f [1 2 3] 8)", 37, ""},
            {"(4 1 f 1 a)", 41, ""},
            {"(4 1 f 1 0)", 72, "", kP2},
            {"(4 1 f [1 2] [0 3])", 72, "", kP2},
            {"(-4 1 f 1 0)", 0, "1 0 1 0 1 1 0 0 0", kP2Events},
        });
}

// share shape power period low high low' high' phase
TEST(GeneratorArgs, Os) {
  // The second pair of bounds is optional and defaults to a copy of the first, and the phase
  // defaults to 0. Reversed bounds are not sorted as they are in ra, so "[10 0]" stays 10 0. In p2
  // a 0 in the second pair is refused as well.
  check(parseOsArgs, 'o',
        {
            {"(4 1 s 4 [0 10])", 0, "1 0 1 4 0 10 0 10 0"},
            {"(4 1 C .5 [0 10] [2 3] .25)", 0, "1 1 1 0.5 0 10 2 3 0.25"},
            {"(4 1 v2.5 1 [10 0])", 0, "1 6 2.5 1 10 0 10 0 0"},  // bounds kept as written
            {"(4 1 d 2 [c4 c5])", 0, "1 5 1 2 48 60 48 60 0", kNotes},
            // a number after the bounds is the phase, or the next share when a shape follows
            {"(4 .5 t 1 [0 1] .5 q 2 [1 2])", 0, "0.5 2 1 1 0 1 0 1 0; 0.5 3 1 2 1 2 1 2 0"},
            {"(4 .5 t 1 [0 1] .75 .5 u 2 [1 2] [3 4], -.5)", 0,
             "0.5 2 1 1 0 1 0 1 0.75; 0.5 4 1 2 1 2 3 4 -0.5"},
            {"(4\n 1 s 4\n [0 10]\n [5 5] ; phase\n .5\n)", 0, "1 0 1 4 0 10 5 5 0.5"},
            {"(4 1 x 4 [0 10])", kBadOscillatorShape, ""},
            {"(4 1 sq 4 [0 10])", kBadOscillatorShape, ""},
            {"(4 1 s4 [0 10])", kBadOscillatorShape, ""},
            {"(4 1 v 4 [0 10])", kBadOscillatorShape, ""},
            {"(4 1 v0 4 [0 10])", kBadOscillatorShape, ""},
            {"(4 1 s [0 10])", kBadOscillatorPeriod, ""},
            {"(4 1 s 0 [0 10])", kBadOscillatorPeriod, ""},
            {"(4 1 s -2 [0 10])", kBadOscillatorPeriod, ""},
            {"(4 1 s 4 10)", kBadOscillatorBounds, ""},
            {"(4 1 s 4 [10])", kBadOscillatorBounds, ""},
            {"(4 1 s 4 [0 10 20])", kBadOscillatorBounds, ""},
            {"(4 1 s 4 [0 a])", kBadOscillatorBounds, ""},
            {"(4 1 s 4 [0 10] [1])", kBadOscillatorBounds, ""},
            {"(4 1 s 4 [0 10] .5 x)", 38, ""},
            {"(4 1 s 4 [0 10]", 38, ""},
            {"(4 s 4 [0 10])", 38, ""},
            {"(4 1 s 4 [1 2] [0 3])", 72, "", kP2},
            {"(-4 1 s 4 [0 2])", 0, "1 0 1 4 0 2 0 2 0", kP2Events},
        });
}

TEST(GeneratorArgs, Se) {
  // The order is 0 when no sign is given, 1 for "*" and 2 for "x". Those two fall back to 0 when
  // the list has a single value, so "* 5" is stored like a plain 5.
  check(parseSeArgs, 's',
        {
            {"(4 1 * [1 2 3])", 0, "1 1 [1 2 3]"},
            {"(4 1 * 5)", 0, "1 0 [5]"},
            {"(4 1 x [5])", 0, "1 0 [5]"},
            // o cycles, w swings; neither draws, so a single value keeps its order
            {"(4 1 o [1 2 3])", 0, "1 3 [1 2 3]"},
            {"(4 1 w[1 2])", 0, "1 4 [1 2]"},
            {"(4 1 o 5)", 0, "1 3 [5]"},
            {"(4 .5 w [c4 e4] .5 o g4)", 0, "0.5 4 [48 52]; 0.5 3 [55]", kNotes},
            {"(4 1 O [1 2])", 41, ""},
            {"(4 .5 x [1, 2] .5 [3 / 4])", 0, "0.5 2 [1 2]; 0.5 0 [3 4]"},
            {"(4 1 [c4 e4 g4])", 0, "1 0 [48 52 55]", kNotes},
            {"(4 1 [])", 39, ""},
            {"(4 1 [1 a])", 39, ""},
            {"(4 1 a)", 41, ""},
            {"(4 1 [1 2] x)", 38, ""},
        });
}

TEST(GeneratorArgs, Ex) {
  // A reference must name a p-field from p2 up that was already given and is not the statement's
  // own, or the result is 57. The first segment needs such a reference: "[2 * 3]" is accepted
  // second but gives 58 when it comes first. Dividing by a constant 0 is refused with 59.
  check(parseExArgs, 'x',
        {
            {"(4 1 [p4 * 2 + 1])", 0, "1 0 8 1 4 | 2 0 2 | 0 0 1"},
            {"(4 1 [ 2 - P3 % 2 / 4 ])", 0, "1 0 11 0 2 | 1 1 3 | 4 0 2 | 3 0 4"},
            {"(4 1 [ p4 * 2])", 0, "1 0 5 1 4 | 2 0 2"},  // spaces after "[" before a reference too
            {"(4 1 p4)", 0, "1 0 2 1 4"},
            {"(4 1 i [p4 * 1.5])", 0, "1 1 5 1 4 | 2 0 1.5"},
            {"(4 .5 f p2, .5 I p3)", 0, "0.5 0 2 1 2; 0.5 1 2 1 3"},
            {"(4 .5 [p4 + 1] .5 [2 * 3])", 0, "0.5 0 5 1 4 | 0 0 1; 0.5 0 5 0 2 | 2 0 3"},
            {"(4 .5 [2 * 3] .5 p4)", 58, ""},
            {"(4 1 [p4])", 55, ""},
            {"(4 1 [p4 & 3])", 55, ""},
            {"(4 1 [p4 + q])", 23, ""},
            {"(4 1 [q + p4])", 23, ""},
            {"(4 1 [p + 1])", 16, ""},
            {"(4 1 [p5 + 1])", 57, ""},  // the statement's own p-field
            {"(4 1 [p6 + 1])", 57, ""},  // not given yet
            {"(4 1 [p7 + 1])", 57, ""},  // beyond the block's p-fields
            {"(4 1 [p1 + 1])", 57, ""},
            {"(4 1 2)", 57, ""},
            {"(4 1 [p4 / 0])", 59, ""},
            {"(4 x)", 48, ""},
            {"(4 1 [p4 + 1])", 57, "", kP2},
        });
}

TEST(GeneratorArgs, ExWarnings) {
  // A p-field used as divisor may turn out to be 0 only when the events are computed, so it brings
  // a warning and the parse still succeeds.
  Parsed p = parse(parseExArgs, 'x', "(4 1 [p4 / p2])");
  EXPECT_EQ(p.code, 0);
  EXPECT_NE(p.screen.find("WARNING: Line 1: EX Command: Division by a pfield may / by 0!"), std::string::npos)
      << p.screen;
  p = parse(parseExArgs, 'x', "(4 1 [p2 * 2])", kP3);
  EXPECT_EQ(p.code, 0);
  EXPECT_NE(p.screen.find("WARNING: Line 1: Be aware of p3 codes when using the EX command!"), std::string::npos)
      << p.screen;
}

TEST(GeneratorArgs, Ms) {
  // The start and end lists may differ in length, and a bare number counts as a list of one. As in
  // mo, the "*" curves are refused for a span in events.
  check(parseMsArgs, 'n',
        {
            {"(4 1 e [1 2] [3 4 5])", 0, "1 1 1 [1 2] [3 4 5]"},
            {"(4 1 v1.5* 1 2)", 0, "1 103 1.5 [1] [2]"},
            {"(4 .5 1 2 .5 l [3] [4, 5])", 0, "0.5 0 1 [1] [2]; 0.5 2 1 [3] [4 5]"},
            {"(-4 1 f* 1 2)", 64, ""},
            {"(4 1 f 1 [])", 39, ""},
            {"(4 1 f [] 1)", 39, ""},
            {"(4 1 f 1)", 41, ""},
        });
}

TEST(GeneratorArgs, Ho) {
  // A held value takes no share, so one number follows the span, and a second number gives 61.
  check(parseHoArgs, 'h',
        {
            {"(4 5)", 0, "5"},
            {"(T, 5 )", 0, "5"},
            {"(4 5 6)", 61, ""},
            {"(4 x)", 52, ""},
            {"(4 c4)", 0, "48", kNotes},
        });
}

TEST(GeneratorArgs, S2) {
  // Notes join into a chord by ":", by "'" or by standing together, and a space or comma inside
  // the brackets starts the next group: "[60 64'67, 72]" has the groups 60, 64 with 67, and 72.
  // Chords are refused with 62 in p2 and p3.
  check(parseS2Args, '2',
        {
            {"(4 1 [c4:e4:g4 d4])", 0, "1 0 {0:3 3:1} [48 52 55 50]", kNotes},
            {"(4 1 c4:e4:g4)", 0, "1 0 {0:3} [48 52 55]", kNotes},
            {"(4 1 c4:e4:g4 d4)", 38, "", kNotes},  // only up to the first space is the group
            {"(4 1 [c4e4 'g4])", 39, "", kNotes},
            {"(4 1 [c4e4g4])", 0, "1 0 {0:3} [48 52 55]", kNotes},
            {"(4 1 * [60 64'67, 72])", 0, "1 1 {0:1 1:2 3:1} [60 64 67 72]"},
            {"(4 1 x [60:64])", 0, "1 0 {0:2} [60 64]"},
            {"(4 1 o [60:64])", 41, ""},  // the orders that walk are se's alone
            {"(4 .5 60 .5 [61 62])", 0, "0.5 0 {0:1} [60]; 0.5 0 {0:1 1:1} [61 62]"},
            {"(4 1 [60:64;\n 67])", 0, "1 0 {0:2 2:1} [60 64 67]"},
            {"(4 1 [])", 97, ""},
            {"(4 1 [ ])", 97, ""},
            {"(4 1 [60 a])", 39, ""},
            {"(4 1 a)", 41, ""},
            {"(4 1 60)", 62, "", kP3},
            {"(4 1 60)", 62, "", kP2},
        });
}

// The lists grow with the input: no cap on segments, values or groups.
TEST(GeneratorArgs, LongListsAreKeptWhole) {
  std::string se = "(4 1 [";
  for (int i = 0; i < 600; ++i) se += std::to_string(i) + " ";
  se += "])";
  TextRun fixture(se + "\n");
  RunContext& run = fixture.run();
  // Set by hand because parse returns text, while this test looks at the segment itself.
  run.iblock.pfield = 5;
  run.iblock.pfieldCount = 6;
  fixture.readNextLine();
  std::vector<GenSegment> segments;
  float span = 0;
  ASSERT_EQ(parseSeArgs(run.parser, segments, span), 0);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].itemCount, 600);
  EXPECT_EQ(segments[0].values[599], 599);

  std::string ra = "(4";
  // 200 shares of .005 add up to 1. The dump puts "; " between segments, hence 199 semicolons.
  for (int i = 0; i < 200; ++i) ra += " .005 " + std::to_string(i);
  ra += ")";
  Parsed p = parse(parseRaArgs, 'a', ra);
  EXPECT_EQ(p.code, 0);
  EXPECT_EQ(std::count(p.dump.begin(), p.dump.end(), ';'), 199);

  std::string ex = "(4 1 [p4";
  for (int i = 0; i < 60; ++i) ex += " + 1";
  ex += "])";
  p = parse(parseExArgs, 'x', ex);
  EXPECT_EQ(p.code, 0);
  // The 60 additions give a last index of 2 + 60 * 3 = 182, after share 1 and result kind 0; "1 4"
  // is the reference to p4.
  EXPECT_NE(p.dump.find("1 0 182 1 4"), std::string::npos);
}

TEST(GeneratorArgs, CollectShares) {
  std::vector<GenSegment> segments(3);
  segments[0].share = .25f;
  segments[1].share = .5f;
  segments[2].share = .25f;
  // The shares come back in segment order, with equal ones kept apart.
  EXPECT_EQ(engine::collectShares(segments), (std::vector<float>{.25f, .5f, .25f}));
  EXPECT_TRUE(engine::collectShares({}).empty());
}

}  // namespace
}  // namespace velk::iblock
