// The hints: a composer's mistakes, each with the message Velk has always given for it and the
// line "hint: ..." that follows, on whole runs in memory (include/velk.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/report.h"
#include "velk.h"

namespace velk {
namespace {

// Runs small inputs through the whole program in memory and judges each by the text it leaves on
// the error stream. A fixed table pairs faulty inputs with the message and hint they must bring;
// one test checks those pairs, another checks that the program's own list of hints is covered by
// the table, and a third repeats the table with -s and -q. The last two tests use inputs of their
// own, for the place of a hint and for cases that must have none. Each run is created, filled,
// executed, read and freed inside one helper, so no state passes between cases except the constant
// table.
struct Outcome {
  int status = 0;
  std::string screen;
};

// The options go between the program name and the two file names, so an option and its value, such
// as "-D" and "seed=3.7", must be neighbours in the vector.
Outcome runOn(const std::string& input, std::vector<const char*> options) {
  velk_run* run = velk_new();
  // The name has to equal the input argument pushed below; it is also the file name the GNU form
  // of a message begins with.
  velk_add_file(run, "in.vk", input.data(), input.size());
  std::vector<const char*> arguments = {"velk"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("in.vk");
  arguments.push_back("out.sco");
  Outcome result;
  result.status = velk_main(run, static_cast<int>(arguments.size()), arguments.data());
  // Starts at zero so that, if the pointer comes back null and the size is left alone, the assign
  // below copies nothing from the empty string.
  size_t size = 0;
  const char* screen = velk_file(run, "<stderr>", &size);
  // Copied by length into a string of its own before the run is freed, so the result does not rest
  // on memory obtained from the run.
  result.screen.assign(screen ? screen : "", size);
  velk_free(run);
  return result;
}

// The hint lines of a screen, in order.
std::vector<std::string> hintLines(const std::string& screen) {
  std::vector<std::string> hints;
  // The newline in the pattern means that only a line beginning with "hint: " counts. Stepping on
  // by one character keeps the newline that ends one hint available as the start of the next, so
  // adjacent hints are both found. If the last hint has no newline, the length becomes huge and
  // substr stops at the end of the text.
  for (size_t at = screen.find("\nhint: "); at != std::string::npos; at = screen.find("\nhint: ", at + 1))
    hints.push_back(screen.substr(at + 1, screen.find('\n', at + 1) - at - 1));
  return hints;
}

// A block of five p-fields around one statement: p2 to p5 with `p4` in place of p4.
std::string block(const std::string& p4) {
  return "i1 = 5 0 4 {\np2 4\np3 1\n" + p4 + "\np5 no c4\n}\n";
}

struct Mistake {
  const char* label;
  // Line numbers in the message and the hint count from the start of this text, so adding a line
  // to an input shifts both.
  std::string input;
  std::vector<const char*> options;
  // Matched as a complete line, so trailing blanks count: the #if row ends in a space after its
  // question mark.
  const char* message;  // the message line as Velk has always printed it
  // Must begin with "hint: ", since one test cuts off those six characters before comparing.
  const char* hint;
};

const std::vector<Mistake>& mistakes() {
  // Built on the first call and kept until the program ends, so the tests can share one reference.
  static const std::vector<Mistake> table = {
      {"a missing } before the next block", "i1 = 5 0 4 {\np2 4\np3 1\np4 db 70\np5 70\n" + block("p4 60"), {},
       "ERROR: Line 6: Data is out of bounds.",
       "hint: the i-block opened on line 1 has no \"}\" before the next block."},
      {"a missing } before a block read as notes", "i1 = 5 0 4 {\np2 4\np3 1\np4 db 70\np5 no c4\n\n" + block("p4 60"), {},
       "ERROR: Line 8: Duplicate p-fields are not allowed.",
       "hint: the i-block opened on line 1 has no \"}\" before the block of line 7."},
      {"a missing } at the end", "i1 = 5 0 4 {\np2 4\np3 1\np4 db 70\np5 70\n", {},
       "ERROR: Reached end-of-file before \"}\" was found.", "hint: the i-block opened on line 1 has no \"}\"."},
      {"raa(", block("p4 raa(T 1 60 70)"), {}, "ERROR: Line 4: Illegal characters between DDF name and \"(\".",
       "hint: \"raa\" is no command; the nearest: ra."},
      {"sel(", block("p4 sel(T 1 60 70)"), {}, "ERROR: Line 4: Illegal characters between DDF name and \"(\".",
       "hint: \"sel\" is no command; the nearest: se."},
      {"a g-block word", "tee(90)\n" + block("p4 60"), {},
       "ERROR: Line 1: Illegal characters between command name and \"(\"",
       "hint: \"tee\" is no command; the nearest: te."},
      {"tempo(", "tempo(90)\n" + block("p4 60"), {},
       "ERROR: Line 1: Illegal characters between command name and \"(\"",
       "hint: \"tempo\" is no command; the nearest: te."},
      {"seed(", "seed(4)\n" + block("p4 60"), {}, "ERROR: Line 1: Invalid G-block command or character.",
       "hint: \"seed\" is no command; the nearest: rs."},
      {"walk(", block("p4 walk(T 1 1 2)"), {}, "ERROR: Line 4: Data is out of bounds.",
       "hint: \"walk\" is no command; the nearest: rw."},
      {"dc", block("p4 dc 70"), {}, "ERROR: Line 4: Data is out of bounds.",
       "hint: \"dc\" is no command; the nearest: db, dv, ac."},
      {"I1", "I1 = 5 0 4 {\n", {}, "ERROR: Line 1: Invalid G-block command or character.",
       "hint: an i-block begins with a small \"i\": i1 = ..."},
      {"1e3", block("p4 1e3"), {}, "ERROR: Line 4: Data is out of bounds.",
       "hint: numbers are written without an exponent: 1000, not 1e3."},
      {"mo with exp", block("p4 mo(T 1 exp 60 70)"), {}, "ERROR: Line 4: Value(s) or []s missing?",
       "hint: \"exp\" is no curve type; the nearest: e."},
      {"[60 70)", block("p4 ra(T 1 [60 70))"), {}, "ERROR: Line 4: A maximum of two values expected.",
       "hint: a range in []s ends with \"]\": \"[60 70]\"."},
      {"a range alone", block("p4 [60 70]"), {}, "ERROR: Line 4: Data is out of bounds.",
       "hint: a range in []s is an argument of a generator command: ra(T 1 [60 70])."},
      {"c#4", "i1 = 5 0 4 {\np2 4\np3 1\np4 60\np5 no c#4\n}\n", {},
       "ERROR: Line 5: Value out of bounds or syntax error.",
       "hint: a sharp is written s (cs4), a flat f (df4), a natural n."},
      {"c10", "i1 = 5 0 4 {\np2 4\np3 1\np4 60\np5 no c10\n}\n", {},
       "ERROR: Line 5: Value out of bounds or syntax error.", "hint: octaves run 0 to 9; \"c10\" asks for octave 10."},
      {"db 100", block("p4 db 100"), {}, "ERROR: Line 4: Value out of bounds or syntax error.",
       "hint: decibels run 0 to 96; 100 is outside."},
      {"4 db 70", "i1 = 5 0 4 {\np2 4\np3\n4 db 70\np5 no c4\n}\n", {}, "ERROR: Line 4: P3 input must be \"re\" or \"in\".",
       "hint: a p-field statement begins with p and its number: is the \"p\" of \"p4\" missing?"},
      {"a missing p5", "i1 = 6 0 4 {\np2 4\np3 1\np4 60\np6 no c4\n}\n", {},
       "ERROR: Line 6: Whoops, some p-fields were skipped.",
       "hint: the i-block of line 1 has 6 p-fields, and no statement for p5."},
      {"-D seed=3.7", "rs(~seed)\n" + block("p4 ra(T 1 60 70)"), {"-D", "seed=3.7"}, "ERROR: Line 1: Missing \")\".",
       "hint: the seed of rs is a whole number from 0 to 65535, not 3.700."},
      {"three arguments for two", "#define m(a, b) #$a $b#\n" + block("p4 $m(60'70'80)"), {},
       "ERROR: Line 5: Stray \"'\" found -- too many macro arguments in call?",
       "hint: macro \"m\" takes 2 arguments; the call gives 3."},
      {"one argument for two", "#define m(a, b) #$a $b#\n" + block("p4 $m(60)"), {},
       "ERROR: Line 5: Error in macro syntax. (Bad # of arguments?)",
       "hint: macro \"m\" takes 2 arguments; the call gives 1."},
      {"an unclosed /*", "te(60)\n/* the tune\n" + block("p4 60"), {},
       "ERROR: Comments seemed to be mismatched... reached EOF.", "hint: the \"/*\" of line 2 has no \"*/\"."},
      {"an unclosed /* in a block", block("p4 60 /* 70"), {}, "ERROR: Line 6: Reached EOF! (missing comment \"*/\"?)",
       "hint: the \"/*\" of line 4 has no \"*/\"."},
      {"a macro body without its #", "#define tune #c4 d e\n" + block("p4 60"), {},
       "ERROR: EOF reached: missing macro body end (#).", "hint: the macro body begun on line 1 has no closing \"#\"."},
      {"a misspelt macro", "#define melody #c4 d e#\n" + block("p4 60\np5 no $melodie"), {},
       "ERROR: Line 6: There is no macro \"melodie\" in your input file!",
       "hint: \"melodie\" is no macro; the nearest: melody."},
      {"a misspelt constant", "#const tempo 90\n" + block("p4 ~tempi"), {},
       "ERROR: Line 5: There is no constant \"tempi\" in your input file!",
       "hint: \"tempi\" is no constant; the nearest: tempo."},
      {"an #if without #endif", "te(60)\n#if(1)\n" + block("p4 60"), {},
       "ERROR: Line 8: \"#if\" statement: missing an \"#endif\"? ", "hint: the \"#if\" of line 2 has no \"#endif\"."},
      {"p3 .8.5", "i1 = 5 0 4 {\np2 2\np3 .8.5\np4 60\np5 no c4\n}\n", {},
       "WARNING: Line 3: A number with two decimal points reads as two numbers.",
       "hint: \".8.5\" reads as .8 and then .5; a space or a comma between two values makes that plain."},
  };
  return table;
}

TEST(Hints, EachMistakeKeepsItsMessageAndGetsItsHint) {
  for (const Mistake& m : mistakes()) {
    Outcome run = runOn(m.input, m.options);
    // The newlines on both sides demand the entire line; a longer message that merely contains
    // this text does not match.
    size_t message = run.screen.find(std::string("\n") + m.message + "\n");
    ASSERT_NE(message, std::string::npos) << m.label << "\n" << run.screen;
    std::vector<std::string> hints = hintLines(run.screen);
    // Stops the test here unless there is exactly one hint, as the next line reads element 0.
    ASSERT_EQ(hints.size(), 1u) << m.label << "\n" << run.screen;
    EXPECT_EQ(hints[0], m.hint) << m.label;
    // Both positions are those of the newline before the line, so this proves the order, not that
    // the two are adjacent.
    EXPECT_GT(run.screen.find("\nhint: "), message) << m.label;
  }
}

// Every hint of the list is shown by a mistake of the table: its words up to the first value.
TEST(Hints, EveryHintOfTheListHasAMistake) {
  for (const char* format : diagnostics::hintTable()) {
    std::string_view fixed(format);
    // Without a "%" find gives npos and the whole format is kept. A new format in the list
    // therefore needs a row in the table whose hint starts with the same fixed words.
    fixed = fixed.substr(0, fixed.find('%'));
    bool shown = false;
    for (const Mistake& m : mistakes())
      shown = shown || std::string_view(m.hint).substr(6).starts_with(fixed);
    EXPECT_TRUE(shown) << format;
  }
}

// -s and -q leave the hints out and the messages as they were.
TEST(Hints, SilentAndQuietLeaveThemOut) {
  for (const Mistake& m : mistakes()) {
    for (const char* option : {"-s", "-q"}) {
      std::vector<const char*> options = m.options;
      // Appended to a copy, after the row's own options, so that "-D" stays next to its value.
      options.push_back(option);
      Outcome run = runOn(m.input, options);
      EXPECT_TRUE(hintLines(run.screen).empty()) << m.label << " " << option << "\n" << run.screen;
      bool warning = std::string(m.message).starts_with("WARNING");
      // Errors must still be printed under both options, while the row whose message is a warning
      // must lose it along with its hint.
      EXPECT_EQ(run.screen.find(m.message) != std::string::npos, !warning) << m.label << " " << option;
    }
  }
}

// At a line the hint follows the echo and its caret, in the GNU form too; a message about the
// whole run has it on the next line, before the blank line that ends an error.
TEST(Hints, WhereTheHintStands) {
  // The caret has nine blanks before it and so marks column 10, just past the "100" in columns 7
  // to 9; the GNU form below gives the same place as 4:10.
  Outcome atLine = runOn(block("p4 db 100"), {});
  EXPECT_NE(atLine.screen.find("\n\nERROR: Line 4: Value out of bounds or syntax error.\np4 db 100 \n         ^\n"
                               "hint: decibels run 0 to 96; 100 is outside.\n"),
            std::string::npos)
      << atLine.screen;
  Outcome gnu = runOn(block("p4 db 100"), {"--diagnostics=gnu"});
  EXPECT_NE(gnu.screen.find("\nin.vk:4:10: error: Value out of bounds or syntax error.\np4 db 100 \n         ^\n"
                            "hint: decibels run 0 to 96; 100 is outside.\n"),
            std::string::npos)
      << gnu.screen;
  // The input ends inside the block, so the message has no line number, and neither an echo nor a
  // caret comes between it and the hint.
  Outcome wholeRun = runOn("i1 = 5 0 4 {\np2 4\n", {});
  EXPECT_NE(wholeRun.screen.find("\nERROR: Reached end-of-file before \"}\" was found.\n"
                                 "hint: the i-block opened on line 1 has no \"}\".\n\n"),
            std::string::npos)
      << wholeRun.screen;
}

// A hint is for the message of its own code: a value that breaks no rule of its range
// brings none, and one set for a message that is not printed is not shown with the next.
TEST(Hints, NoneWithoutItsMistake) {
  // 70 lies within 0 to 96, so the unknown word after it must not bring the decibel hint.
  Outcome plain = runOn(block("p4 db 70 xyz"), {});
  EXPECT_TRUE(hintLines(plain.screen).empty()) << plain.screen;
  Outcome twice = runOn("i1 = 3 0 4 {\np2 1\np2 1\n}\n", {});
  // Shows that the error did occur, so the missing hint is not just the result of a run without
  // mistakes. The table has the same message with a hint, where an unclosed block caused it; here
  // the block is closed.
  EXPECT_NE(twice.screen.find("Duplicate p-fields"), std::string::npos) << twice.screen;
  EXPECT_TRUE(hintLines(twice.screen).empty()) << twice.screen;
  // The decibels and octaves are within the ranges the hints name and the block is closed; only
  // the absence of hints is checked.
  Outcome twoLines = runOn("i1 = 5 0 4 {\np2 4\np3 1\np4 db 70\np5 no c4 c4 r\n}\n", {});
  EXPECT_TRUE(hintLines(twoLines.screen).empty()) << twoLines.screen;
}

}  // namespace
}  // namespace velk
