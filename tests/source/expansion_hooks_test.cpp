#include "source/expansion_hooks.h"

#include "support/text_run.h"

namespace velk::source {
namespace {

class ExpansionHookTest : public velk::testing::TextRunTest {
 protected:
  // The lines of `text` as the reader hands them out, joined by "|".
  std::string readAll(std::string_view text) {
    run().reporter.silent = true;
    addMacro(run().macros, {"m", {}, "M"});
    addConstant(run().constants, "a", 2.5);
    feed(text);
    std::string seen;
    int code = 0;
    while ((code = readLine(run().reader)) == 0) {
      if (!seen.empty()) seen += '|';
      seen += line();
    }
    EXPECT_EQ(code, -1) << text;
    return seen;
  }
};

TEST_F(ExpansionHookTest, CommentsAndDefinitionsAreLeftAlone) {
  const struct {
    const char* text;
    const char* seen;
  } cases[] = {
      {"$m ~a ; $m ~a\n$m\n", "M 2.500 ; $m ~a |M "},
      {"$m /* $m ~a\n$m ~a */ $m ~a\n", "M /* $m ~a |$m ~a */ M 2.500 "},
      // Inside a definition, from its "#" through the body's closing "#", across lines.
      {"#define x #$m ~a\n$m ~a ; # still body\n# $m ~a\n", "#define x #$m ~a |$m ~a ; # still body |# M 2.500 "},
      {"#define x(p#q) #$p ~a# $m ~a\n", "#define x(p#q) #$p ~a# M 2.500 "},
      {"#define x /* # */ #$m# $m\n", "#define x /* # */ #$m# M "},
      // "#c", "#e", "#i" and "#u" end the macro scan of the line; constants are still read.
      {"#const b ~a $m\n", "#const b 2.500 $m "},
      {"#undef m $m\n", "#undef m $m "},
      // After ">" a "#" opens no definition, wherever the ">" stands.
      {"> #x $m ~a\n", "> #x M 2.500 "},
      {"$m\n", "M "},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(readAll(c.text), c.seen) << c.text;
  }
  reset();
  std::string far = std::string(85, ' ') + "> #x $m";
  EXPECT_EQ(readAll(far + "\n"), std::string(85, ' ') + "> #x M ");
}

TEST_F(ExpansionHookTest, CommentStateCarriesAcrossLinesAndReplacements) {
  const struct {
    const char* text;
    const char* seen;
  } cases[] = {
      // A "/*" inside a ";" comment is comment text, as for the reader.
      {"$m ; /* x\n$m */ $m\n", "M ; /* x |M */ M "},
      // Block comments nest.
      {"/* a /* b */ $m ~a */ $m ~a\n", "/* a /* b */ $m ~a */ M 2.500 "},
      {"/* x\n*/ #define y #$m ~a# $m ~a\n", "/* x |*/ #define y #$m ~a# M 2.500 "},
      {"; #define y #$m\n$m\n", "; #define y #$m |M "},
      // A block comment inside a definition hides its "#" on the next line as well.
      {"#define y #b /* x\n# */ $m ~a # $m ~a\n", "#define y #b /* x |# */ $m ~a # M 2.500 "},
      // A line feed of a replacement ends a ";" comment, for macro calls and constants alike.
      {"$k\n", "x ; c\nM 2.500 "},
      // A reference expanded before a definition on its line leaves the definition's body
      // alone, whether its text is longer or shorter than the reference.
      {"~a #define y #~a# ~a\n", "2.500 #define y #~a# 2.500 "},
      {"~abcdefgh #define y #~a# ~a\n", "1.000 #define y #~a# 2.500 "},
      {"~[1] ~abcdefgh #define y #~a\n~a # ~a\n", "1.000 1.000 #define y #~a |~a # 2.500 "},
  };
  for (const auto& c : cases) {
    reset();
    addMacro(run().macros, {"k", {}, "x ; c\n$m ~a"});
    addConstant(run().constants, "abcdefgh", 1);
    EXPECT_EQ(readAll(c.text), c.seen) << c.text;
  }
}

TEST_F(ExpansionHookTest, TheExpansionsFileGetsEveryExpandedLine) {
  enableExpansions();
  readAll("$m\n~a\n");
  EXPECT_EQ(expansions(), "M \n2.500 \n");
}

}  // namespace
}  // namespace velk::source
