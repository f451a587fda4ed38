#pragma once
// The one table of the language's command words: the two-letter names, "#" and ">", with the
// code of each, what it does inside a statement and where it may stand. The recogniser, the
// g-block reader, the i-block body, the statement reader and the writers all read it.

#include <cstdint>
#include <string>
#include <string_view>

namespace velk::diagnostics {
struct Reporter;
}

namespace velk::source {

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
  kQu = 29,
  kAc = 30,
  kOs = 31,
};

// What a word does when it stands among a statement's items.
enum class CommandRole {
  None,       // nothing there: a g-block command or an output specifier only
  InputMode,  // sets how the following values are read
  Setting,    // a setting in parentheses (dv, pf, rd, rs, qu, ac)
  Generator,  // makes values from an argument list
};

// Where a word may stand, as bits.
enum CommandPlace : unsigned {
  kInGlobalBlock = 1,  // a g-block command
  kInBlockBody = 2,    // the body of an i-block before its statements (rd and rs)
  kInStatement = 4,    // among the items of a p-field statement
  kInSpecifier = 8,    // an output specifier "( word )" of a statement
};

struct CommandWord {
  char first;         // the two letters, lower case
  char second;
  CommandCode code;   // its code
  CommandRole role;   // what it does in a statement
  unsigned places;    // CommandPlace bits
};

// The decimals of "re" output and the table index of "bn" output: written as digits after
// the word, these when none are written.
inline constexpr int32_t kDefaultDecimals = 3;
inline constexpr int32_t kMaxDecimals = 7;
inline constexpr int32_t kDefaultTableIndex = 4;
inline constexpr int32_t kMaxTableIndex = 6;

// The table entry of code `code`, or nullptr for "#", ">" and unknown codes.
const CommandWord* commandWordFor(int code);

// Whether a command word that may stand in `place` begins at `pos` (letters in any case).
// "#" begins one in a g-block and in a statement, ">" in a g-block only.
bool mayStartCommand(const char* line, int pos, CommandPlace place);

// The command words that may stand in one of `places` (CommandPlace bits) nearest to `word`,
// which is none of them: the command a word such as "tempo" or "seed" stands for, else those
// diagnostics::nearestWords lists; with `called` only those that take an argument list.
std::string nearestCommandWords(std::string_view word, unsigned places, bool called);

// The word of letters at `wordStart` is no command word of `places`, or runs on
// past one ("raa(", "tempo(", "seed"): keeps the hint that names it and the nearest command
// words for ErrorCode `code`. Nothing for a word of the language or one of a single letter.
void hintUnknownWord(diagnostics::Reporter& reporter, const char* line, int wordStart, unsigned places, int code);

// A command word read by recogniseCommand, with what was written directly after it.
struct RecognisedCommand {
  int code = 0;               // the CommandCode
  const CommandWord* word = nullptr;  // its table entry; nullptr for "#" and ">"
  int32_t suffix = 0;         // "re": the decimals, "bn": the table index (the default if none)
  bool quarterTones = false;  // "no", "op": an "x" followed (quarter tones kept)
};

// Reads the command word at `pos` (letters in any case) and moves `pos` past the word and
// its suffix: digits after "re" (decimals, 0..7) and "bn" (table index, 0..6), an "x" after
// "no" and "op". False when no word is recognised or a suffix is out of range.
bool recogniseCommand(RecognisedCommand& command, const char* line, int& pos);

}  // namespace velk::source
