#include "source/scanners.h"

#include <cmath>

#include "numeric/elementary.h"
#include "source/cursor.h"

namespace velk::source {
namespace {

// Sign handling shared by the signed scanners: returns -1 for "-", +1 otherwise.
int readSign(const char* line, int& pos, bool allowMinus) {
  if (line[pos] == '+') {
    ++pos;
  } else if (allowMinus && line[pos] == '-') {
    ++pos;
    return -1;
  }
  return 1;
}

// Accumulates decimal digits in 64 bits (wrapping); returns the number of digits read.
// `huge` tells whether the digits passed 2^63, so that a range check cannot be fooled by
// a wrapped value.
int readDigits(const char* line, int& pos, uint64_t& value, bool* huge = nullptr) {
  int count = 0;
  value = 0;
  if (huge) *huge = false;
  while (isDigit(line[pos])) {
    if (huge && value > (UINT64_C(1) << 59)) *huge = true;
    value = value * 10 + static_cast<uint64_t>(line[pos] - '0');
    ++pos;
    ++count;
  }
  return count;
}

// The value is built with one running mantissa for the integer and fraction digits, then
// divided by ten to the number of fraction digits, in the precision of T.
template <typename T>
bool scanReal(T& target, const char* line, int& pos) {
  skipSpaceInLine(line, pos);
  int sign = readSign(line, pos, true);
  if (!isDigit(line[pos]) && line[pos] != '.') return false;
  T value = 0;
  while (isDigit(line[pos])) value = value * T(10) + T(line[pos++] - '0');
  if (line[pos] == '.') {
    ++pos;
    int fractionDigits = 0;
    while (isDigit(line[pos])) {
      // A fraction digit that would carry the running mantissa past the largest T (some 39
      // digits for a float) is passed over instead: taken in, it would make the value
      // infinite, where the digit is far below the type's precision.
      T next = value * T(10) + T(line[pos++] - '0');
      if (std::isinf(next)) continue;
      value = next;
      ++fractionDigits;
    }
    value = static_cast<T>(value / numeric::power(10.0, fractionDigits));
  }
  target = sign < 0 ? -value : value;
  return true;
}

}  // namespace

bool scanInt16(int32_t& target, const char* line, int& pos) {
  skipSpaceInLine(line, pos);
  int sign = readSign(line, pos, true);
  int firstDigit = pos;
  uint64_t magnitude = 0;
  bool huge = false;
  if (readDigits(line, pos, magnitude, &huge) == 0) return false;
  bool fits = !huge && (sign < 0 ? magnitude <= 32768 : magnitude <= 32767);
  if (!fits) {
    pos = firstDigit;
    return false;
  }
  target = sign < 0 ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

bool scanUInt16(uint32_t& target, const char* line, int& pos) {
  skipSpaceInLine(line, pos);
  readSign(line, pos, false);
  int firstDigit = pos;
  uint64_t value = 0;
  bool huge = false;
  if (readDigits(line, pos, value, &huge) == 0) return false;
  if (huge || value > 65535) {
    pos = firstDigit;
    return false;
  }
  target = static_cast<uint32_t>(value);
  return true;
}

bool scanULong(uint64_t& target, const char* line, int& pos, bool* tooLarge) {
  skipSpaceInLine(line, pos);
  readSign(line, pos, false);
  if (tooLarge) *tooLarge = false;
  int firstDigit = pos;
  uint64_t value = 0;
  bool wrapped = false;
  for (; isDigit(line[pos]); ++pos) {
    uint64_t digit = static_cast<uint64_t>(line[pos] - '0');
    if (value > (UINT64_MAX - digit) / 10) wrapped = true;
    value = value * 10 + digit;
  }
  if (pos == firstDigit) return false;
  // A number past the 64-bit range would come out as its remainder: 2^64 + 1 as 1.
  if (wrapped) {
    if (tooLarge) *tooLarge = true;
    pos = firstDigit;
    return false;
  }
  target = value;
  skipSpaceInLine(line, pos);
  return true;
}

bool scanFloat(float& target, const char* line, int& pos) { return scanReal(target, line, pos); }

bool scanDouble(double& target, const char* line, int& pos) { return scanReal(target, line, pos); }

}  // namespace velk::source
