/*
 * Feeds short texts to the reader of the global commands that stand before an i-block, and checks
 * the code it returns, where the cursor stops and what was written to the score. A result of 0
 * means a small "i" waits at the cursor, -1 means the input ended first, and a positive result is
 * an error code. A new TextRun is built per text, so settings and output do not carry over between
 * cases.
 */
#include "globals/global_block.h"

#include <gtest/gtest.h>

#include <string>

#include "source/command_table.h"
#include "support/text_run.h"
#include "tempo/tempo_map.h"

namespace velk::globals {
namespace {

using velk::testing::TextRun;

TEST(RunGlobalCommand, CodesOutsideTheTableAreInvalidData) {
  // A code named in the command table is refused too when it is no global command. Through the
  // reader, "pf(2)" gives this same 47, while the unknown "rx(1)" gives 22.
  for (int code : {-1, 0, int(source::kDb), int(source::kPf), int(source::kRe), int(source::kS2), int(source::kBn), 29, 1000}) {
    TextRun t("x");
    EXPECT_EQ(runGlobalCommand(t.run().globalBlock, code), 47) << code;
  }
}

struct BlockCase {
  const char* input;
  int result;
  const char* rest;    // the line from pos on afterwards
  const char* output;  // what reached the score
};

TEST(ReadGlobalBlock, Cases) {
  const BlockCase cases[] = {
      {"", -1, "", ""},
      {"\n \n\t\n", -1, "", ""},
      {"rs(1) rd(0.5) ; two commands\ni1", 0, "i1", ""},
      {"RS(2)\n  i1 0 4", 0, "i1 0 4", ""},
      {"rs(1) i1 0 4", 0, "i1 0 4", ""},                   // an i-block after a command
      {"/* c */ rs(1)\n", 22, "rs(1) ", ""},               // no command after a comment
      {"/* c */\nrs(1)\ni", 0, "i", ""},
      {"/* a\n b */ i", 0, "i", ""},
      {"; only a comment\n/* x /* y */ */\ni", 0, "i", ""},
      {"/* never closed\n", 3, "", ""},
      {"  x\n", 22, "x ", ""},
      {"I1 0 4\n", 22, "I1 0 4 ", ""},                     // only a small "i" opens a block
      {"rx(1)\n", 22, "rx(1) ", ""},
      {"rs(1) ,\n", 22, ", ", ""},
      {"pf(2)\n", 47, "(2) ", ""},
      {"> f1 0 16 10 1\n>\n", -1, "", "\n f1 0 16 10 1 \n "},
      {"  >f1 ; kept\ni", 0, "i", "\nf1 ; kept "},
      {"rs(1)>x\n", -1, "", "\nx "},                       // a command right after another
      {"#endif\n", 118, " ", ""},
      {"rs(70000)\n", 29, "70000) ", ""},
  };
  for (const BlockCase& c : cases) {
    TextRun t(c.input);
    EXPECT_EQ(readGlobalBlock(t.run().globalBlock), c.result) << c.input;
    EXPECT_EQ(t.rest(), c.rest) << c.input;
    EXPECT_EQ(t.output(), c.output) << c.input;
    // The reader reports a failure by its code alone, so the screen stays empty for the refused
    // rows as well.
    EXPECT_EQ(t.screen(), "") << c.input;
  }
}

TEST(ReadGlobalBlock, StartsOnAFreshLine) {
  TextRun t("i");
  source::setLine(t->cursor, "} left over");
  // The cursor is left inside an old line, whose remainder must be dropped, or the reader would
  // meet it before the "i".
  t->cursor.pos = 1;
  EXPECT_EQ(readGlobalBlock(t.run().globalBlock), 0);
  EXPECT_EQ(t.rest(), "i");
}

TEST(ReadGlobalBlock, PassThroughWritesNothingForMidi) {
  TextRun t("> f1 0 16 10 1\nrs(3)\n");
  t->settings.midiOutput = 1;
  EXPECT_EQ(readGlobalBlock(t.run().globalBlock), -1);
  EXPECT_EQ(t.output(), "");
}

TEST(ReadGlobalBlock, VerboseTempoListsTheMapBeforeTheIBlock) {
  TextRun listing;
  // The expected text comes from the dump itself on an untouched run, so a change of its layout
  // does not break this test.
  tempo::dumpTempoMap(listing->tempo, listing->reporter);
  TextRun t("rs(1)\ni\n");
  t->settings.verboseTempo = 1;
  EXPECT_EQ(readGlobalBlock(t.run().globalBlock), 0);
  EXPECT_EQ(t.screen(), listing.screen());
  TextRun none("rs(1)\n");
  none->settings.verboseTempo = 1;
  EXPECT_EQ(readGlobalBlock(none.run().globalBlock), -1);
  EXPECT_EQ(none.screen(), "");
}

}  // namespace
}  // namespace velk::globals
