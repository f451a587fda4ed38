#pragma once
// Fast formatting of the score's numbers, giving exactly the text of the C library's
// "%*.*f" and "%*d" for single-precision values, without its general-purpose cost.

#include <cstddef>
#include <cstdint>

namespace velk::output {

// The longest text formatFixed or formatInteger writes for a width of at most
// kMaxFormatWidth (the widest float has 39 digits before the point).
inline constexpr int kMaxFormatWidth = 32;
inline constexpr size_t kMaxFormattedLength = 64;

// Writes v as printf("%*.*f", width, decimals, (double)v) would, right-aligned in `width`
// columns, into `out` (room for kMaxFormattedLength characters; no terminating zero).
// Returns the number of characters written. `width` is capped at kMaxFormatWidth and
// `decimals` must be 0..9 (others are written with 9).
int formatFixed(char* out, float v, int width, int decimals);

// Writes v as printf("%*d", width, v) would; same room and result as formatFixed.
int formatInteger(char* out, int32_t v, int width);

}  // namespace velk::output
