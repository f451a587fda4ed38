/*
 * Checks how the start of a text is matched to a command code, how far the position moves, and
 * which commands may begin at a given place. Recognition and permission are tested apart:
 * recogniseCommand fills in a code with its suffix, while mayStartCommand only answers yes or no
 * for a word in a global block, a statement or a specifier.
 */
#include "source/command_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace velk::source {
namespace {

struct WordCase {
  const char* text;
  bool recognised;
  int code;
  int endPos;
  int32_t suffix;     // for "re" and "bn"
  bool quarterTones;  // for "no" and "op"
};

// A suffix must touch its word. Without one, re falls back to 3 and bn to 4, and the position
// stays at 2. A digit out of range (above 7 for re, above 6 for bn) or a second digit, as in re12,
// rejects the whole word instead of using the default. After # or > the position is 1, so the rest
// of the word is still to be read.
TEST(RecogniseCommand, WordsAndSuffixes) {
  const WordCase cases[] = {
      {"re5)", true, kRe, 3, 5, false},
      {"RE7", true, kRe, 3, 7, false},
      {"re0", true, kRe, 3, 0, false},
      {"re 5", true, kRe, 2, 3, false},  // a space: no suffix, the digit is left
      {"re(", true, kRe, 2, 3, false},
      {"re8", false, kRe, -1, 0, false},
      {"re12", false, kRe, -1, 0, false},
      {"bn6", true, kBn, 3, 6, false},
      {"Bn0x", true, kBn, 3, 0, false},
      {"bn", true, kBn, 2, 4, false},
      {"bn7", false, kBn, -1, 0, false},
      {"nox", true, kNo, 3, 0, true},
      {"NOX", true, kNo, 3, 0, true},
      {"no", true, kNo, 2, 0, false},
      {"no(", true, kNo, 2, 0, false},
      {"opX", true, kOp, 3, 0, true},
      {"op1", true, kOp, 2, 0, false},
      {"#const", true, kConst, 1, 0, false},
      {"#Const", true, kConst, 1, 0, false},
      {"#define", true, kMacro, 1, 0, false},
      {"#", true, kMacro, 1, 0, false},
      {"> f1", true, kPassThrough, 1, 0, false},
      {"zz", false, 0, -1, 0, false},
      {"r", false, 0, -1, 0, false},
      {"", false, 0, -1, 0, false},
  };
  for (const WordCase& c : cases) {
    RecognisedCommand command;
    int pos = 0;
    bool recognised = recogniseCommand(command, c.text, pos);
    EXPECT_EQ(recognised, c.recognised) << c.text;
    // The remaining columns of a rejected word are placeholders and are not compared.
    if (!recognised) continue;
    EXPECT_EQ(command.code, c.code) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
    if (c.code == kRe || c.code == kBn) {
      EXPECT_EQ(command.suffix, c.suffix) << c.text;
    }
    EXPECT_EQ(command.quarterTones, c.quarterTones) << c.text;
  }
}

TEST(RecogniseCommand, EveryTwoLetterWordInAnyCase) {
  const std::pair<const char*, int> words[] = {
      {"ex", kEx}, {"te", kTe}, {"db", kDb}, {"dv", kDv}, {"hz", kHz}, {"ho", kHo},
      {"in", kIn}, {"mo", kMo}, {"se", kSe}, {"no", kNo}, {"op", kOp}, {"pf", kPf},
      {"od", kOd}, {"re", kRe}, {"rh", kRh}, {"ra", kRa}, {"rd", kRd}, {"rs", kRs},
      {"rw", kRw}, {"ms", kMs}, {"xx", kXx}, {"s2", kS2}, {"tr", kTr}, {"bn", kBn},
      {"sr", kSr},
  };
  for (const auto& [word, expected] : words) {
    for (std::string text : {std::string(word), std::string{char(std::toupper(word[0])), word[1]},
                             std::string{word[0], char(std::toupper(word[1]))}}) {
      RecognisedCommand command;
      int pos = 0;
      // The space keeps re, bn, no and op from finding a suffix, so each word ends at position 2.
      text += " ";
      EXPECT_TRUE(recogniseCommand(command, text.c_str(), pos)) << text;
      EXPECT_EQ(command.code, expected) << text;
      EXPECT_EQ(pos, 2) << text;
      // Looking the code up again must lead back to an entry with the same code; the null check
      // comes first because the next line dereferences the result.
      ASSERT_NE(commandWordFor(expected), nullptr) << text;
      EXPECT_EQ(commandWordFor(expected)->code, expected) << text;
    }
  }
}

// Which words may begin a command where: a g-block, the items of a statement (and so an
// i-block's body), an output specifier.
TEST(MayStartCommand, EachPlaceHasItsWords) {
  struct Case {
    CommandPlace place;
    const char* yes;  // words, separated by spaces
    const char* no;
  };
  // The same word can differ by place: re is refused in a global block but accepted in the other
  // two, and sr is accepted only there.
  const Case cases[] = {
      {kInGlobalBlock, "pf RD rS sr Te #x # >", "re i1 r dv s2 db hz ;r"},
      {kInStatement, "#d db DV ex ho in mo ms no op pf ra rd re rh rs rw se s2",
       "te hz xx bn sr rx p2 c4 x3 >"},
      {kInSpecifier, "bn db hz in od op re tr xx", "no rh ra ex te # > pf"},
  };
  for (const Case& c : cases) {
    for (bool expected : {true, false}) {
      // The added space ends the last word too, so the search below finds it: "bn db " yields bn
      // at 0 to 2 and db at 3 to 5, then stops.
      std::string words = std::string(expected ? c.yes : c.no) + " ";
      for (size_t start = 0, end; (end = words.find(' ', start)) != std::string::npos; start = end + 1) {
        std::string word = words.substr(start, end - start);
        EXPECT_EQ(mayStartCommand(word.c_str(), 0, c.place), expected) << word << " in place " << c.place;
      }
    }
    EXPECT_FALSE(mayStartCommand("", 0, c.place));
  }
  // The word is judged from the given index, here the r of rs, and not from the start of the text.
  EXPECT_TRUE(mayStartCommand("x rs", 2, kInGlobalBlock));
}

}  // namespace
}  // namespace velk::source
