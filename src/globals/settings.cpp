#include "globals/settings.h"

#include <string>

#include "diagnostics/report.h"
#include "numeric/random.h"
#include "run/run_context.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::globals {
namespace {


// "(" argument ")" with white space allowed around the argument; `scan` reads the argument.
template <typename Scan>
ErrorCode parseArgument(RunContext& run, ErrorCode formatError, Scan scan) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::expectOpenParen(run.reader); code > 0) return code;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  int start = cursor.pos;
  if (!scan(cursor.line, cursor.pos)) return formatError;
  // rs(3.7): the scan of a whole number stops at the point, which is no ")".
  if (formatError == kBadSeed && cursor.line[cursor.pos] == '.') {
    int end = cursor.pos + 1;
    while (source::isDigit(cursor.line[end])) ++end;
    diagnostics::setHint(run.reporter, kMissingParen, diagnostics::HintId::kHintSeedIsWhole,
                         {std::string(cursor.line + start, end - start)});
  }
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  if (cursor.line[cursor.pos] != ')') return kMissingParen;
  ++cursor.pos;
  return kOk;
}

// rd and dv accept 0..100; above 1 is allowed with a warning.
ErrorCode checkDeviation(RunContext& run, float value) {
  if (value > 100 || value < 0) return kBadDeviation;
  if (value > 1) diagnostics::warnAtCursor(run.reporter, kWarnDeviationAboveOne);
  return kOk;
}

ErrorCode parseDeviation(RunContext& run, float& setting) {
  ErrorCode code = parseArgument(run, kBadDeviation, [&](const char* line, int& pos) {
    return source::scanFloat(setting, line, pos);
  });
  return code ? code : checkDeviation(run, setting);
}

}  // namespace

ErrorCode parseRs(RunContext& run) {
  uint32_t seed = 0;
  ErrorCode code = parseArgument(run, kBadSeed, [&](const char* line, int& pos) {
    if (!source::scanUInt16(seed, line, pos)) return false;
    // A constant is written out with three decimals, so rs(~seed) reads "7.000": a point and
    // zeros after the seed still name that whole number.
    int end = pos;
    if (line[end] == '.') {
      do ++end; while (line[end] == '0');
      if (!source::isDigit(line[end])) pos = end;
    }
    return true;
  });
  if (code) return code;
  numeric::seedRandom(run.random, seed);
  return kOk;
}

ErrorCode parseSr(RunContext& run) {
  bool tooLarge = false;
  ErrorCode code = parseArgument(run, kBadSampleRate, [&](const char* line, int& pos) {
    return source::scanULong(run.globals.sampleRate, line, pos, &tooLarge);
  });
  return code == kBadSampleRate && tooLarge ? kNumberTooLarge : code;
}

ErrorCode parseRd(RunContext& run) { return parseDeviation(run, run.globals.randomDeviation); }

ErrorCode parseQu(RunContext& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  if (ErrorCode code = source::expectOpenParen(run.reader); code > 0) return code;
  ++cursor.pos;
  float read[3] = {0, 1, 0};
  int count = 0;
  for (;;) {
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    if (cursor.line[cursor.pos] == ')' && count > 0) break;
    if (count == 3 || cursor.line[cursor.pos] == '\0') return kMissingParen;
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

ErrorCode parseAc(RunContext& run) {
  source::SourceCursor& cursor = run.cursor;
  IBlockState& state = run.iblock;
  if (ErrorCode code = source::expectOpenParen(run.reader); code > 0) return code;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  struct Mode {
    char first, second;
    int32_t mode;
  };
  constexpr Mode kModes[] = {
      {'o', 'f', 0}, {'o', 'n', kAccumulateOn}, {'l', 'i', kAccumulateLimit},
      {'m', 'i', kAccumulateMirror}, {'w', 'r', kAccumulateWrap},
  };
  int32_t mode = -1;
  char a = source::toLower(cursor.line[cursor.pos]);
  char b = a ? source::toLower(cursor.line[cursor.pos + 1]) : '\0';
  for (const Mode& m : kModes)
    if (m.first == a && m.second == b) mode = m.mode;
  char after = mode < 0 ? '\0' : source::toLower(cursor.line[cursor.pos + 2]);
  if (mode < 0 || (after >= 'a' && after <= 'z')) return kBadAccumulateMode;
  cursor.pos += 2;
  float read[3] = {0, 0, 0};
  int count = 0;
  for (;;) {
    if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
    if (cursor.line[cursor.pos] == ')') break;
    if (count == 3 || cursor.line[cursor.pos] == '\0') return kMissingParen;
    if (!source::scanFloat(read[count], cursor.line, cursor.pos)) return kBadAccumulateBounds;
    ++count;
  }
  ++cursor.pos;
  bool bounded = mode >= kAccumulateLimit;
  bool fits = mode == 0 ? count == 0 : bounded ? count >= 2 && read[0] < read[1] : count <= 1;
  if (!fits) return kBadAccumulateBounds;
  state.acMode = mode;
  state.acLow = bounded ? read[0] : 0;
  state.acHigh = bounded ? read[1] : 0;
  state.acSum = bounded ? (count == 3 ? read[2] : 0) : (count == 1 ? read[0] : 0);
  return kOk;
}

ErrorCode parseDv(RunContext& run) { return parseDeviation(run, run.iblock.pfDeviation); }

ErrorCode parsePf(RunContext& run) {
  if (run.iblock.pfield == 2) return kFactorInP2;
  return parseArgument(run, kBadFactor, [&](const char* line, int& pos) {
    return source::scanFloat(run.iblock.pfFactor, line, pos);
  });
}

}  // namespace velk::globals
