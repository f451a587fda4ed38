#include "output/number_format.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace velk::output {
namespace {

constexpr uint64_t kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int kMaxDecimals = 9;
constexpr int kLargestShift = 9;  // 2^24 * 10^9 * 2^9 still fits 63 bits

// Copies the `length` characters that end at `end` to `out`, spaces first up to `width`.
int emitRightAligned(char* out, const char* end, int length, int width) {
  if (width > kMaxFormatWidth) width = kMaxFormatWidth;
  int pad = width > length ? width - length : 0;
  std::memset(out, ' ', static_cast<size_t>(pad));
  std::memcpy(out + pad, end - length, static_cast<size_t>(length));
  return pad + length;
}

// Writes the decimal digits of v backwards, ending just before `end`; returns the new start.
char* digitsBackward(char* end, uint64_t v, int minimumDigits) {
  int count = 0;
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
    ++count;
  } while (v || count < minimumDigits);
  return end;
}

// The slow path for what the exact integer method does not cover: infinities, not-a-number
// and magnitudes of 2^33 and more.
int formatWithLibrary(char* out, float v, int width, int decimals) {
  char text[kMaxFormattedLength + 16];
  int n = std::snprintf(text, sizeof text, "%*.*f", width, decimals, static_cast<double>(v));
  if (n < 0) return 0;
  if (n > static_cast<int>(kMaxFormattedLength)) n = static_cast<int>(kMaxFormattedLength);
  std::memcpy(out, text, static_cast<size_t>(n));
  return n;
}

}  // namespace

int formatFixed(char* out, float v, int width, int decimals) {
  if (decimals < 0 || decimals > kMaxDecimals) decimals = kMaxDecimals;
  if (width > kMaxFormatWidth) width = kMaxFormatWidth;
  // |v| = mantissa * 2^exponent exactly, read from the float's fields.
  uint32_t bits = std::bit_cast<uint32_t>(v);
  int biased = static_cast<int>((bits >> 23) & 0xff);
  uint64_t mantissa = bits & 0x7fffff;
  int exponent = -149;  // subnormal numbers
  if (biased == 0xff) return formatWithLibrary(out, v, width, decimals);  // infinite, not a number
  if (biased != 0) {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  if (exponent > kLargestShift) return formatWithLibrary(out, v, width, decimals);
  // scaled = |v| * 10^decimals, rounded to the nearest integer, ties to even, as the
  // library rounds the exact binary value.
  uint64_t scaled = mantissa * kPowersOfTen[decimals];
  if (exponent >= 0) {
    scaled <<= exponent;
  } else if (-exponent >= 63) {
    scaled = 0;  // below 2^54 / 2^63: less than a half
  } else {
    int shift = -exponent;
    uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
    uint64_t half = uint64_t{1} << (shift - 1);
    scaled >>= shift;
    if (rest > half || (rest == half && (scaled & 1))) ++scaled;
  }
  char text[kMaxFormattedLength];
  char* end = text + sizeof text;
  char* start = end;
  if (decimals > 0) {
    start = digitsBackward(start, scaled % kPowersOfTen[decimals], decimals);
    *--start = '.';
  }
  start = digitsBackward(start, scaled / kPowersOfTen[decimals], 1);
  if (bits >> 31) *--start = '-';
  return emitRightAligned(out, end, static_cast<int>(end - start), width);
}

int formatInteger(char* out, int32_t v, int width) {
  char text[kMaxFormattedLength];
  char* end = text + sizeof text;
  int64_t wide = v;
  char* start = digitsBackward(end, static_cast<uint64_t>(wide < 0 ? -wide : wide), 1);
  if (wide < 0) *--start = '-';
  return emitRightAligned(out, end, static_cast<int>(end - start), width);
}

}  // namespace velk::output
