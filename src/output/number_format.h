#pragma once
// Fast number formatting for the score writer. Each function writes exactly the bytes that
// the C library's printf writes for the same conversion, without a format string to parse.

#include <cstdint>

namespace velk::output {

// Enough room for any double in "%*.*f" with a field and precision below 64.
inline constexpr int kMaxFormattedLength = 400;

// As snprintf(out, ..., "%*.*f", width, precision, value); returns the length written.
// `out` must hold kMaxFormattedLength bytes. Precision is at most 60.
int formatFixed(char* out, double value, int width, int precision);

// As snprintf(out, ..., "%*d", width, value); returns the length written.
int formatInteger(char* out, int64_t value, int width);

}  // namespace velk::output
