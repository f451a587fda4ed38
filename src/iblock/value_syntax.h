#pragma once
// One value written in the statement's current input mode (re, in, db, rh, no, op, or z for
// the last value), read at the cursor and turned into a number.

namespace velk::iblock {

struct BlockParser;

// Reads the value at the cursor in run.iblock.inputMode into `value` and moves past it.
// False on a syntax or range error (the cursor is then unspecified); the caller picks the code.
bool parseValue(BlockParser& run, float& value);

// As parseValue, into a double. With -T the start intervals of P2 ("re" and "rh") are read
// in double precision, so that a length such as .01 adds up without drift; every other value
// is the single-precision one of parseValue.
bool parseExactValue(BlockParser& run, double& value);

// Whether `c` may begin a value of the current input mode.
bool canStartValue(const BlockParser& run, char c);

}  // namespace velk::iblock
