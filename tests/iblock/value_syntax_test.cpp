/*
 * Checks how one typed value is read from an input line in each input mode, and which characters
 * may begin one. The parsing tests put text into a fresh run, read the line so that the cursor has
 * something to point at, set the mode, then call parseValue. Besides the value, they check state
 * the parser leaves in the run: the cursor, the remembered octave and the warning text on the
 * screen.
 */
#include "iblock/value_syntax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source/command_table.h"
#include "support/text_run.h"

namespace velk::iblock {
namespace {

using testing::TextRun;

struct Case {
  int mode;
  const char* text;
  bool ok;
  float value;
  const char* rest;  // what is left at the cursor (ok cases only)
  bool midi = false;
  bool quarterTones = false;
};

// Rhythm texts are divisors of a whole note of 4 beats: "4" is 1, each dot adds half of the part
// before ("4.." is 1 + .5 + .25), commas add ("2,4,8" is 2 + 1 + .5), and a leading minus negates
// the whole sum ("-4,8" is -1.5). Note names count semitones, 12 to the octave, so c4 is 48, or 60
// with MIDI output.
TEST(ValueSyntaxTest, ValuesOfEachMode) {
  using namespace globals;
  // Integers round as floor(x + .5), so 2.5 gives 3 but -2.5 gives -2. Decibels drop their
  // fraction before converting, so "60.9" gives the 999 of 60, and the range is checked with the
  // fraction: 96 passes, 96.5 fails. In kOp the two digits after the point are semitones: "8.07"
  // is (8 - 4) * 12 + 7 = 55, and "8.5" reads as 50 semitones, giving 98.
  const Case cases[] = {
      {source::kRe, "-.5", true, -0.5f, ""},
      {source::kRe, "3.", true, 3, ""},
      {source::kRe, "1e3", true, 1, "e3"},
      {source::kRe, "z", true, 7.25f, ""},
      {source::kRe, "+", false, 0, ""},
      {source::kIn, "2.5", true, 3, ""},
      {source::kIn, "-2.5", true, -2, ""},
      {source::kIn, "7.49", true, 7, ""},
      {source::kDb, "96", true, 63095, ""},
      {source::kDb, "0", true, 1, ""},
      {source::kDb, "20", true, 9, ""},
      {source::kDb, "60.9", true, 999, ""},
      {source::kDb, "96.5", false, 0, ""},
      {source::kDb, "-1", false, 0, ""},
      {source::kDb, "Z", true, 7.25f, ""},
      {source::kRh, "4", true, 1, ""},
      {source::kRh, "4.", true, 1.5f, ""},
      {source::kRh, "4..", true, 1.75f, ""},
      {source::kRh, "-8", true, -0.5f, ""},
      {source::kRh, "4,8", true, 1.5f, ""},
      {source::kRh, "8,8,8", true, 1.5f, ""},
      {source::kRh, "2,4,8", true, 3.5f, ""},
      {source::kRh, "-4,8", true, -1.5f, ""},
      {source::kRh, "3", true, 4.0f / 3, ""},
      {source::kRh, "4, 8", false, 0, ""},
      {source::kRh, ".5", false, 0, ""},
      {source::kRh, "0", false, 0, ""},
      {source::kNo, "C4", true, 48, ""},
      {source::kNo, "c4", true, 48, ""},
      {source::kNo, "a4", true, 57, ""},
      {source::kNo, "cs4", true, 49, ""},
      {source::kNo, "df4", true, 49, ""},
      {source::kNo, "bs3", true, 48, ""},
      {source::kNo, "ff4", true, 52, ""},
      {source::kNo, "cS4", true, 48, "S4"},
      {source::kNo, "d", true, 50, ""},
      {source::kNo, "c+4", false, 0, ""},
      {source::kNo, "c+4", true, 48.5f, "", false, true},
      {source::kNo, "c10", false, 0, ""},
      {source::kNo, "r", true, -1, ""},
      {source::kNo, "r4", true, -1, "4"},
      {source::kNo, "4", false, 0, ""},
      {source::kNo, "c4", true, 60, "", true},
      {source::kOp, "8.", true, 48, ""},
      {source::kOp, "8.07", true, 55, ""},
      {source::kOp, "9.00", true, 60, ""},
      {source::kOp, "8.5", true, 98, ""},
      {source::kOp, "8", false, 0, ""},
      {source::kOp, "-8.00", true, -48, ""},
      {source::kOp, "-8.00", true, 60, "", true},
      {source::kOp, "8.00", true, 60, "", true},
      {source::kOp, "z", true, 7.25f, ""},
  };
  for (const Case& c : cases) {
    // A new run for each row keeps an octave read in one from changing a bare note name such as
    // "d" in a later one.
    TextRun fixture(std::string(c.text) + "\n");
    RunContext& run = fixture.run();
    ASSERT_EQ(fixture.readNextLine(), 0);
    run.iblock.inputMode = c.mode;
    // No row's text spells 7.25, so a z that yields it must have taken the last value, and its
    // fraction shows that no rounding or decibel conversion was applied.
    run.iblock.lastValue = 7.25f;
    run.iblock.quarterTones = c.quarterTones;
    run.settings.midiOutput = c.midi;
    float value = 0;
    bool ok = parseValue(run.parser, value);
    EXPECT_EQ(ok, c.ok) << c.mode << " " << c.text;
    if (!ok || !c.ok) continue;
    EXPECT_FLOAT_EQ(value, c.value) << c.mode << " " << c.text;
    std::string rest(run.cursor.line + run.cursor.pos);
    // The tail is cut at its first blank, or kept whole if there is none, so a row's rest can't
    // contain a space.
    EXPECT_EQ(rest.substr(0, rest.find(' ')), c.rest) << c.mode << " " << c.text;
  }
}

TEST(ValueSyntaxTest, OctaveCarriesOverToLaterNoteNames) {
  TextRun fixture("c5 e\n");
  RunContext& run = fixture.run();
  ASSERT_EQ(fixture.readNextLine(), 0);
  run.iblock.inputMode = source::kNo;
  float value = 0;
  ASSERT_TRUE(parseValue(run.parser, value));
  // The first call stops at the blank after "c5"; stepping over it puts the cursor on "e".
  ++run.cursor.pos;
  ASSERT_TRUE(parseValue(run.parser, value));
  // 5 * 12 + 4; in the starting octave 4 a bare e would be 52.
  EXPECT_EQ(value, 64);
  EXPECT_EQ(run.iblock.octave, 5);
}

// A note name run straight into a letter that begins another one: the values stay as they
// were (two notes), with a warning that names the text and the spelling meant.
TEST(ValueSyntaxTest, NoteNamesRunningIntoAnotherNoteAreWarned) {
  const struct {
    const char* text;
    // Only one name is read, so the 4 in "eb4" belongs to the b, and e takes the starting octave:
    // 48 + 4 = 52.
    float first;        // the value of the first note read
    const char* after;  // the detail line of the warning; "" for no warning
  } cases[] = {
      {"eb4", 52, "\"eb4\" reads as e, then b4; a flat is written \"ef4\".\n"},
      {"c4e4", 48, "\"c4e4\" reads as c4, then e4; two notes are written apart: \"c4 e4\".\n"},
      {"cF4", 48, "\"cF4\" reads as c, then F4; a flat is written \"cf4\".\n"},
      {"cS4", 48, "\"cS4\" reads as c, then S4; a sharp is written \"cs4\".\n"},
      {"eB", 52, "\"eB\" reads as e, then B; a flat is written \"ef\".\n"},
      {"c4b", 48, "\"c4b\" reads as c4, then b; two notes are written apart: \"c4 b\".\n"},
      {"gX3", 55, "\"gX3\" reads as g, then X3; a repeat is written \"gx3\".\n"},
      // Accidentals, operators, separators and rests are no second note.
      {"ef4 g", 51, ""}, {"bfs4", 59, ""}, {"c4x3", 48, ""}, {"c4:e4", 48, ""}, {"c4'e", 48, ""},
      {"c4,e", 48, ""},  {"cr", 48, ""},   {"c4/", 48, ""},
  };
  const char* kWarning = "\n\nWARNING: Line 1: A note name runs into a letter that begins another note.\n";
  for (const auto& c : cases) {
    TextRun fixture(std::string(c.text) + "\n");
    RunContext& run = fixture.run();
    ASSERT_EQ(fixture.readNextLine(), 0);
    run.iblock.inputMode = source::kNo;
    float value = 0;
    ASSERT_TRUE(parseValue(run.parser, value)) << c.text;
    EXPECT_EQ(value, c.first) << c.text;
    std::string screen = fixture.screen();
    // Rows without a warning must leave the screen wholly empty; the others are matched at the
    // head and tail only.
    if (*c.after == '\0') {
      EXPECT_EQ(screen, "") << c.text;
      continue;
    }
    EXPECT_EQ(screen.substr(0, std::strlen(kWarning)), kWarning) << c.text;
    EXPECT_EQ(screen.substr(screen.size() - std::strlen(c.after)), c.after) << c.text;
  }
  // -s silences the detail line with the warning.
  TextRun quiet("eb4\n");
  // The same text warns in the table above, so the empty screen is due to this flag.
  quiet->reporter.silent = true;
  ASSERT_EQ(quiet.readNextLine(), 0);
  quiet->iblock.inputMode = source::kNo;
  float value = 0;
  ASSERT_TRUE(parseValue(quiet.run().parser, value));
  EXPECT_EQ(quiet.screen(), "");
}

TEST(ValueSyntaxTest, StartCharacters) {
  using namespace globals;
  // Acceptance depends on the mode and a single character, so no line is read here. It doesn't
  // promise a value: '.' may start a rhythm though ".5" fails to parse, and '9' may start a note
  // though a bare "4" fails.
  struct Start {
    int mode;
    const char* accepted;
    const char* refused;
  };
  const Start cases[] = {
      {source::kRe, "09+-.zZ", "ax,:"}, {source::kRh, "4+-.z", "a"},  {source::kDb, "9.z", "x"},
      {source::kIn, "09+-", ".zZa"},    {source::kNo, "aZr9", "+-.:"}, {source::kOp, "8+-z", ".a"},
      {source::kHz, "", "09azZ"},
  };
  for (const Start& s : cases) {
    TextRun fixture;
    fixture.run().iblock.inputMode = s.mode;
    for (const char* c = s.accepted; *c; ++c) EXPECT_TRUE(canStartValue(fixture.run().parser, *c)) << s.mode << *c;
    for (const char* c = s.refused; *c; ++c) EXPECT_FALSE(canStartValue(fixture.run().parser, *c)) << s.mode << *c;
  }
}

}  // namespace
}  // namespace velk::iblock
