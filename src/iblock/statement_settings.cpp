/*
 * Parses the parenthesised arguments of four statement settings and stores them in the block state
 * that is passed in. The quantizing and running-sum parsers scan into locals and write the state
 * only after every check has passed, so a refused command leaves the earlier settings as they
 * were. The deviation and factor parsers hand the reading to shared argument helpers.
 */
#include "iblock/statement_settings.h"

#include "engine/block_state.h"
#include "globals/settings.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::iblock {

ErrorCode parseQu(source::LineReader& reader, IBlockState& state) {
  source::SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = source::expectOpenParen(reader); code > 0) return code;
  ++cursor.pos;
  // Defaults for arguments left out: qu(0.5) stores grid 0.5, strength 1 and offset 0.
  float read[3] = {0, 1, 0};
  int count = 0;
  for (;;) {
    if (ErrorCode code = source::skipSpace(reader); code > 0) return code;
    // An empty pair of parentheses does not end the loop, as the grid is required.
    if (cursor.line[cursor.pos] == ')' && count > 0) break;
    if (count == 3 || cursor.line[cursor.pos] == '\0') return kMissingParen;
    // The count of numbers already read tells which argument failed: 0 the grid, 1 the strength, 2
    // the optional offset, where only ")" could also stand.
    if (!source::scanFloat(read[count], cursor.line, cursor.pos))
      return count == 1 ? kBadQuantizeStrength : count == 0 ? kBadQuantizeGrid : kMissingParen;
    ++count;
  }
  ++cursor.pos;
  if (read[0] < 0) return kBadQuantizeGrid;
  if (!(read[1] >= 0 && read[1] <= 1)) return kBadQuantizeStrength;
  state.quGrid = read[0];
  state.quStrength = read[1];
  state.quOffset = read[2];
  return kOk;
}

ErrorCode parseAc(source::LineReader& reader, IBlockState& state) {
  source::SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = source::expectOpenParen(reader); code > 0) return code;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(reader); code > 0) return code;
  struct Mode {
    char first, second;
    int32_t mode;
  };
  constexpr Mode kModes[] = {
      {'o', 'f', 0}, {'o', 'n', kAccumulateOn}, {'l', 'i', kAccumulateLimit},
      {'m', 'i', kAccumulateMirror}, {'w', 'r', kAccumulateWrap},
  };
  // -1 means no match, since 0 is the valid mode of "of".
  int32_t mode = -1;
  char a = source::toLower(cursor.line[cursor.pos]);
  char b = a ? source::toLower(cursor.line[cursor.pos + 1]) : '\0';
  for (const Mode& m : kModes)
    if (m.first == a && m.second == b) mode = m.mode;
  // Looks at the third character only after two have matched, so it never reads past the
  // terminator. A further letter refuses the word, as in "off".
  char after = mode < 0 ? '\0' : source::toLower(cursor.line[cursor.pos + 2]);
  if (mode < 0 || (after >= 'a' && after <= 'z')) return kBadAccumulateMode;
  cursor.pos += 2;
  float read[3] = {0, 0, 0};
  int count = 0;
  for (;;) {
    if (ErrorCode code = source::skipSpace(reader); code > 0) return code;
    if (cursor.line[cursor.pos] == ')') break;
    if (count == 3 || cursor.line[cursor.pos] == '\0') return kMissingParen;
    if (!source::scanFloat(read[count], cursor.line, cursor.pos)) return kBadAccumulateBounds;
    ++count;
  }
  ++cursor.pos;
  // Relies on the limit, mirror and wrap constants being at or above kAccumulateLimit, and
  // kAccumulateOn below it.
  bool bounded = mode >= kAccumulateLimit;
  bool fits = mode == 0 ? count == 0 : bounded ? count >= 2 && read[0] < read[1] : count <= 1;
  if (!fits) return kBadAccumulateBounds;
  state.acMode = mode;
  state.acLow = bounded ? read[0] : 0;
  state.acHigh = bounded ? read[1] : 0;
  // The starting sum is the third number with bounds, the first without: "li 0 10 5" starts at 5,
  // "li 0 10" at 0, "on 2" at 2.
  state.acSum = bounded ? (count == 3 ? read[2] : 0) : (count == 1 ? read[0] : 0);
  return kOk;
}

ErrorCode parseDv(source::LineReader& reader, IBlockState& state) {
  return globals::parseDeviationArgument(reader, state.pfDeviation);
}

ErrorCode parsePf(source::LineReader& reader, IBlockState& state) {
  // Refused before the argument is read, so pfFactor keeps its value.
  if (state.pfield == 2) return kFactorInP2;
  return globals::parseFloatArgument(reader, kBadFactor, state.pfFactor);
}

}  // namespace velk::iblock
