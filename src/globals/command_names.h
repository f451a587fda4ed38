#pragma once
// The command words of the language: two-letter names, "#" and ">", and their codes.

namespace velk {
struct IBlockState;
}

namespace velk::globals {

// The number of each command word. Also used as the input-mode and output-specifier codes.
enum CommandCode : int {
  kEx = 0,
  kTe = 1,
  kDb = 2,
  kDv = 3,
  kHz = 4,
  kHo = 5,
  kIn = 6,
  kMo = 7,
  kSe = 9,
  kNo = 10,
  kOp = 11,
  kPf = 12,
  kOd = 13,
  kRe = 14,
  kRh = 15,
  kRa = 16,
  kRd = 17,
  kRs = 18,
  kRw = 19,
  kPassThrough = 20,  // ">"
  kMacro = 21,        // "#" not followed by "c"
  kMs = 22,
  kXx = 23,
  kS2 = 24,
  kConst = 25,        // "#" followed by "c"
  kTr = 26,
  kBn = 27,
  kSr = 28,
};

// Reads the command word at `pos` (letters in any case), stores its code and moves `pos`
// past the word and its suffix: digits after "re" (decimals, 0..7) and "bn" (table index,
// 0..6) and an "x" after "no" and "op" (quarter tones), written into `state` for its current
// p-field. Returns 1, or 0 when no word is recognised or a suffix is out of range.
int recogniseCommand(int& code, const char* line, int& pos, IBlockState& state);

}  // namespace velk::globals
