#include "iblock/generator_args.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "diagnostics/nearest_words.h"
#include "diagnostics/report.h"
#include "engine/generators.h"
#include "engine/group_sequence.h"
#include "globals/settings.h"
#include "iblock/block_parser.h"
#include "iblock/statement.h"
#include "iblock/statement_settings.h"
#include "iblock/value_syntax.h"
#include "numeric/curves.h"
#include "numeric/rounding.h"
#include "platform/memory.h"
#include "source/command_table.h"
#include "source/cursor.h"
#include "source/scanners.h"
#include "tempo/curve_type.h"

namespace velk::iblock {
namespace {

using Parser = ErrorCode (*)(BlockParser&, std::vector<GenSegment>&, float&);

char charAt(const BlockParser& run) { return run.cursor.line[run.cursor.pos]; }

// Steps over `c` when it is at the cursor.
bool accept(BlockParser& run, char c) {
  if (charAt(run) != c) return false;
  ++run.cursor.pos;
  return true;
}

// The generator's values make P2 start intervals in beats, where a 0 would never end it.
bool isP2InBeats(const BlockParser& run, float span) { return run.iblock.pfield == 2 && span > 0; }

// share: a number; `error` when there is none.
ErrorCode readShare(BlockParser& run, float& share, ErrorCode error) {
  return source::scanFloat(share, run.cursor.line, run.cursor.pos) ? kOk : error;
}

int distributionCode(char c) {
  switch (source::toLower(c)) {
    case 'f': return 0;
    case 'l': return 1;
    case 'h': return 2;
    case 't': return 3;
    case 'g': return 4;
    case 'x': return 5;
    case 'b': return 6;
    case 'k': return engine::kCauchy;
    default: return -1;
  }
}

// The scale of a k written without one.
constexpr float kDefaultCauchyScale = 0.1f;

// The shaped kind a letter with parameters names (k is one either way), or -1 for the
// letters that take none.
int shapedCode(int letter) {
  switch (letter) {
    case 1: return engine::kShapedLow;
    case 2: return engine::kShapedHigh;
    case 4: return engine::kShapedGaussian;
    case 6: return engine::kShapedBeta;
    case engine::kCauchy: return engine::kCauchy;
    default: return -1;
  }
}

// parameters -> "(" number number? ")", right after the letter: two for b, one for the others,
// each > 0 (b's at most kMaxBetaParameter).
ErrorCode readDistributionParameters(BlockParser& run, int kind, float* parameters) {
  int count = kind == engine::kShapedBeta ? 2 : 1;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  for (int i = 0; i < count; ++i) {
    float& p = parameters[i];
    // A number too long for a float reads as infinite, which no distribution can be shaped by.
    if (!source::scanFloat(p, run.cursor.line, run.cursor.pos) || !(p > 0) || std::isinf(p))
      return kBadDistributionParameters;
    if (kind == engine::kShapedBeta && p > engine::kMaxBetaParameter) return kBadDistributionParameters;
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  return accept(run, ')') ? kOk : kBadDistributionParameters;
}

// range -> value | "[" ( letter parameters? )? value value? "]"
ErrorCode readRange(BlockParser& run, float& distribution, float* parameters, float& low, float& high) {
  distribution = 0;
  int opened = run.cursor.pos;
  int openedLine = run.cursor.lineNumber;
  if (!accept(run, '[')) {
    if (!parseValue(run, low)) return kBadSingleValue;
    high = low;
    return kOk;
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (int letter = distributionCode(charAt(run)); letter >= 0) {
    distribution = static_cast<float>(letter);
    ++run.cursor.pos;
    if (letter == engine::kCauchy) parameters[0] = kDefaultCauchyScale;
    if (accept(run, '(')) {
      int kind = shapedCode(letter);
      if (kind < 0) return kBadDistributionParameters;
      distribution = static_cast<float>(kind);
      if (ErrorCode code = readDistributionParameters(run, kind, parameters); code) return code;
    }
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  float read[2] = {0, 0};
  int count = 0;
  while (charAt(run) != ']') {
    if (count == 2) {
      // The hint quotes the range as written, so only a range on one line has it: one whose
      // values run onto the next line gets the message alone.
      if (charAt(run) == ')' && run.cursor.lineNumber == openedLine) {
        std::string meant(run.cursor.line + opened, run.cursor.pos - opened);
        while (meant.back() == ' ' || meant.back() == '\t') meant.pop_back();
        diagnostics::setHint(run.reporter, kTooManyValues, diagnostics::HintId::kHintRangeClosesWithBracket,
                             {meant + "]"});
      }
      return kTooManyValues;
    }
    if (!parseValue(run, read[count])) return kBadBracketValue;
    ++count;
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  if (count == 0) return kBadBracketValue;
  ++run.cursor.pos;
  low = read[0];
  high = count == 2 ? read[1] : read[0];
  if (low > high) std::swap(low, high);
  return kOk;
}

// list -> value | "[" value+ "]"
ErrorCode readValueList(BlockParser& run, std::vector<float>& values) {
  float v = 0;
  if (!accept(run, '[')) {
    if (!parseValue(run, v)) return kBadSingleValue;
    values.push_back(v);
    return kOk;
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  size_t before = values.size();
  while (charAt(run) != ']') {
    if (!parseValue(run, v)) return kBadBracketValue;
    values.push_back(v);
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  if (values.size() == before) return kBadBracketValue;
  ++run.cursor.pos;
  return kOk;
}

// "*" or "x" before a set: the selection order; se also knows "o" and "w" (`walks`).
ErrorCode readOrder(BlockParser& run, int32_t& order, bool walks) {
  order = 0;
  if (accept(run, '*'))
    order = engine::kOrderOnce;
  else if (accept(run, 'x'))
    order = engine::kOrderNoRepeat;
  else if (walks && accept(run, 'o'))
    order = engine::kOrderCycle;
  else if (walks && accept(run, 'w'))
    order = engine::kOrderSwing;
  else
    return kOk;
  return source::skipSeparator(run.reader);
}

// Closes the list at ")"; true when it did.
bool closesList(BlockParser& run) { return accept(run, ')'); }

// Runs `segment` once per segment until the closing ")".
template <typename ReadSegment>
ErrorCode readSegments(BlockParser& run, std::vector<GenSegment>& segments, ReadSegment segment) {
  for (;;) {
    segments.emplace_back();
    if (ErrorCode code = segment(segments.back()); code) return code;
    if (closesList(run)) return kOk;
  }
}

// ra segment -> share range
ErrorCode readRaSegment(BlockParser& run, GenSegment& s, float span) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readRange(run, s.distribution, s.distParams, s.low, s.high); code) return code;
  if (isP2InBeats(run, span) && (s.low == 0 || s.high == 0)) return kZeroP2InBeats;
  return source::skipSeparator(run.reader);
}

// rw segment -> share "["? low high "]"? window start
ErrorCode readRwSegment(BlockParser& run, GenSegment& s) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  accept(run, '[');
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!parseValue(run, s.low)) return kBadRangeValue;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!parseValue(run, s.high)) return kBadRangeValue;
  if (s.low > s.high) std::swap(s.low, s.high);
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  accept(run, ']');
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!source::scanFloat(s.window, run.cursor.line, run.cursor.pos) || s.window < 0 || s.window > 1)
    return kBadWindow;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  float start = 0;
  if (!parseValue(run, start) || start < s.low || start > s.high) return kBadWalkStart;
  // A range of one point has only the position 0 (its value is that point); dividing would
  // give 0/0.
  s.startPos = s.high > s.low ? (start - s.low) / (s.high - s.low) : 0;
  return source::skipSeparator(run.reader);
}

// "exp": a curve letter that runs on into more letters, which the range after it cannot
// read. The hint names the word and the curve letters nearest to it.
void hintCurveWord(BlockParser& run, int start) {
  static constexpr std::string_view kCurves[] = {"f", "e", "l", "v", "s", "c"};
  const char* line = run.cursor.line;
  int end = start;
  while (std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
  if (end - start < 2) return;
  std::string written(line + start, end - start);
  std::string nearest = diagnostics::nearestWords(written, kCurves);
  if (!nearest.empty())
    diagnostics::setHint(run.reporter, 0, diagnostics::HintId::kHintUnknownWord, {written, "curve type", nearest});
}

// The curve of mo and ms, with "*" allowed only when the span is in beats.
ErrorCode readCurve(BlockParser& run, GenSegment& s, float span) {
  int type = 0;
  int start = run.cursor.pos;
  if (ErrorCode code = tempo::parseCurveType(run.cursor, type, s.curveParam, span > 0); code) return code;
  hintCurveWord(run, start);
  s.curveType = static_cast<float>(type);
  return source::skipSeparator(run.reader);
}

// mo segment -> share curve range range
ErrorCode readMoSegment(BlockParser& run, GenSegment& s, float span) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readCurve(run, s, span); code) return code;
  if (ErrorCode code = readRange(run, s.fromDist, s.fromParams, s.fromLow, s.fromHigh); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readRange(run, s.toDist, s.toParams, s.toLow, s.toHigh); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  bool zero = s.fromLow == 0 || s.fromHigh == 0 || s.toLow == 0 || s.toHigh == 0;
  return isP2InBeats(run, span) && zero ? kZeroP2InBeats : kOk;
}

// se segment -> share ("*" | "x" | "o" | "w")? list
ErrorCode readSeSegment(BlockParser& run, GenSegment& s) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readOrder(run, s.order, true); code) return code;
  if (ErrorCode code = readValueList(run, s.values); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  s.itemCount = static_cast<int32_t>(s.values.size());
  // A single value is drawn for as it always was, unless the order is one that never draws.
  if (s.itemCount == 1 && s.order < engine::kOrderCycle) s.order = 0;
  return kOk;
}

// ms segment -> share curve list list
ErrorCode readMsSegment(BlockParser& run, GenSegment& s, float span) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readCurve(run, s, span); code) return code;
  for (int list = 0; list < 2; ++list) {
    size_t before = s.values.size();
    if (ErrorCode code = readValueList(run, s.values); code) return code;
    s.counts[list] = static_cast<int32_t>(s.values.size() - before);
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  return kOk;
}

int periodicShapeCode(char c) {
  switch (source::toLower(c)) {
    case 's': return numeric::kShapeSine;
    case 'c': return numeric::kShapeCosine;
    case 't': return numeric::kShapeTriangle;
    case 'q': return numeric::kShapeSquare;
    case 'u': return numeric::kShapeSawUp;
    case 'd': return numeric::kShapeSawDown;
    case 'v': return numeric::kShapePower;
    default: return -1;
  }
}

bool endsWord(char c) { return source::isWhite(c) || c == ',' || c == '/' || c == '\0'; }

// shape -> ("s" | "c" | "t" | "q" | "u" | "d" | "v" power), standing alone
ErrorCode readShape(BlockParser& run, GenSegment& s) {
  int shape = periodicShapeCode(charAt(run));
  if (shape < 0) return kBadOscillatorShape;
  ++run.cursor.pos;
  s.shape = shape;
  if (shape == numeric::kShapePower) {
    // The power is written onto the letter, as v3 is for mo's curve.
    char c = charAt(run);
    if (!(c == '.' || source::isDigit(c)) || !source::scanFloat(s.shapePower, run.cursor.line, run.cursor.pos) ||
        !(s.shapePower > 0))
      return kBadOscillatorShape;
  }
  return endsWord(charAt(run)) ? kOk : kBadOscillatorShape;
}

// bounds -> "[" value value "]"
ErrorCode readBounds(BlockParser& run, float& low, float& high) {
  if (!accept(run, '[')) return kBadOscillatorBounds;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!parseValue(run, low)) return kBadOscillatorBounds;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!parseValue(run, high)) return kBadOscillatorBounds;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  return accept(run, ']') ? kOk : kBadOscillatorBounds;
}

// os segment, after its share -> shape period bounds bounds?
// The bounds are kept as written: [10 0] turns the shape upside down.
ErrorCode readOsSegment(BlockParser& run, GenSegment& s, float span) {
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readShape(run, s); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (!source::scanFloat(s.period, run.cursor.line, run.cursor.pos) || !(s.period > 0)) return kBadOscillatorPeriod;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readBounds(run, s.fromLow, s.fromHigh); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  s.toLow = s.fromLow;
  s.toHigh = s.fromHigh;
  if (charAt(run) == '[') {
    if (ErrorCode code = readBounds(run, s.toLow, s.toHigh); code) return code;
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  bool zero = s.fromLow == 0 || s.fromHigh == 0 || s.toLow == 0 || s.toHigh == 0;
  return isP2InBeats(run, span) && zero ? kZeroP2InBeats : kOk;
}

// reference -> ("p" | "P") number, of a p-field given before in the block.
ErrorCode readReference(BlockParser& run, float& number) {
  const IBlockState& state = run.iblock;
  ++run.cursor.pos;
  int32_t k = 0;
  if (!source::scanInt16(k, run.cursor.line, run.cursor.pos)) return kBadPfield;
  if (k < 2 || k > state.pfieldCount || k == state.pfield || !state.seenPfields[k]) return kBadReference;
  number = static_cast<float>(k);
  return kOk;
}

bool atReference(const BlockParser& run) { return charAt(run) == 'p' || charAt(run) == 'P'; }

// operand -> reference | number
ErrorCode readOperand(BlockParser& run, float& isPfield, float& operand, bool& usedPfield) {
  if (atReference(run)) {
    isPfield = 1;
    usedPfield = true;
    return readReference(run, operand);
  }
  isPfield = 0;
  return source::scanFloat(operand, run.cursor.line, run.cursor.pos) ? kOk : kBadValue;
}

// The number is stored as the opCode of an ExOperation. Any other character gives -1, also the
// closing "]", which readEquation then reports as a bad operation.
int operationCode(char c) {
  switch (c) {
    case '+': return 0;
    case '-': return 1;
    case '*': return 2;
    case '/': return 3;
    case '%': return 4;
    default: return -1;
  }
}

// equation -> "[" operand ( op operand )+ "]"
ErrorCode readEquation(BlockParser& run, GenSegment& s, bool& usedPfield) {
  source::SourceCursor& cursor = run.cursor;
  // A number may follow "[" after spaces (the scanner skips them), so a reference may too:
  // "[ p4 * 2]" reads like "[ 2 * p4]" instead of failing on the space.
  source::skipSpaceInLine(cursor.line, cursor.pos);
  if (ErrorCode code = readOperand(run, s.firstIsPfield, s.firstOperand, usedPfield); code) return code;
  do {
    source::skipSpaceInLine(cursor.line, cursor.pos);
    int op = operationCode(charAt(run));
    if (op < 0) return kBadOperation;
    ++cursor.pos;
    source::skipSpaceInLine(cursor.line, cursor.pos);
    ExOperation& operation = s.operations.emplace_back();
    operation.opCode = static_cast<float>(op);
    if (ErrorCode code = readOperand(run, operation.isPfield, operation.operand, usedPfield); code) return code;
    if (op == 3 && operation.isPfield == 1) diagnostics::warnAtCursor(run.reporter, kWarnDivisionByPfield);
    if (op == 3 && operation.isPfield == 0 && operation.operand == 0) return kDivisionByZero;
    source::skipSpaceInLine(cursor.line, cursor.pos);
  } while (charAt(run) != ']');
  ++cursor.pos;
  s.lastIndex = static_cast<float>(3 * s.operations.size() + 2);
  return kOk;
}

// ex segment -> share ("f" | "i")? ( equation | reference )
ErrorCode readExSegment(BlockParser& run, GenSegment& s, bool& usedPfield) {
  if (ErrorCode code = readShare(run, s.share, kBadExShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  char kind = charAt(run);
  if (kind == 'f' || kind == 'F' || kind == 'i' || kind == 'I') {
    s.resultKind = (kind == 'i' || kind == 'I') ? 1 : 0;
    ++run.cursor.pos;
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  }
  if (accept(run, '[')) {
    if (ErrorCode code = readEquation(run, s, usedPfield); code) return code;
  } else {
    if (!atReference(run)) return kBadReference;
    s.firstIsPfield = 1;
    usedPfield = true;
    if (ErrorCode code = readReference(run, s.firstOperand); code) return code;
    s.lastIndex = 2;
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  return usedPfield ? kOk : kNoReference;
}

// A character that ends an s2 group: the values of a group stand together.
bool endsGroup(const BlockParser& run) {
  char c = charAt(run);
  // The end of the line and a comment end the group too; without that a group at the end of
  // a file or before a comment would take the next character for one more value.
  return source::isWhite(c) || c == ')' || c == ',' || c == '/' || c == ']' || c == '\0' ||
         source::isCommentStart(run.cursor.line, run.cursor.pos);
}

// group -> value ( (":" | "'")? value )*, with no space inside
ErrorCode readGroup(BlockParser& run, GenSegment& s, ErrorCode error) {
  s.groupStart.push_back(static_cast<int32_t>(s.values.size()));
  do {
    float v = 0;
    if (!parseValue(run, v)) return error;
    s.values.push_back(v);
    if (!accept(run, ':')) accept(run, '\'');
  } while (!endsGroup(run));
  s.groupSize.push_back(static_cast<int32_t>(s.values.size()) - s.groupStart.back());
  return kOk;
}

// s2 segment -> share ("*" | "x")? ( group | "[" group+ "]" )
ErrorCode readS2Segment(BlockParser& run, GenSegment& s) {
  if (ErrorCode code = readShare(run, s.share, kNoShare); code) return code;
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (ErrorCode code = readOrder(run, s.order, false); code) return code;
  if (accept(run, '[')) {
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
    if (accept(run, ']')) return kEmptyGroups;
    while (!accept(run, ']')) {
      if (ErrorCode code = readGroup(run, s, kBadBracketValue); code) return code;
      if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
    }
  } else if (ErrorCode code = readGroup(run, s, kBadSingleValue); code) {
    return code;
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  if (s.groupStart.size() == 1) s.order = 0;
  return kOk;
}

// "T" ( "*" factor )?: the whole block, or a part of it.
ErrorCode readWholeBlockSpan(BlockParser& run, float& span) {
  source::SourceCursor& cursor = run.cursor;
  const IBlockState& state = run.iblock;
  ++cursor.pos;
  float f = 1;
  if (accept(run, '*')) {
    char c = charAt(run);
    if (!(c == '.' || source::isDigit(c)) || !source::scanFloat(f, cursor.line, cursor.pos))
      return kBadTimeFactor;
  }
  if (state.blockLength < 0)
    span = -numeric::nearestWhole(f * static_cast<float>(state.eventCount));
  else
    span = f * state.blockLength;
  if (!run.reporter.silent)
    diagnostics::printMessage(run.reporter, "\n\tLine %L: T evaluated at = %f", {cursor.lineNumber, span});
  return kOk;
}

// span -> "(" ( number | "T" ( "*" factor )? )
// Prints the value of a T unless silent; empties `segments`. 0, or ErrorCode 36 (no "("), 40
// or 53.
ErrorCode parseSpan(BlockParser& run, float& span, std::vector<GenSegment>& segments) {
  source::SourceCursor& cursor = run.cursor;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  if (!accept(run, '(')) return kNoOpenParen;
  if (ErrorCode code = source::skipSpace(run.reader); code > 0) return code;
  if (charAt(run) == 'T') {
    if (ErrorCode code = readWholeBlockSpan(run, span); code) return code;
  } else if (!source::scanFloat(span, cursor.line, cursor.pos)) {
    return kBadSpan;
  }
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  segments.clear();
  return kOk;
}

// Runs a parser, turning a failed allocation of the growing lists into ErrorCode 32.
ErrorCode guarded(BlockParser& run, std::vector<GenSegment>& segments, float& span, Parser parser) {
  ErrorCode code = kOk;
  if (!platform::withinMemory([&] { code = parser(run, segments, span); })) return kOutOfMemory;
  return code;
}

ErrorCode raArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readRaSegment(run, s, span); });
}

ErrorCode rwArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readRwSegment(run, s); });
}

ErrorCode moArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readMoSegment(run, s, span); });
}

ErrorCode seArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readSeSegment(run, s); });
}

ErrorCode exArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (run.iblock.pfield == 2) return kBadReference;
  if (run.iblock.pfield == 3) diagnostics::warnAtCursor(run.reporter, kWarnExDurationCodes);
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  bool usedPfield = false;  // one reference anywhere in the command is enough
  return readSegments(run, segments, [&](GenSegment& s) { return readExSegment(run, s, usedPfield); });
}

ErrorCode msArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readMsSegment(run, s, span); });
}

ErrorCode hoArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  GenSegment& s = segments.emplace_back();
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  float v = 0;
  if (!parseValue(run, v)) return kBadRangeValue;
  s.values.push_back(v);
  if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
  return closesList(run) ? kOk : kHoNotClosed;
}

// os -> span ( share os-segment phase? )+ ")". A number after the bounds is the phase,
// unless a shape follows it: then it is the next segment's share.
ErrorCode osArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  float share = 0;
  if (ErrorCode code = readShare(run, share, kNoShare); code) return code;
  for (;;) {
    GenSegment& s = segments.emplace_back();
    s.share = share;
    if (ErrorCode code = readOsSegment(run, s, span); code) return code;
    if (closesList(run)) return kOk;
    float number = 0;
    if (ErrorCode code = readShare(run, number, kNoShare); code) return code;
    if (ErrorCode code = source::skipSeparator(run.reader); code) return code;
    if (periodicShapeCode(charAt(run)) >= 0) {
      share = number;
      continue;
    }
    s.phase = number;
    if (closesList(run)) return kOk;
    if (ErrorCode code = readShare(run, share, kNoShare); code) return code;
  }
}

ErrorCode s2Args(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  if (run.iblock.pfield <= 3) return kS2TooEarly;
  if (ErrorCode code = parseSpan(run, span, segments); code) return code;
  return readSegments(run, segments, [&](GenSegment& s) { return readS2Segment(run, s); });
}

// Parses the arguments of the generator of `kind` and has the engine make its values.
ErrorCode runGenerator(BlockParser& run, StatementContext& statement, int kind, Parser parse) {
  std::vector<GenSegment> segments;
  float span = 0;
  if (ErrorCode code = parse(run, segments, span); code) return code;
  if (kind == engine::kGroupSequence) return engine::executeGroupSequence(run.engine, statement, segments, span);
  return engine::executeGenerator(run.engine, statement, kind, segments, span);
}

}  // namespace

ErrorCode dispatchStatementCommand(BlockParser& run, StatementContext& statement, int code) {
  switch (code) {
    case source::kDv: return parseDv(run.reader, run.iblock);
    case source::kPf: return parsePf(run.reader, run.iblock);
    case source::kRd: return globals::parseRd(run.reader, run.globals);
    case source::kRs: return globals::parseRs(run.reader, run.random);
    case source::kQu: return parseQu(run.reader, run.iblock);
    case source::kAc: return parseAc(run.reader, run.iblock);
    case source::kRa: return runGenerator(run, statement, engine::kRandomRange, parseRaArgs);
    case source::kRw: return runGenerator(run, statement, engine::kRandomWalk, parseRwArgs);
    case source::kMo: return runGenerator(run, statement, engine::kMove, parseMoArgs);
    case source::kSe: return runGenerator(run, statement, engine::kSequence, parseSeArgs);
    case source::kEx: return runGenerator(run, statement, engine::kEquation, parseExArgs);
    case source::kMs: return runGenerator(run, statement, engine::kMoveSets, parseMsArgs);
    case source::kHo: return runGenerator(run, statement, engine::kHold, parseHoArgs);
    case source::kS2: return runGenerator(run, statement, engine::kGroupSequence, parseS2Args);
    case source::kOs: return runGenerator(run, statement, engine::kOscillator, parseOsArgs);
    default: return kBadValue;
  }
}

ErrorCode parseRaArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, raArgs);
}
ErrorCode parseRwArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, rwArgs);
}
ErrorCode parseMoArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, moArgs);
}
ErrorCode parseSeArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, seArgs);
}
ErrorCode parseExArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, exArgs);
}
ErrorCode parseMsArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, msArgs);
}
ErrorCode parseHoArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, hoArgs);
}
ErrorCode parseS2Args(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, s2Args);
}
ErrorCode parseOsArgs(BlockParser& run, std::vector<GenSegment>& segments, float& span) {
  return guarded(run, segments, span, osArgs);
}

}  // namespace velk::iblock
