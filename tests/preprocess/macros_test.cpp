#include "preprocess/macros.h"

#include "support/text_run.h"

namespace velk::preprocess {
namespace {

using MacroTest = velk::testing::TextRunTest;

struct DefinitionCase {
  const char* input;
  const char* table;  // dumpMacroTable afterwards
};

TEST_F(MacroTest, DefinitionsAreStoredNewestFirst) {
  const DefinitionCase cases[] = {
      {"#define m #x y#\n", "m #x y#\n"},
      {"#define m ##\n", "m ##\n"},
      {"#define  /* c */ m ; c\n #x#\n", "m #x#\n"},
      {"#define tr(a'b) #$a + $b#\n", "tr(a,b) #$a + $b#\n"},
      {"#define tr(a, b) #$a#\n", "tr(a,b) #$a#\n"},
      {"#define tr(a#b c,) #$a#\n", "tr(a,b,c) #$a#\n"},
      {"#define f(\n a ,\n b\n ) #x#\n", "f(a,b) #x#\n"},
      // A body over three lines keeps its two line feeds; "#" in comments does not end it.
      {"#define m #one\ntwo ; # not yet\nthree /* # */#\n",
       "m #one \ntwo ; # not yet \nthree /* # */#\n"},
      {"#define a #1#\n#define b #2#\n", "b #2#\na #1#\n"},
      {"#define a #1#\n#undef a\n#define a #3#\n", "a #3#\n"},
      {"#define a #1#\n#define b #2#\n#undef a\n#define a #3#\n", "a #3#\nb #2#\n"},
  };
  for (const DefinitionCase& c : cases) {
    reset();
    EXPECT_EQ(readGlobals(c.input), -1) << c.input;
    EXPECT_EQ(dumpMacroTable(run().macros), c.table) << c.input;
  }
}

struct ErrorCase {
  const char* input;
  int code;
  const char* message;  // what the command printed itself (for 1000)
};

TEST_F(MacroTest, BadDefinitionsAndRemovals) {
  const ErrorCase cases[] = {
      {"#defin m #x#\n", 80, ""},
      {"#definem #x#\n", 80, ""},
      {"#undefx\n", 80, ""},
      {"#define m x#\n", kBodyNotEnclosed, ""},
      {"#define 1m #x#\n", 88, ""},
      {"#define m() #x#\n", 88, ""},
      {"#define m(a,1) #x#\n", 88, ""},
      {"#define m #x#\n#define m #y#\n", 84, ""},
      {"#define m #never closed\nmore\n", 8, ""},
      {"#undef m\n", 91, ""},
      {"#define a #1#\n#undef b\n", 1000,
       "\n\nERROR: Line 2: There is no macro \"b\" in your input file!\n"},
  };
  for (const ErrorCase& c : cases) {
    reset();
    EXPECT_EQ(readGlobals(c.input), c.code) << c.input;
    EXPECT_EQ(screen(), c.message) << c.input;
  }
}

TEST_F(MacroTest, MoreThan128ParametersAreRefused) {
  std::string params = "a0";
  for (int k = 1; k <= 128; ++k) params += ",a" + std::to_string(k);
  EXPECT_EQ(readGlobals("#define p(" + params + ") #x#\n"), 1000);
  EXPECT_EQ(screen(),
            "\n\nERROR: Line 1: The macro has exceeded the maximum number\n"
            "of parameters allowed (128).\n");
  reset();
  params.resize(params.rfind(','));
  EXPECT_EQ(readGlobals("#define p(" + params + ") #x#\n"), -1);
  ASSERT_NE(findMacro(run().macros, "p"), nullptr);
  EXPECT_EQ(findMacro(run().macros, "p")->argNames.size(), 128u);
}

class ExpansionTest : public MacroTest {
 protected:
  // Defines the macros of `definitions`, then reads `text` as one line.
  int expand(std::string_view definitions, std::string_view text) {
    EXPECT_EQ(readGlobals(definitions), -1) << definitions;
    feed(text);
    return source::readLine(run().reader);
  }
};

struct ExpansionCase {
  const char* definitions;
  const char* text;
  const char* expanded;
};

TEST_F(ExpansionTest, CallsAreReplacedInTheLine) {
  const char* kTr = "#define tr(a'b) #$a + $b#\n";
  const ExpansionCase cases[] = {
      {kTr, "x $tr(1'2) y", "x 1 + 2 y"},
      {kTr, "$tr( 1 #2)", " 1  + 2"},
      {kTr, "$tr(1#2#3)", "1 + 2#3"},
      {kTr, "$tr('2)", " + 2"},
      // A call with arguments ends at the ")" of its last argument, also after a space.
      {kTr, "$tr (1'2) z", "1 + 2 z"},
      {kTr, "$tr(1'(2)) z", "1 + (2) z"},
      {"#define tr(a, b) #$a + $b#\n", "$tr(1'2)", "1 + 2"},
      {"#define m #M#\n", "$m(x) $m (x)", "M M (x)"},
      {"#define m #M#\n", "$m(a(b)c)d", "Md"},
      {"#define m #M#\n", "$m$m;$m", "MM;$m"},
      // A body that calls other macros is expanded completely.
      {"#define a #<$b>#\n#define b #$c$c#\n#define c #c#\n", "$a", "<cc>"},
      // Parameters are looked up before the table, also inside a nested call's arguments.
      {"#define a #A#\n#define f(a) #[$a]#\n", "$f(1) $a", "[1] A"},
      {"#define g(y) #($y)#\n#define f(x) #$g($x)#\n", "$f(7)", "(7)"},
      // An argument that begins with a call is expanded by the rescan of the line.
      {"#define m #M#\n#define f(x) #<$x>#\n", "$f($m)", "<M>"},
      {"#define m #one\ntwo#\n", "$m!", "one \ntwo!"},
      {"#define nothing ##\n", "a$nothing b", "a b"},
  };
  for (const ExpansionCase& c : cases) {
    reset();
    EXPECT_EQ(expand(c.definitions, c.text), 0) << c.text;
    EXPECT_EQ(line(), c.expanded) << c.text;
  }
}

struct CallErrorCase {
  const char* definitions;
  const char* text;
  int code;
  const char* message;
};

TEST_F(ExpansionTest, BadCalls) {
  const char* kTr = "#define tr(a'b) #$a + $b#\n";
  const CallErrorCase cases[] = {
      {kTr, "$tr(1)", 86, ""},
      {kTr, "$tr(1'2'3)", 82, ""},
      {kTr, "$tr 1'2", 85, ""},
      {"#define d(a,a) #$a#\n", "$d(1'2)", 84, ""},
      {kTr, "$nope x", 1000, "\n\nERROR: Line 1: There is no macro \"nope\" in your input file!\n"},
      {kTr, "$9", 1000, "\n\nERROR: Line 1: There is no macro \"\" in your input file!\n"},
      {"#define a #$a#\n", "$a", 1000,
       "\n\nERROR: Line 1: Macro \"a\" keeps expanding into itself (more than 64 nested "
       "expansions).\n"},
      {"#define a #x$b#\n#define b #y$a#\n", "$a", 1000,
       "\n\nERROR: Line 1: Macro \"a\" keeps expanding into itself (more than 64 nested "
       "expansions).\n"},
      {"#define f(x) #$f($x)#\n", "$f(1)", 1000,
       "\n\nERROR: Line 1: Macro \"f\" keeps expanding into itself (more than 64 nested "
       "expansions).\n"},
      {"#define m #a$m#\n#define f(x) #$m#\n", "$f(1)", 1000,
       "\n\nERROR: Line 1: Macro \"m\" keeps expanding into itself (more than 64 nested "
       "expansions).\n"},
  };
  for (const CallErrorCase& c : cases) {
    reset();
    run().reporter.silent = true;
    EXPECT_EQ(expand(c.definitions, c.text), c.code) << c.text;
    EXPECT_EQ(screen(), c.message) << c.text;
  }
}

// Levels 1..levels of a macro each calling the level below twice, with level 0 empty: a call
// of the top level makes 2^(levels+1) - 1 expansions of a text that stays short. With
// `parameter` each level takes an argument, so that every call is expanded in a body of its own.
std::string doublingMacros(int levels, bool parameter) {
  std::string text = parameter ? "#define m0(x) ##\n" : "#define m0 ##\n";
  for (int k = 1; k <= levels; ++k) {
    std::string below = "$m" + std::to_string(k - 1) + (parameter ? "(x)" : "");
    text += "#define m" + std::to_string(k) + (parameter ? "(x)" : "") + " #" + below + below + "#\n";
  }
  return text;
}

TEST_F(ExpansionTest, ALineHasABudgetOfExpansions) {
  const std::string kBudgetPassed = "takes the line past 100000 macro expansions (the most for one line).\n";
  const struct {
    std::string definitions;
    const char* text;
    int code;
    const char* message;  // the start of the message for 1000
  } cases[] = {
      // 2^16 - 1 expansions fit; 2^17 - 1 do not, counted in the line or inside bodies.
      {doublingMacros(15, false), "$m15", 0, ""},
      {doublingMacros(16, false), "$m16 x", 1000, "Macro \"m1\" "},
      {doublingMacros(40, false), "$m40", 1000, "Macro \"m3\" "},
      {doublingMacros(15, true), "$m15(x)", 0, ""},
      {doublingMacros(40, true), "$m40(x)", 1000, "Macro \"m1\" "},
  };
  for (const auto& c : cases) {
    reset();
    run().reporter.silent = true;
    EXPECT_EQ(expand(c.definitions, c.text), c.code) << c.definitions;
    std::string message = c.code ? "\n\nERROR: Line 1: " + std::string(c.message) + kBudgetPassed : "";
    EXPECT_EQ(screen(), message) << c.definitions;
  }
  // The budget is the line's: each line of a file may use it.
  reset();
  run().reporter.silent = true;
  EXPECT_EQ(expand(doublingMacros(15, false), "$m15"), 0);
  feed("$m15 two");
  EXPECT_EQ(source::readLine(run().reader), 0);
  EXPECT_EQ(line(), " two");
}

TEST_F(ExpansionTest, AnExpansionNeverOverflowsTheLine) {
  std::string definition = "#define big #" + std::string(2000, 'x') + "#\n";
  run().reporter.silent = true;
  EXPECT_EQ(expand(definition, "$big $big $big"), 1000);
  EXPECT_EQ(screen(),
            "\n\nERROR: Line 1: Expanding macro \"big\" makes the line exceed the maximum number\n"
            "of characters allowed (4095).\n");
  EXPECT_EQ(line(), std::string(2000, 'x') + " " + std::string(2000, 'x') + " $big");
}

TEST_F(ExpansionTest, EveryReplacementIsAnnouncedUnlessSilent) {
  EXPECT_EQ(expand("#define f(a) #<$a>#\n", "$f(1)"), 0);
  EXPECT_EQ(screen(),
            "\n\tExpanding macro \"a\" into line 1..."
            "\n\tExpanding macro \"f\" into line 1...");
  reset();
  run().reporter.silent = true;
  EXPECT_EQ(expand("#define f(a) #<$a>#\n", "$f(1)"), 0);
  EXPECT_EQ(line(), "<1>");
  EXPECT_EQ(screen(), "");
}

TEST(SkipMacroCall, StepsOverTheNameAndABalancedGroup) {
  const struct {
    const char* text;
    int end;
  } cases[] = {{"$m x", 2}, {"$m(a(b)c)d", 9}, {"$m (a)", 2}, {"$m(open", 7}, {"$", 1}};
  for (const auto& c : cases) {
    int pos = 0;
    skipMacroCall(c.text, pos);
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

}  // namespace
}  // namespace velk::preprocess
