/*
 * Matches the characters at the cursor, in any letter case, with the command words and reads the
 * suffix some of them take. recogniseCommand looks the word up and moves the cursor;
 * readSuffixNumber then takes the digits and entryFor finds where they are kept. After a refused
 * suffix, the code is already set and the cursor is past the word.
 */
#include "globals/command_names.h"

#include <cstdint>

#include "run/block_state.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::globals {
namespace {

struct Word {
  char first;
  char second;
  int code;
};

// Entries must be in lower case, because only the input is lowered before the comparison.
constexpr Word kWords[] = {
    {'e', 'x', kEx}, {'t', 'e', kTe}, {'d', 'b', kDb}, {'d', 'v', kDv}, {'h', 'z', kHz},
    {'h', 'o', kHo}, {'i', 'n', kIn}, {'m', 'o', kMo}, {'s', 'e', kSe}, {'n', 'o', kNo},
    {'o', 'p', kOp}, {'p', 'f', kPf}, {'o', 'd', kOd}, {'r', 'e', kRe}, {'r', 'h', kRh},
    {'r', 'a', kRa}, {'r', 'd', kRd}, {'r', 's', kRs}, {'r', 'w', kRw}, {'m', 's', kMs},
    {'x', 'x', kXx}, {'s', '2', kS2}, {'t', 'r', kTr}, {'b', 'n', kBn}, {'s', 'r', kSr},
};


// Entry p-2 of a per-p-field array, when the current p-field has one.
int32_t* entryFor(std::vector<int32_t>& array, const IBlockState& state) {
  int index = state.pfield - 2;
  if (index < 0 || index >= static_cast<int>(array.size())) return nullptr;
  return &array[index];
}

// Digits directly after "re" or "bn": a whole number no greater than `limit`.
int readSuffixNumber(const char* line, int& pos, std::vector<int32_t>& array,
                     const IBlockState& state, int32_t limit, int32_t fallback) {
  // Without an entry for this p-field the suffix is still read and checked, only not stored.
  int32_t* entry = entryFor(array, state);
  if (!source::isDigit(line[pos])) {
    if (entry) *entry = fallback;
    return 1;
  }
  int32_t value = 0;
  // The digit test above rules out a sign, so only the upper limit is checked: "re9" fails against
  // 7.
  if (!source::scanInt16(value, line, pos) || value > limit) return 0;
  if (entry) *entry = value;
  return 1;
}

}  // namespace

int recogniseCommand(int& code, const char* line, int& pos, IBlockState& state) {
  char a = source::toLower(line[pos]);
  if (a == '#') {
    code = source::toLower(line[pos + 1]) == 'c' ? kConst : kMacro;
    // Only "#" is stepped over; a following "c" stays for the command's own parser.
    pos += 1;
    return 1;
  }
  if (a == '>') {
    code = kPassThrough;
    pos += 1;
    return 1;
  }
  // Stops here so that the next character is not read beyond the terminator.
  if (a == '\0') return 0;
  char b = source::toLower(line[pos + 1]);
  for (const Word& word : kWords) {
    if (word.first != a || word.second != b) continue;
    code = word.code;
    pos += 2;
    switch (code) {
      case kRe:
        return readSuffixNumber(line, pos, state.decimalPlaces, state, 7, 3);
      case kBn:
        return readSuffixNumber(line, pos, state.tableSizeIndex, state, 6, 4);
      case kNo:
      case kOp:
        state.quarterTones = source::toLower(line[pos]) == 'x';
        if (state.quarterTones) ++pos;
        return 1;
      default:
        return 1;
    }
  }
  return 0;
}

}  // namespace velk::globals
