#pragma once
// Number scanners over the current line. Each skips white space first, never reads another
// line, returns true with the value stored or false on failure (the caller picks the ErrorCode).

#include <cstdint>

namespace velk::source {

// Optional sign and digits in -32768..32767. Out of range: false, pos back on the first digit;
// no digit after the sign: false, pos after the sign.
bool scanInt16(int32_t& target, const char* line, int& pos);

// Optional "+" and digits in 0..65535; out of range: false, pos back on the first digit.
bool scanUInt16(uint32_t& target, const char* line, int& pos);

// Optional "+" and digits in 0..18446744073709551615; also skips the white space after the
// number. A number beyond that range is refused (false, pos back on its first digit, and
// *tooLarge set when given) rather than wrapped.
bool scanULong(uint64_t& target, const char* line, int& pos, bool* tooLarge = nullptr);

// Optional sign, digits, optional "." and digits, in single precision; no exponent syntax.
bool scanFloat(float& target, const char* line, int& pos);

// As scanFloat, in double precision.
bool scanDouble(double& target, const char* line, int& pos);

}  // namespace velk::source
