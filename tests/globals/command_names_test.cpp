/*
 * Runs recogniseCommand over short texts and checks what it returns, which code it gives, how far
 * it moves the position and what it changes in the block state. A digit after "re" or "bn" is
 * stored in the entry of the current p-field, and "no" or "op" sets quarterTones, so the table
 * cases start from a fresh state with known marks in those fields.
 */
#include "globals/command_names.h"

#include <gtest/gtest.h>

#include <string>

#include "run/block_state.h"

namespace velk::globals {
namespace {

struct WordCase {
  const char* text;
  int result;
  int code;
  // Like the columns below it, compared only when result is 1; in rows with result 0 the -1 is a
  // filler.
  int endPos;
  int decimals;     // decimalPlaces of the current p-field afterwards (-1: untouched)
  int tableIndex;   // tableSizeIndex of the current p-field afterwards (-1: untouched)
  bool quarterTones;
};

TEST(RecogniseCommand, WordsAndSuffixes) {
  const WordCase cases[] = {
      {"re5)", 1, kRe, 3, 5, -1, true},
      {"RE7", 1, kRe, 3, 7, -1, true},
      {"re0", 1, kRe, 3, 0, -1, true},
      {"re 5", 1, kRe, 2, 3, -1, true},  // a space: no suffix, the digit is left
      {"re(", 1, kRe, 2, 3, -1, true},
      {"re8", 0, kRe, -1, -1, -1, true},
      {"re12", 0, kRe, -1, -1, -1, true},
      {"bn6", 1, kBn, 3, -1, 6, true},
      {"Bn0x", 1, kBn, 3, -1, 0, true},
      {"bn", 1, kBn, 2, -1, 4, true},
      {"bn7", 0, kBn, -1, -1, -1, true},
      {"nox", 1, kNo, 3, -1, -1, true},
      {"NOX", 1, kNo, 3, -1, -1, true},
      {"no", 1, kNo, 2, -1, -1, false},
      {"no(", 1, kNo, 2, -1, -1, false},
      {"opX", 1, kOp, 3, -1, -1, true},
      {"op1", 1, kOp, 2, -1, -1, false},
      {"#const", 1, kConst, 1, -1, -1, true},
      {"#Const", 1, kConst, 1, -1, -1, true},
      {"#define", 1, kMacro, 1, -1, -1, true},
      {"#", 1, kMacro, 1, -1, -1, true},
      {"> f1", 1, kPassThrough, 1, -1, -1, true},
      {"zz", 0, 0, -1, -1, -1, true},
      {"r", 0, 0, -1, -1, -1, true},
      {"", 0, 0, -1, -1, -1, true},
  };
  for (const WordCase& c : cases) {
    IBlockState state;
    // The arrays start at p2, so p-field 4 owns index 2; index 1 belongs to p3 and must keep its
    // -1.
    state.pfield = 4;
    state.decimalPlaces.assign(4, -1);
    state.tableSizeIndex.assign(4, -1);
    state.quarterTones = true;
    int code = -5;
    int pos = 0;
    int result = recogniseCommand(code, c.text, pos, state);
    EXPECT_EQ(result, c.result) << c.text;
    if (result != 1) continue;
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(pos, c.endPos) << c.text;
    EXPECT_EQ(state.decimalPlaces[2], c.decimals) << c.text;
    EXPECT_EQ(state.tableSizeIndex[2], c.tableIndex) << c.text;
    EXPECT_EQ(state.quarterTones, c.quarterTones) << c.text;
    EXPECT_EQ(state.decimalPlaces[1], -1) << "another p-field changed: " << c.text;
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
    // Three spellings per word: as listed, first letter raised, second letter raised. toupper
    // leaves a digit alone, so "s2" is tried twice as it stands.
    for (std::string text : {std::string(word), std::string{char(std::toupper(word[0])), word[1]},
                             std::string{word[0], char(std::toupper(word[1]))}}) {
      IBlockState state;
      int code = -1;
      int pos = 0;
      // The space ends the word, so no suffix is read and pos must stop at 2 for "re" and "bn"
      // too.
      text += " ";
      EXPECT_EQ(recogniseCommand(code, text.c_str(), pos, state), 1) << text;
      EXPECT_EQ(code, expected) << text;
      EXPECT_EQ(pos, 2) << text;
    }
  }
}

TEST(RecogniseCommand, SuffixWithoutAPfieldArrayIsHarmless) {
  IBlockState state;  // no arrays yet, pfield 0
  int code = 0;
  int pos = 0;
  // The digit is consumed although there is no entry to hold it, so pos is 3 as in the table
  // above.
  EXPECT_EQ(recogniseCommand(code, "re5", pos, state), 1);
  EXPECT_EQ(pos, 3);
  pos = 0;
  EXPECT_EQ(recogniseCommand(code, "bn", pos, state), 1);
}

}  // namespace
}  // namespace velk::globals
