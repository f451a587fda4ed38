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

}  // namespace

int formatFixed(char* out, double value, int width, int precision) {
  int length = 0;
  if (!std::isfinite(value)) {
    length = formatNonFinite(out, value);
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
