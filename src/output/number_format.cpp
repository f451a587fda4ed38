#include "output/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace velk::output {
namespace {

// Right-aligns the `length` bytes at `text` in a field of `width` columns, in place.
int padLeft(char* text, int length, int width) {
  if (length >= width) return length;
  int shift = width - length;
  std::memmove(text + shift, text, static_cast<size_t>(length));
  std::memset(text, ' ', static_cast<size_t>(shift));
  return width;
}

// The C library writes non-numbers as "nan" or "-nan" and infinities as "inf" or "-inf".
int formatNonFinite(char* out, double value) {
  const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan")
                                       : (value < 0 ? "-inf" : "inf");
  int length = static_cast<int>(std::strlen(text));
  std::memcpy(out, text, static_cast<size_t>(length));
  return length;
}

constexpr uint64_t kPowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125};

// Writes the digits of `scaled` (the value times 10^precision, already rounded) with a
// decimal point before its last `precision` digits.
int writeScaled(char* out, bool negative, uint64_t scaled, int precision) {
  char digits[24];
  int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, scaled).ptr - digits);
  char* p = out;
  if (negative) *p++ = '-';
  int whole = count - precision;
  if (whole <= 0) {
    *p++ = '0';
  } else {
    std::memcpy(p, digits, static_cast<size_t>(whole));
    p += whole;
  }
  if (precision > 0) {
    *p++ = '.';
    for (int i = whole; i < 0; ++i) *p++ = '0';
    int from = whole < 0 ? 0 : whole;
    std::memcpy(p, digits + from, static_cast<size_t>(count - from));
    p += count - from;
  }
  return static_cast<int>(p - out);
}

// The common case of the score: a single-precision value with at most 7 decimals. Such a
// value is m * 2^e with m below 2^24, so value * 10^p = m * 5^p * 2^(e+p) with m * 5^p below
// 2^41: an exact integer product, then one shift with rounding half to even on the exact
// binary value, which is what printf does. Returns -1 when the value is outside this case.
int formatSingleFixed(char* out, double value, int precision) {
  if (precision < 0 || precision > 7) return -1;
  float single = static_cast<float>(value);
  if (static_cast<double>(single) != value) return -1;
  bool negative = std::signbit(value);
  if (std::fabs(value) >= 8589934592.0) return -1;  // 2^33: the shifted product stays below 2^58
  // The float's own fields: magnitude = mantissa * 2^exponent.
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  int biased = static_cast<int>((bits >> 23) & 0xFF);
  uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = 0;
  if (biased == 0) {
    exponent = -149;  // subnormal: no hidden bit
  } else {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  uint64_t product = mantissa * kPowersOfFive[precision];
  int shift = exponent + precision;
  uint64_t scaled = 0;
  if (shift >= 0) {
    scaled = product << shift;
  } else if (-shift < 64) {
    int right = -shift;
    scaled = product >> right;
    uint64_t rest = product & ((uint64_t{1} << right) - 1);
    uint64_t half = uint64_t{1} << (right - 1);
    if (rest > half || (rest == half && (scaled & 1))) ++scaled;
  }
  return writeScaled(out, negative, scaled, precision);
}

}  // namespace

int formatFixed(char* out, double value, int width, int precision) {
  int length = 0;
  if (!std::isfinite(value)) {
    length = formatNonFinite(out, value);
  } else if (length = formatSingleFixed(out, value, precision); length < 0) {
    // to_chars with a precision is defined to give the same digits as printf's %.*f.
    auto result = std::to_chars(out, out + kMaxFormattedLength, value, std::chars_format::fixed, precision);
    length = static_cast<int>(result.ptr - out);
  }
  return padLeft(out, length, width);
}

int formatInteger(char* out, int64_t value, int width) {
  auto result = std::to_chars(out, out + kMaxFormattedLength, value);
  return padLeft(out, static_cast<int>(result.ptr - out), width);
}

}  // namespace velk::output
