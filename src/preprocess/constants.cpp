/*
 * Keeps the named constants and turns "~" references into number text inside the line being read.
 * Definitions come from a "#const" line or a command-line option, and both end in addConstant, so
 * a name can be defined once and must be defined before a reference to it is read. A reference
 * goes from expandConstantRef to readReference, which takes a time variable, an equation or a
 * table lookup, then through formatConstantValue and spliceText into the line. Functions that
 * print their own message return kSelfReportedLine, and callers hand that code up unchanged.
 */
#include "preprocess/constants.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "diagnostics/report.h"
#include "numeric/random.h"
#include "numeric/rounding.h"
#include "preprocess/macros.h"
#include "preprocess/preprocessor.h"
#include "source/cursor.h"
#include "source/expansion_budget.h"
#include "source/scanners.h"

namespace velk::preprocess {
namespace {

// Indexed by the digit minus '1', so the order must follow the digits '1' to '4'.
constexpr const char* kTimeLabels[] = {"@1 (Last IB Time)", "@2 (Cumulative Time)",
                                       "@3 (Last IB Time [BEATS])",
                                       "@4 (Cumulative Time [BEATS])"};

bool isTimeDigit(char c) { return c >= '1' && c <= '4'; }

// @1/@2: the last block's and the cumulative duration in seconds; @3/@4 the same in beats at
// the current tempo, or with -T the beats of the tempo curve that those seconds span.
double timeVariable(const Preprocessor& run, char digit) {
  // Digits 1 and 3 take the last block, 2 and 4 the running total. Callers check the digit with
  // isTimeDigit first; another character would still give a number here.
  double seconds = digit == '1' || digit == '3' ? run.totals.lastBlockSeconds
                                                : run.totals.cumulativeSeconds;
  if (digit <= '2') return seconds;
  if (run.beatGrid) return digit == '3' ? run.totals.lastBlockBeats : run.totals.cumulativeBeats;
  // Beats are tempo / 60 * seconds: 3 seconds at a tempo of 120 give 6 beats.
  return static_cast<double>(run.tempo.currentTempo) / 60.0 * seconds;
}

// The default case is "%", the one other operation evaluateConstEquation stores; its operands are
// narrowed to single precision. Dividing by zero raises no error here: the infinity or NaN it
// gives is refused later by formatConstantValue.
double applyOperation(char op, double x, double m) {
  switch (op) {
    case '+':
      return x + m;
    case '-':
      return x - m;
    case '*':
      return x * m;
    case '/':
      return x / m;
    default:
      return numeric::floatRemainder(static_cast<float>(x), static_cast<float>(m));
  }
}

// A "?" term: the next number of the shared generator, on [0, 1) in single precision.
double randomTerm(Preprocessor& run) {
  int32_t r = numeric::nextRandom(run.random);
  // The remainder is at most 32766, so the quotient stays below 1.
  double value = static_cast<float>(r % 32767) / 32767.0f;
  // Only the message depends on silent; the generator has already advanced, so a silent run draws
  // the same numbers.
  if (!run.reporter.silent)
    diagnostics::printMessage(run.reporter, "\n\tLine %L: '?' evaluated at = %f",
                              {run.cursor.lineNumber, value});
  return value;
}

struct Equation {
  std::vector<double> terms;  // in the order read
  std::vector<char> ops;      // in the order read
  // Decides how "+" and "-" are read: in "[3 - -2]" the first "-" is an operation and the second,
  // coming right after it, is the sign of a number, giving 5. It starts false, so a sign that
  // opens an equation counts as an operation.
  bool afterOp = false;       // the last item read was an operation
};

// term -> name | "?" | number | "@" digit | sign number (right after an operation)
ErrorCode readTerm(Preprocessor& run, const char* line, int& pos, Equation& eq) {
  char c = line[pos];
  double value = 0;
  if (isNameStart(c)) {
    int start = pos;
    pos = nameEnd(line, pos);
    std::string_view name(line + start, pos - start);
    if (ErrorCode code = findConstant(run, name, value); code > 0) return code;
  } else if (c == '?') {
    value = randomTerm(run);
    ++pos;
  } else if (c == '@') {
    // Looking one character ahead stays inside the line, since an "@" at its end is followed by
    // the terminating zero, which is no time digit.
    if (!isTimeDigit(line[pos + 1])) return kBadTimeVariable;
    value = timeVariable(run, line[pos + 1]);
    pos += 2;
  } else if (!source::scanDouble(value, line, pos)) {
    return kBadNumber;
  }
  eq.terms.push_back(value);
  eq.afterOp = false;
  return kOk;
}

// The terms combined strictly from left to right.
ErrorCode combine(const Equation& eq, double& value) {
  size_t n = eq.terms.size();
  if (n == 1 && eq.ops.empty()) {
    value = eq.terms[0];
    return kOk;
  }
  // The n < 2 test comes first because n - 1 would wrap around for an empty equation. "[-5]" ends
  // here too, with one term and one operation.
  if (n < 2 || eq.ops.size() != n - 1) return kTermsAndOperations;
  value = eq.terms[0];
  // No operation binds tighter than another: "[2 + 3 * 4]" is 5 * 4 = 20, not 14.
  for (size_t k = 0; k < eq.ops.size(); ++k) value = applyOperation(eq.ops[k], value, eq.terms[k + 1]);
  return kOk;
}

ErrorCode valueTooLarge(Preprocessor& run, std::string_view label) {
  // Only values whose integer part fits 64 bits can be written out digit for digit.
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgConstantTooLarge, diagnostics::echoedLater(run.cursor.lineNumber), {label});
  return kSelfReportedLine;
}

ErrorCode lineTooLong(Preprocessor& run, std::string_view label) {
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgConstantLineTooLong, diagnostics::echoedLater(run.cursor.lineNumber), {label, run.cursor.lineLimit});
  return kSelfReportedLine;
}

// reference -> "@" digit | equation | name, with `pos` just after the "~"
ErrorCode readReference(Preprocessor& run, int& pos, double& value, std::string& label) {
  const char* line = run.cursor.line;
  if (line[pos] == '@') {
    if (!isTimeDigit(line[pos + 1])) {
      ++pos;
      return kBadTimeVariable;
    }
    value = timeVariable(run, line[pos + 1]);
    label = kTimeLabels[line[pos + 1] - '1'];
    pos += 2;
    return kOk;
  }
  if (line[pos] == '[') {
    label = "equation";
    return evaluateConstEquation(run, line, pos, value);
  }
  int start = pos;
  if (isNameStart(line[pos])) pos = nameEnd(line, pos);
  // The label is a copy because expandConstantRef overwrites this part of the line before its
  // messages use the name.
  label.assign(line + start, pos - start);
  return findConstant(run, label, value);
}

}  // namespace

// #const name value
ErrorCode defineConstant(Preprocessor& run) {
  source::SourceCursor& cursor = run.cursor;
  // isDirective also wants white space after the word, so "constant" does not pass as "const".
  if (!isDirective(cursor.line + cursor.pos, "const")) return kBadConstStatement;
  cursor.pos += 5;
  if (ErrorCode code = source::skipSpaceAndComment(run.reader); code > 0) return code;
  if (!isNameStart(cursor.line[cursor.pos])) return kBadConstName;
  int start = cursor.pos;
  cursor.pos = nameEnd(cursor.line, cursor.pos);
  if (cursor.pos - start > kMaxConstNameLength) return nameTooLong(run, "constant", kMaxConstNameLength);
  std::string name(cursor.line + start, cursor.pos - start);
  source::skipSpaceInLine(cursor.line, cursor.pos);
  // Tested before the number is scanned, so that a macro call gets its own error code instead of
  // kBadNumber.
  if (cursor.line[cursor.pos] == '$') return kMacroInConst;
  double value = 0;
  if (!source::scanDouble(value, cursor.line, cursor.pos)) return kBadNumber;
  return addConstant(run.constants, std::move(name), value) ? kOk : kConstAlreadyDefined;
}

ErrorCode defineConstantOption(Preprocessor& run, std::string_view definition) {
  size_t equals = definition.find('=');
  // The position of "=" is also the length of the name, so these tests refuse a missing "=", an
  // empty name and one that is too long.
  if (equals == std::string_view::npos || equals == 0 || equals > kMaxConstNameLength)
    return kBadConstOption;
  std::string_view name = definition.substr(0, equals);
  if (!isNameStart(name[0])) return kBadConstOption;
  for (char c : name)
    if (!isNameChar(c)) return kBadConstOption;
  // The scanner needs zero-terminated text, which a string_view does not promise. The terminator
  // also shows whether the whole value was used: "A=2x" stops at the "x" and is refused.
  std::string text(definition.substr(equals + 1));
  int pos = 0;
  double value = 0;
  if (!source::scanDouble(value, text.c_str(), pos) || text[pos] != '\0') return kBadConstOption;
  return addConstant(run.constants, std::string(name), value) ? kOk : kConstAlreadyDefined;
}

ErrorCode expandConstantRef(Preprocessor& run, int& pos) {
  char* line = run.cursor.line;
  // The "~" itself is replaced too. With x defined as 2.5, "a ~x b" becomes "a 2.500 b" and pos
  // ends on the "2", so the caller reads the value as ordinary input.
  int start = pos - 1;
  double value = 0;
  std::string label;
  if (ErrorCode code = readReference(run, pos, value, label); code > 0) return code;
  // Rounding to three decimals happens only here; constants used inside an equation enter it with
  // their full value.
  std::string text;
  if (!formatConstantValue(value, text)) return valueTooLarge(run, label);
  if (!spliceText(line, start, pos, text, run.cursor.lineLimit)) return lineTooLong(run, label);
  if (!source::countExpansion(run.reader.expansionTotals, text.size()))
    return source::refuseExpansion(run.reader, "Constant", label);
  if (!run.reporter.silent && source::showExpansionMessage(run.reader))
    diagnostics::printMessage(run.reporter, "\n\tExpanding const \"%s\" (%f) into line %L...",
                              {label, value, run.cursor.lineNumber});
  pos = start;
  return kOk;
}

// equation -> "[" ( term | operation | space )* "]"
// The number of terms has no limit of its own: an equation is bounded by its line, and a
// longer one is computed like any other rather than refused.
ErrorCode evaluateConstEquation(Preprocessor& run, const char* line, int& pos, double& value) {
  ++pos;
  source::skipSpaceInLine(line, pos);
  Equation eq;
  for (;;) {
    char c = line[pos];
    if (c == '\0') return kEquationNotClosed;
    if (c == ']') break;
    // A sign right after an operation falls through to readTerm as part of a number; elsewhere it
    // is stored as an operation. White space leaves afterOp alone, so a space before the sign
    // changes nothing.
    bool sign = c == '+' || c == '-';
    if (c == ' ' || c == '\t' || c == '\n') {
      ++pos;
    } else if ((sign && !eq.afterOp) || c == '*' || c == '/' || c == '%') {
      eq.ops.push_back(c);
      eq.afterOp = true;
      ++pos;
    } else if (isNameStart(c) || c == '?' || c == '@' || source::isDigit(c) || c == '.' || sign) {
      if (ErrorCode code = readTerm(run, line, pos, eq); code > 0) return code;
    } else {
      return kIllegalEquationCharacter;
    }
  }
  // Moves past the "]" before combining, so pos is after the equation even when the terms and
  // operations do not match.
  ++pos;
  return combine(eq, value);
}

bool addConstant(ConstTable& table, std::string name, double value) {
  return addNamed(table.constants, table.defined, Constant{std::move(name), value});
}

ErrorCode findConstant(Preprocessor& run, std::string_view name, double& value) {
  auto found = run.constants.constants.find(name);
  if (found != run.constants.constants.end()) {
    // Written only on a hit; a missing name leaves the caller's value as it was.
    value = found->second.value;
    return kOk;
  }
  std::string nearest = nearestNames(run.constants.constants, name);
  if (!nearest.empty())
    diagnostics::setHint(run.reporter, 0, diagnostics::HintId::kHintUnknownWord, {name, "constant", nearest});
  diagnostics::reportMessage(run.reporter, diagnostics::MessageId::kMsgNoSuchConstant, diagnostics::echoedLater(run.cursor.lineNumber), {name});
  return kSelfReportedLine;
}

bool formatConstantValue(double value, std::string& text) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  double magnitude = std::fabs(value);
  // Written as a negated "less than" so that NaN, which fails every comparison, is refused along
  // with values that are too large.
  if (!(magnitude < kTwoTo63)) return false;
  uint64_t whole = 0;
  uint64_t thousandths = 0;
  if (magnitude * 1000.0 + 0.5 < kTwoTo63) {
    // Scaling first lets a rounding carry reach the whole part: 1.9996 becomes 2000, which splits
    // into 2 and 0 and is written "2.000". The magnitude is what gets rounded, so halves move away
    // from zero: -0.0625 gives "-0.063".
    uint64_t scaled = static_cast<uint64_t>(magnitude * 1000.0 + 0.5);
    whole = scaled / 1000;
    thousandths = scaled % 1000;
  } else {
    // Too large to scale by 1000 in 64 bits: round the fraction on its own.
    whole = static_cast<uint64_t>(magnitude);
    thousandths = static_cast<uint64_t>((magnitude - static_cast<double>(whole)) * 1000.0 + 0.5);
    if (thousandths == 1000) {
      ++whole;
      thousandths = 0;
    }
  }
  // A sign, at most 20 digits of a 64-bit whole part, the point and three decimals, written
  // from the end.
  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* p = end;
  // Three rounds whatever the value, so leading zeros are kept: 46 thousandths are written "046".
  for (int k = 0; k < 3; ++k, thousandths /= 10) *--p = static_cast<char>('0' + thousandths % 10);
  *--p = '.';
  // Runs at least once, which gives a zero whole part its "0" before the point.
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  // The sign follows the value, not the rounded digits, so -0.0001 is written "-0.000".
  if (value < 0) *--p = '-';
  text.clear();
  text.append(p, static_cast<size_t>(end - p));
  return true;
}

std::string dumpConstTable(const ConstTable& table) {
  std::string out;
  for (const Constant* c : newestFirst(table.constants)) {
    std::string text;
    // A value that cannot be written gets a placeholder, and the listing goes on.
    if (!formatConstantValue(c->value, text)) text = "(too large)";
    out += c->name + " = " + text + "\n";
  }
  return out;
}

// Assigning a fresh table also sets the definition count back to 0, so numbering starts over.
void releaseConstTable(ConstTable& table) { table = ConstTable{}; }

}  // namespace velk::preprocess
