#include "globals/settings.h"

#include <string>

#include "diagnostics/report.h"
#include "numeric/random.h"
#include "source/cursor.h"
#include "source/scanners.h"

namespace velk::globals {
namespace {

// "(" argument ")" with white space allowed around the argument; `scan` reads the argument.
template <typename Scan>
ErrorCode parseArgument(source::LineReader& reader, ErrorCode formatError, Scan scan) {
  source::SourceCursor& cursor = reader.cursor;
  if (ErrorCode code = source::expectOpenParen(reader); code > 0) return code;
  ++cursor.pos;
  if (ErrorCode code = source::skipSpace(reader); code > 0) return code;
  if (!scan(cursor.line, cursor.pos)) return formatError;
  if (ErrorCode code = source::skipSpace(reader); code > 0) return code;
  if (cursor.line[cursor.pos] != ')') return kMissingParen;
  ++cursor.pos;
  return kOk;
}

}  // namespace

// rd and dv accept 0..100; above 1 is allowed with a warning.
ErrorCode parseDeviationArgument(source::LineReader& reader, float& setting) {
  ErrorCode code = parseArgument(reader, kBadDeviation, [&](const char* line, int& pos) {
    return source::scanFloat(setting, line, pos);
  });
  if (code) return code;
  if (setting > 100 || setting < 0) return kBadDeviation;
  if (setting > 1) diagnostics::warnAtCursor(*reader.reporter, kWarnDeviationAboveOne);
  return kOk;
}

ErrorCode parseFloatArgument(source::LineReader& reader, ErrorCode formatError, float& value) {
  return parseArgument(reader, formatError, [&](const char* line, int& pos) {
    return source::scanFloat(value, line, pos);
  });
}

ErrorCode parseRs(source::LineReader& reader, numeric::RandomGenerator& random) {
  uint32_t seed = 0;
  ErrorCode code = parseArgument(reader, kBadSeed, [&](const char* line, int& pos) {
    int start = pos;
    if (!source::scanUInt16(seed, line, pos)) return false;
    // A constant is written out with three decimals, so rs(~seed) reads "7.000": a point and
    // zeros after the seed still name that whole number.
    int end = pos;
    if (line[end] == '.') {
      do ++end; while (line[end] == '0');
      if (!source::isDigit(line[end])) pos = end;
    }
    // rs(3.7): the scan of a whole number stops at the point, which is no ")".
    if (line[pos] == '.') {
      end = pos + 1;
      while (source::isDigit(line[end])) ++end;
      diagnostics::setHint(*reader.reporter, kMissingParen, diagnostics::HintId::kHintSeedIsWhole,
                           {std::string(line + start, end - start)});
    }
    return true;
  });
  if (code) return code;
  numeric::seedRandom(random, seed);
  return kOk;
}

ErrorCode parseSr(source::LineReader& reader, GlobalSettings& globals) {
  bool tooLarge = false;
  ErrorCode code = parseArgument(reader, kBadSampleRate, [&](const char* line, int& pos) {
    return source::scanULong(globals.sampleRate, line, pos, &tooLarge);
  });
  return code == kBadSampleRate && tooLarge ? kNumberTooLarge : code;
}

ErrorCode parseRd(source::LineReader& reader, GlobalSettings& globals) {
  return parseDeviationArgument(reader, globals.randomDeviation);
}

}  // namespace velk::globals
