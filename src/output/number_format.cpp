#include "output/number_format.h"

#include <array>
#include <bit>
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

constexpr auto kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}();

// The decimal digits of `n`, at least one: from its bit length (log10(2) is about
// 1233 / 4096), then one comparison with a power of ten. n | 1 has the digits of n.
int digitCount(uint64_t n) {
  uint64_t m = n | 1;
  int bits = 64 - std::countl_zero(m);
  int guess = (bits * 1233) >> 12;
  return guess + (m >= kPowersOfTen[static_cast<size_t>(guess)] ? 1 : 0);
}

// "00", "01" ... "99": two digits are written at a time.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// Writes the two digits of `n` (below 100) just before `p`, and gives their place.
char* putPair(char* p, uint64_t n) {
  p -= 2;
  std::memcpy(p, kDigitPairs.data() + 2 * n, 2);
  return p;
}

// Writes `scaled` (the value times 10^precision, already rounded) with a decimal point
// before its last `precision` digits, right-aligned in `width` columns: the digits are
// written from the end straight into their places, so nothing is moved afterwards.
int writeScaled(char* out, bool negative, uint64_t scaled, int precision, int width) {
  int whole = digitCount(scaled) - precision;
  int length = (negative ? 1 : 0) + (whole > 0 ? whole : 1) + (precision > 0 ? precision + 1 : 0);
  int total = length < width ? width : length;
  // The padding first, in one store for the usual few spaces (out has room for far more);
  // the digits then take their places over it.
  std::memcpy(out, "        ", 8);
  if (total - length > 8) std::memset(out + 8, ' ', static_cast<size_t>(total - length - 8));
  char* p = out + total;
  int fraction = precision;
  for (; fraction >= 2; fraction -= 2, scaled /= 100) p = putPair(p, scaled % 100);
  if (fraction == 1) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  if (precision > 0) *--p = '.';
  for (; scaled >= 100; scaled /= 100) p = putPair(p, scaled % 100);
  if (scaled >= 10)
    p = putPair(p, scaled);
  else
    *--p = static_cast<char>('0' + scaled);
  if (negative) *--p = '-';
  return total;
}

// The common case of the score: a single-precision value with at most 7 decimals. Such a
// value is m * 2^e with m below 2^24, so value * 10^p = m * 5^p * 2^(e+p) with m * 5^p below
// 2^41: an exact integer product, then one shift with rounding half to even on the exact
// binary value, which is what printf does. Writes the value right-aligned in `width` columns;
// returns -1 when the value is outside this case.
int formatSingleFixed(char* out, double value, int width, int precision) {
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
  return writeScaled(out, negative, scaled, precision, width);
}

}  // namespace

int formatFixed(char* out, double value, int width, int precision) {
  int length = 0;
  if (!std::isfinite(value)) {
    length = formatNonFinite(out, value);
  } else if (length = formatSingleFixed(out, value, width, precision); length >= 0) {
    return length;
  } else {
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
