#include "preprocess/conditionals.h"

#include "support/text_run.h"

namespace velk::preprocess {
namespace {

class ConditionalTest : public velk::testing::TextRunTest {
 protected:
  // Reads `text` to its end through the line reader; returns what the parsers would see of
  // each line handed out ("|"-joined, from the read position), or the first ErrorCode.
  std::string delivered(std::string_view text, int& code) {
    feed(text);
    std::string seen;
    while ((code = source::readLine(run().reader)) == 0) {
      if (!seen.empty()) seen += "|";
      seen += line().substr(run().cursor.pos);
    }
    if (code < 0) code = 0;
    return seen;
  }

  void defineSwitches() {
    addMacro(run().macros, {"on", {}, "1"});
    addMacro(run().macros, {"off", {}, "0"});
    addMacro(run().macros, {"via", {}, "$on"});
    addConstant(run().constants, "yes", 2);
    addConstant(run().constants, "no", 0);
  }
};

struct KeepCase {
  const char* text;
  const char* seen;
  int lines;  // lines counted at the end
};

TEST_F(ConditionalTest, FalseSectionsAreSkippedButCounted) {
  const KeepCase cases[] = {
      {"#if(1)\na\n#endif\nb\n", " |a | |b ", 4},
      {"#if(0.5)\na\n#endif\n", " |a | ", 3},
      {"#if(0.0)\na\n#endif\nb\n", " |b ", 4},
      {"  #if(0) x\na\n  #endif tail\n", " tail ", 3},
      {"#if(1) rest\n#endif\n", " rest | ", 2},
      // Nested sections inside a skipped one go with it.
      {"#if(0)\n#if(1)\na\n#endif\nb\n#endif\nc\n", " |c ", 7},
      {"#if(1)\n#if(0)\na\n#endif\nb\n#endif\n", " | |b | ", 6},
      // An #endif in a comment of a skipped section does not end it.
      {"#if(0)\n; #endif\n/* #endif\n#endif */ #endif\nc\n", " |c ", 5},
      {"#if(0)\nx #if(1) y\n#endif\n#endif\n", " ", 4},
      {"#if($on)\na\n#endif\n#if($off)\nb\n#endif\n", " |a | | ", 6},
      {"#if($via)\na\n#endif\n", " |a | ", 3},
      {"#if(~yes)\na\n#endif\n#if( ~no )\nb\n#endif\n", " |a | | ", 6},
      // #else takes the other branch, with the rest of its line read as after #endif.
      {"#if(1)\na\n#else\nb\n#endif\nc\n", " |a | |c ", 6},
      {"#if(0)\na\n#else x\nb\n#endif\nc\n", " x |b | |c ", 6},
      {"#if($off)\na\n#else\nb\n#endif\n", " |b | ", 5},
      // Nested: an #else inside a skipped branch belongs to its own #if.
      {"#if(0)\n#if(1)\na\n#else\nb\n#endif\n#else\nc\n#endif\n", " |c | ", 9},
      {"#if(1)\n#if(0)\na\n#else\nb\n#endif\n#else\nc\n#endif\n", " | |b | | ", 9},
      {"#if(0)\n/* #else */ ; #else\na\n#else\nb\n#endif\n", " |b | ", 6},
      {"#if(1)\na\n#else\n#if(1)\nb\n#else\nc\n#endif\n#endif\nd\n", " |a | |d ", 10},
  };
  for (const KeepCase& c : cases) {
    reset();
    run().reporter.silent = true;
    defineSwitches();
    int code = 0;
    EXPECT_EQ(delivered(c.text, code), c.seen) << c.text;
    EXPECT_EQ(code, 0) << c.text;
    EXPECT_EQ(run().cursor.lineNumber, c.lines) << c.text;
    EXPECT_TRUE(allIfsClosed(run().preprocessor)) << c.text;
    EXPECT_FALSE(run().cursor.skippingSection) << c.text;
  }
}

TEST_F(ConditionalTest, BadConditions) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"#if(-1)\n", 115}, {"#if(.5)\n", 115}, {"#if()\n", 115},   {"#if(x)\n", 115},
      {"#if(1\n", 116},   {"#if(1 2)\n", 116}, {"#if(0)\na\n", 117}, {"#endif\n", 118},
      {"#if(1)\n#endif\n#endif\n", 118},
      {"#else\n", 110}, {"#if(1)\n#endif\n#else\n", 110},
      {"#if(1)\n#else\n#else\n#endif\n", 111}, {"#if(0)\n#else\n#else\n#endif\n", 111},
      {"#if(1)\n#else\na\n", 117},
  };
  for (const auto& c : cases) {
    reset();
    int code = 0;
    delivered(c.text, code);
    EXPECT_EQ(code, c.code) << c.text;
  }
}

TEST_F(ConditionalTest, AnOpenSectionIsNoticedAtTheEnd) {
  int code = 0;
  delivered("#if(1)\n#if(0)\n#endif\n", code);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(allIfsClosed(run().preprocessor));
  EXPECT_EQ(run().conditionals.ifDepth, 1);
}

TEST_F(ConditionalTest, TheMacroCommandOnlyConsumesAnIf) {
  // "#if (1)" is no conditional line; the g-block reader gives it to the macro command.
  EXPECT_EQ(readGlobals("#if (1)\n"), 114);
  reset();
  EXPECT_EQ(readGlobals("#if(1) #if(0) #endif\n#endif\n"), -1);
  EXPECT_TRUE(allIfsClosed(run().preprocessor));
  reset();
  EXPECT_EQ(readGlobals("#if(1) #else #endif\n#endif\n"), -1);
  EXPECT_TRUE(allIfsClosed(run().preprocessor));
}

TEST_F(ConditionalTest, SkippedAndConditionalLinesStayOutOfTheExpansionsFile) {
  enableExpansions();
  int code = 0;
  delivered("a\n#if(0)\nb\n#endif\n#if(1)\nc\n#else\nd\n#endif\n#if(0)\ne\n#else\nf\n#endif\n", code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(expansions(), "a \nc \nf \n");
}

}  // namespace
}  // namespace velk::preprocess
